/*
 * Forwards identity questions to the process-wide sign-in client, looked up on every call. Before
 * it is configured sub() throws StateError, while findSub() answers nullopt like a signed-out
 * session.
 */
#include "account/sign_in_current_user.h"

#include "account/sign_in_client.h"
#include "core/exceptions.h"

QCoro::Task<QString> SignInCurrentUser::sub() {
    SignInClient &client = SignInClient::instance();
    if (!client.isConfigured())
        throw StateError(QStringLiteral("The sign-in client is not configured"));
    CurrentUser &current = client.currentUser();
    co_return co_await current.sub();
}

QCoro::Task<std::optional<QString>> SignInCurrentUser::findSub() {
    SignInClient &client = SignInClient::instance();
    if (!client.isConfigured()) co_return std::nullopt;
    co_return co_await client.currentUser().findSub();
}
