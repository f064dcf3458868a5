/*
 * Builds the sign-in objects once, as a chain in which the session source is made from the client
 * and the current user from the session source. configure() has to run before client() or
 * currentUser(), and it also registers the session source with the cloud clients.
 */
#include "account/sign_in_client.h"

#include "data/graphql/backend_exception.h"
#include "data/graphql/cloud_clients.h"

SignInClient &SignInClient::instance() {
    static SignInClient client;
    return client;
}

void SignInClient::configure(SecureStore &secureStore, UrlLauncher &launcher) {
    if (_client) return;
    CloudClients &clouds = CloudClients::instance();
    if (!clouds.isConfigured())
        throw BackendException(QStringLiteral("The cloud clients are not configured"));
    _client = std::make_unique<HttpUserPoolClient>(clouds.configuration(), clouds.networkAccess(),
                                                   secureStore, launcher);
    _sessions = std::make_unique<UserPoolSessionSource>(*_client);
    _currentUser = std::make_unique<SessionCurrentUser>(*_sessions);
    clouds.setUserPoolTokenSource(_sessions.get());
}

IUserPoolClient &SignInClient::client() {
    if (!_client) throw BackendException(QStringLiteral("The sign-in client is not configured"));
    return *_client;
}

CurrentUser &SignInClient::currentUser() {
    if (!_currentUser)
        throw BackendException(QStringLiteral("The sign-in client is not configured"));
    return *_currentUser;
}

void SignInClient::resetForTesting() {
    // The cloud clients were given a raw pointer, so it is withdrawn while the source still
    // exists.
    if (_sessions && CloudClients::instance().isConfigured())
        CloudClients::instance().setUserPoolTokenSource(nullptr);
    // Reset in reverse order of creation, users before what they refer to.
    _currentUser.reset();
    _sessions.reset();
    _client.reset();
}
