#pragma once

#include "account/session_current_user.h"
#include "data/auth/user_pool_client.h"
#include "data/graphql/graphql_client.h"

// Hands the user-pool client's session to the identity (CurrentUser) and to the GraphQL
// client (the access token of user-pool requests). Asks the client afresh on every call.
class UserPoolSessionSource final : public AuthSessionSource, public UserPoolTokenSource {
public:
    explicit UserPoolSessionSource(IUserPoolClient &client) : _client(client) {}

    QCoro::Task<AuthSession> fetchAuthSession() override;
    QCoro::Task<QString> userPoolToken() override;

private:
    IUserPoolClient &_client;
};
