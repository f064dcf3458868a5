/*
 * Asks the client for a session on each call; fetchAuthSession passes missing tokens on as data,
 * while userPoolToken turns them into an exception.
 */
#include "account/user_pool_session_source.h"

QCoro::Task<AuthSession> UserPoolSessionSource::fetchAuthSession() {
    const UserPoolSession session = co_await _client.fetchAuthSession();
    AuthSession answer;
    answer.isUserPoolSession = session.isUserPoolSession;
    if (session.tokens) answer.idToken = session.tokens->idToken;
    answer.missingTokensError = session.tokensError;
    co_return answer;
}

QCoro::Task<QString> UserPoolSessionSource::userPoolToken() {
    const UserPoolSession session = co_await _client.fetchAuthSession();
    if (session.tokens) co_return QString(session.tokens->accessToken);
    // The recorded error says why the tokens are missing, so it goes before the general signed-out
    // exception.
    if (session.tokensError) std::rethrow_exception(session.tokensError);
    throw UserPoolException(UserPoolException::Kind::SignedOut,
                            QStringLiteral("Signed out: no user is signed in."));
}
