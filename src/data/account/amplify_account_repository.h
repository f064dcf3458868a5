/*
 * Binds the account interface to a GraphQL client and keeps the two fixed documents it sends,
 * neither of which takes variables.
 */
#pragma once

#include "data/account/account_repository.h"

class GraphQLClient;

class AmplifyAccountRepository final : public IAccountRepository {
public:
    static constexpr QStringView kCheckOtherAccountsDocument =
        u"query CheckOtherAccounts { checkOtherAccounts { hasOtherAccounts otherProviders "
        u"reason } }";
    static constexpr QStringView kRequestAccountDeletionDocument =
        u"mutation RequestAccountDeletion { requestAccountDeletion }";

    explicit AmplifyAccountRepository(GraphQLClient &client) : _client(client) {}

    QCoro::Task<std::optional<QStringList>> otherAccountProviders() override;
    QCoro::Task<AccountDeletionResult> requestAccountDeletion() override;

private:
    /* Held by reference and not owned, so the client must outlive this object. */
    GraphQLClient &_client;
};
