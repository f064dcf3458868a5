#pragma once

#include <memory>

#include "account/session_current_user.h"
#include "account/user_pool_session_source.h"
#include "data/auth/http_user_pool_client.h"

// The process-wide user-pool client, made once on the configured cloud clients. It hands
// its token source to the GraphQL client, so user-pool requests carry the signed-in
// user's access token, and answers the identity (CurrentUser) from its session.
class SignInClient final {
public:
    [[nodiscard]] static SignInClient &instance();

    // Needs the cloud clients configured (BackendInitializer); later calls do nothing.
    // Throws BackendException when they are not. The store and launcher must outlive it.
    void configure(SecureStore &secureStore, UrlLauncher &launcher);
    [[nodiscard]] bool isConfigured() const { return _client != nullptr; }

    // Valid once configured; throw BackendException before.
    [[nodiscard]] IUserPoolClient &client();
    [[nodiscard]] CurrentUser &currentUser();

    void resetForTesting();

private:
    SignInClient() = default;

    std::unique_ptr<HttpUserPoolClient> _client;
    std::unique_ptr<UserPoolSessionSource> _sessions;
    std::unique_ptr<SessionCurrentUser> _currentUser;
};
