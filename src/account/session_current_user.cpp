/*
 * Fetches the session, then takes the user's id from the ID token's "sub" claim, raising an error
 * instead of returning an empty id.
 */
#include "account/session_current_user.h"

#include "core/exceptions.h"
#include "data/auth/jwt_claims.h"

QString SessionCurrentUser::subFromSession(const AuthSession &session) {
    if (!session.isUserPoolSession)
        throw StateError(QStringLiteral("CurrentUser.sub() requires a Cognito session"));
    if (!session.idToken) {
        // A recorded reason is raised as it was, so callers see the original failure before the
        // general one.
        if (session.missingTokensError) std::rethrow_exception(session.missingTokensError);
        throw StateError(QStringLiteral("No user pool tokens"));
    }
    QString sub;
    try {
        const QJsonValue claim = JwtClaims::decodePayload(*session.idToken).value(u"sub");
        if (claim.isString()) sub = claim.toString();
    } catch (const FormatException &) {
        // A malformed payload joins the missing, non-string and empty claims in the single error
        // below.
        sub.clear();
    }
    if (sub.isEmpty()) throw StateError(QStringLiteral("Cognito ID token has no sub claim"));
    return sub;
}

QCoro::Task<QString> SessionCurrentUser::sub() {
    const AuthSession session = co_await _sessions.fetchAuthSession();
    co_return subFromSession(session);
}
