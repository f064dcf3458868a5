/*
 * Talks to an Amazon Cognito user pool over HTTP and keeps one signed-in session in memory, with a
 * copy in the secure store. Operations that depend on the session first go through
 * ensureRestored() or freshSession(); pool actions then go through call(), which yields JSON or
 * throws a UserPoolException. Password and browser sign-ins both end in adoptTokens(), which
 * replaces the session before authEvent tells listeners. Other calls can run during a co_await, so
 * lifetime watches detect a destroyed client and _sessionGeneration reveals a session that was
 * replaced or dropped meanwhile.
 */
#include "data/auth/http_user_pool_client.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <memory>

#include "core/diagnostics.h"
#include "core/json_read.h"
#include "data/auth/jwt_claims.h"
#include "data/auth/loopback_redirect_receiver.h"
#include "data/auth/oauth_pkce.h"
#include "data/network/network_reply.h"

using namespace Qt::StringLiterals;

namespace {

using Kind = UserPoolException::Kind;

constexpr QStringView kHttpUserPoolClientComponent = u"UserPool";
// Upper limit, 1,048,576 bytes, on what is read from one reply. The rest of a longer body stays
// unread, so JSON cut off at that point no longer parses.
constexpr qsizetype kMaxAnswerBytes = 1024 * 1024;

// The user pool's actions.
const QString kConfirmForgotPassword = u"ConfirmForgotPassword"_s;
const QString kConfirmSignUp = u"ConfirmSignUp"_s;
const QString kDeleteUser = u"DeleteUser"_s;
const QString kForgotPassword = u"ForgotPassword"_s;
const QString kGetUser = u"GetUser"_s;
const QString kGlobalSignOut = u"GlobalSignOut"_s;
const QString kInitiateAuth = u"InitiateAuth"_s;
const QString kResendConfirmationCode = u"ResendConfirmationCode"_s;
const QString kRespondToAuthChallenge = u"RespondToAuthChallenge"_s;
const QString kSignUp = u"SignUp"_s;
const QString kUpdateUserAttributes = u"UpdateUserAttributes"_s;

// Shared by the session checks, so that a missing session has the same kind and text wherever it
// is noticed.
UserPoolException signedOut() {
    return UserPoolException(Kind::SignedOut, u"Signed out: no user is signed in."_s,
                             u"Sign in before calling this operation."_s);
}

// The reason appears twice on purpose: inside the readable message and alone as the last argument,
// where code can get at it without parsing the message.
UserPoolException networkError(const QString &reason) {
    return UserPoolException(Kind::Network, u"Network error: "_s + reason,
                             u"Check your network connection and try again."_s, reason);
}

// Translates a pool challenge into the step the caller has to show next. A name outside the table
// becomes the custom-challenge step, so a new challenge type still gives the caller a step instead
// of an exception.
SignInStep stepForChallenge(const QString &name) {
    static const QHash<QString, SignInStep> kSteps = {
        {u"SELECT_MFA_TYPE"_s, SignInStep::ContinueSignInWithMfaSelection},
        {u"MFA_SETUP"_s, SignInStep::ContinueSignInWithMfaSetupSelection},
        {u"SELECT_CHALLENGE"_s, SignInStep::ContinueSignInWithFirstFactorSelection},
        {u"SMS_MFA"_s, SignInStep::ConfirmSignInWithSmsMfaCode},
        {u"SMS_OTP"_s, SignInStep::ConfirmSignInWithOtpCode},
        {u"SOFTWARE_TOKEN_MFA"_s, SignInStep::ConfirmSignInWithTotpMfaCode},
        {u"EMAIL_OTP"_s, SignInStep::ConfirmSignInWithOtpCode},
        {u"NEW_PASSWORD_REQUIRED"_s, SignInStep::ConfirmSignInWithNewPassword},
        {u"CUSTOM_CHALLENGE"_s, SignInStep::ConfirmSignInWithCustomChallenge},
        {u"PASSWORD"_s, SignInStep::ConfirmSignInWithPassword},
        {u"PASSWORD_VERIFIER"_s, SignInStep::ConfirmSignInWithPassword},
    };
    return kSteps.value(name, SignInStep::ConfirmSignInWithCustomChallenge);
}

// Names the field of ChallengeResponses that carries the user's answer. For example, SMS_MFA puts
// the code under SMS_MFA_CODE, while CUSTOM_CHALLENGE and SELECT_MFA_TYPE match no line here and
// use ANSWER.
QString challengeAnswerKey(const QString &name) {
    if (name == u"SMS_MFA") return u"SMS_MFA_CODE"_s;
    if (name == u"SMS_OTP") return u"SMS_OTP_CODE"_s;
    if (name == u"SOFTWARE_TOKEN_MFA") return u"SOFTWARE_TOKEN_MFA_CODE"_s;
    if (name == u"EMAIL_OTP") return u"EMAIL_OTP_CODE"_s;
    if (name == u"NEW_PASSWORD_REQUIRED") return u"NEW_PASSWORD"_s;
    if (name == u"PASSWORD") return u"PASSWORD"_s;
    return u"ANSWER"_s;
}

// Builds the pool's list form, one object with Name and Value per attribute, in the order given.
// fetchUserAttributes() reads the same form back.
QJsonArray attributeArray(const UserAttributes &attributes) {
    QJsonArray array;
    for (const auto &[name, value] : attributes)
        array.append(QJsonObject{{u"Name"_s, name}, {u"Value"_s, value}});
    return array;
}

// Reduces the error type to its bare exception name, which the comparisons in call() and signIn()
// rely on. The body's __type wins over the header. If both are empty the result is empty, and
// call() falls back to the HTTP status.
QString serviceErrorType(const QJsonObject &body, const QByteArray &headerType) {
    QString type = JsonLoose::string(body, u"__type");
    if (type.isEmpty()) type = QString::fromLatin1(headerType);
    // "com.amazonaws...#NotAuthorizedException" or "NotAuthorizedException:http://..."
    if (const qsizetype hash = type.lastIndexOf(u'#'); hash >= 0) type = type.mid(hash + 1);
    if (const qsizetype colon = type.indexOf(u':'); colon >= 0) type = type.left(colon);
    return type;
}

// Request objects are built in these plain functions, outside the coroutines.
QJsonObject jsonObject(const QString &k1, const QJsonValue &v1) { return {{k1, v1}}; }
QJsonObject jsonObject(const QString &k1, const QJsonValue &v1, const QString &k2,
                       const QJsonValue &v2) {
    return {{k1, v1}, {k2, v2}};
}
QJsonObject jsonObject(const QString &k1, const QJsonValue &v1, const QString &k2,
                       const QJsonValue &v2, const QString &k3, const QJsonValue &v3) {
    return {{k1, v1}, {k2, v2}, {k3, v3}};
}

QStringList defaultScopes() { return {u"openid"_s, u"email"_s, u"profile"_s}; }

// A token that cannot be decoded gives empty claims instead of an exception, so adopting or
// restoring a session still succeeds. getCurrentUser() then reports the missing subject.
QJsonObject claimsOf(const QString &token) {
    try {
        return JwtClaims::decodePayload(token);
    } catch (const FormatException &) {
        return {};
    }
}

}  // namespace

HttpUserPoolClient::HttpUserPoolClient(CloudConfiguration config, NetworkAccess network,
                                       SecureStore &secureStore, UrlLauncher &launcher,
                                       const Clock &clock, QObject *parent)
    : IUserPoolClient(parent),
      _config(std::move(config)),
      _network(std::move(network)),
      _secureStore(secureStore),
      _launcher(launcher),
      _clock(clock) {}

HttpUserPoolClient::~HttpUserPoolClient() {
    // Aborting resumes the waiting calls at once; released first, they end with ReleasedError
    // instead of touching what is being destroyed.
    _lifetime.release();
    _requests.close();
}

// Called before each pool request is built, so that passwords and tokens are not sent to an
// endpoint that isTransportAllowed() rejects.
void HttpUserPoolClient::requireEndpoint() const {
    if (!_config.userPoolEndpoint.isValid() || !isTransportAllowed(_config.userPoolEndpoint))
        throw UserPoolException(Kind::Unknown,
                                u"The user pool endpoint is missing or not encrypted."_s);
}

// Sends one action to the pool and returns its JSON answer. No HTTP status at all becomes a
// Network failure, a 2xx status returns the object, and other statuses become Service or
// ServiceNotAuthorized. Parameters are taken by value because the coroutine outlives the caller's
// expression while it is suspended.
QCoro::Task<QJsonObject> HttpUserPoolClient::call(QString action, QJsonObject body) {
    const Lifetime::Watch alive = _lifetime.watch();
    requireEndpoint();
    QNetworkRequest http(_config.userPoolEndpoint);
    http.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-amz-json-1.1"_ba);
    // The endpoint URL is the same for all actions; this header selects one, for example
    // AWSCognitoIdentityProviderService.InitiateAuth.
    http.setRawHeader("X-Amz-Target", "AWSCognitoIdentityProviderService." + action.toLatin1());
    http.setTransferTimeout(static_cast<int>(kTransferTimeout.count()));
    // Redirects are not followed, so a body with a password or token goes only to the configured
    // endpoint. A 3xx answer falls outside the 2xx range and ends as a failure below.
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                      QNetworkRequest::ManualRedirectPolicy);
    // Requests made on behalf of a signed-in user are identified by their access token, such as
    // GetUser. The others, such as InitiateAuth or SignUp, need the app's client id, which is
    // added here so callers don't have to.
    if (!body.contains(u"AccessToken")) body.insert(u"ClientId"_s, _config.userPoolClientId);

    NetworkReplyPtr reply(_network->post(http, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    // Tracking has to happen before the wait, so that the destructor can abort a reply that is
    // still pending.
    _requests.track(reply.get());
    co_await reply.get();
    alive.check();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Zero means that no HTTP response arrived. Qt reports an expired transfer timeout as
    // OperationCanceledError, hence the separate text; other errors are given by their enum name,
    // for example HostNotFoundError.
    if (status == 0) {
        throw networkError(
            reply->error() == QNetworkReply::OperationCanceledError
                ? u"request timed out"_s
                : QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(
                      reply->error())));
    }
    const QByteArray text = reply->read(kMaxAnswerBytes);
    QJsonObject answer;
    // Some actions succeed with an empty body, which leaves the answer as an empty object.
    // Unreadable text is an error only with a 2xx status; with a failure status the code below can
    // still describe the problem from the header or the status.
    if (!text.trimmed().isEmpty()) {
        try {
            answer = JsonRead::parseObject(text);
        } catch (const FormatException &) {
            if (status >= 200 && status < 300)
                throw UserPoolException(Kind::Unknown, action + u": malformed answer"_s);
        }
    }
    if (status >= 200 && status < 300) co_return answer;

    const QString type = serviceErrorType(answer, reply->rawHeader("x-amzn-ErrorType"));
    QString message = JsonLoose::string(answer, u"message");
    if (message.isEmpty()) message = JsonLoose::string(answer, u"Message");
    // With neither message nor type, a status of 500 yields "HTTP 500". With only a type, the type
    // name serves as the message.
    if (message.isEmpty()) message = type.isEmpty() ? u"HTTP "_s + QString::number(status) : type;
    // This type gets its own kind because refresh() takes it as the sign that the refresh token is
    // no longer accepted and ends the session.
    const Kind kind =
        type == u"NotAuthorizedException" ? Kind::ServiceNotAuthorized : Kind::Service;
    // The last argument has the form "UserNotConfirmedException: text". signIn() tests how it
    // begins, so the type must stay in front.
    throw UserPoolException(kind, message, std::nullopt,
                            type.isEmpty() ? std::nullopt : std::optional(type + u": " + message));
}

// Loads the stored session once per client, however many calls ask for it at the same time. The
// first caller reads the store while the others wait for restoreFinished. A failed read also
// counts as done and is not repeated, which leaves the user signed out until a new sign-in.
QCoro::Task<void> HttpUserPoolClient::ensureRestored() {
    const Lifetime::Watch alive = _lifetime.watch();
    // A loop and not a single test, because the flag is examined again after each wake-up before
    // the caller goes on.
    while (_restoring) {
        co_await qCoro(this, &HttpUserPoolClient::restoreFinished);
        alive.check();
    }
    if (_restored) co_return;
    _restoring = true;
    // Remembered so that a sign-in or sign-out during the read can be noticed afterwards. Either
    // one raises the counter, and the stored text is then out of date and is ignored.
    const quint64 generation = _sessionGeneration;
    std::optional<QString> stored;
    try {
        const QString key = kSessionKey.toString();
        stored = co_await _secureStore.read(key);
    } catch (const std::exception &error) {
        diag::print(kHttpUserPoolClientComponent,
                    u"Could not read the stored session: "_s + describeException(error));
    }
    alive.check();
    // Both flags change before restoreFinished is emitted, so that the resumed waiters find the
    // restore complete and do not start another read.
    _restoring = false;
    _restored = true;
    if (stored && generation == _sessionGeneration && !_session) {
        try {
            const QJsonObject saved = JsonRead::parseObject(stored->toUtf8());
            Session session;
            // Only the refresh token is indispensable, since it can obtain the other two. Missing
            // ID or access tokens are read loosely, and their claims stay empty until the refresh.
            session.refreshToken = JsonRead::requiredString(saved, u"refreshToken");
            session.idToken = JsonLoose::string(saved, u"idToken");
            session.accessToken = JsonLoose::string(saved, u"accessToken");
            session.idClaims = claimsOf(session.idToken);
            session.accessClaims = claimsOf(session.accessToken);
            // Never trusted without a refresh: the pool may have revoked it meanwhile.
            session.expiresAt = DateTime::fromMicrosecondsSinceEpoch(0, true);
            if (!session.refreshToken.isEmpty()) _session = std::move(session);
        } catch (const FormatException &) {
            diag::print(kHttpUserPoolClientComponent,
                        u"The stored session could not be read; it is dropped"_s);
        }
    }
    Q_EMIT restoreFinished();
}

// Writes the current tokens to the secure store. Failures are logged and not thrown, because the
// session in memory works without the stored copy. The JSON text is complete before the wait, so a
// session change during the write does not alter what is written.
QCoro::Task<void> HttpUserPoolClient::persist() {
    if (!_session) co_return;
    const QJsonObject saved =
        jsonObject(u"refreshToken"_s, _session->refreshToken, u"idToken"_s, _session->idToken,
                   u"accessToken"_s, _session->accessToken);
    const QString key = kSessionKey.toString();
    const QString text = QString::fromUtf8(QJsonDocument(saved).toJson(QJsonDocument::Compact));
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        const bool kept = co_await _secureStore.write(key, text);
        // Returns quietly where other methods throw: the write is over, and only members that no
        // longer exist would be touched below.
        if (!alive.alive()) co_return;
        if (!kept) {
            diag::print(kHttpUserPoolClientComponent,
                        u"No secure store: the session lasts for this run only"_s);
            // Tokens are stored again after each refresh, so without this flag listeners would
            // hear the same notice each time. It is not cleared here, which limits the event to
            // one per client.
            if (!_toldSessionNotKept) {
                _toldSessionNotKept = true;
                Q_EMIT authEvent(AuthEvents::kSessionNotKept.toString());
            }
        }
    } catch (const std::exception &error) {
        diag::print(kHttpUserPoolClientComponent,
                    u"Could not keep the session: "_s + describeException(error));
    }
}

// Drops the session locally and in the store, without contacting the pool. Memory and counter
// change before the first wait, so calls that run meanwhile already see the user as signed out. A
// store failure is only logged; emitting an event is left to the caller.
QCoro::Task<void> HttpUserPoolClient::forgetSession() {
    _session.reset();
    _challenge.reset();
    ++_sessionGeneration;
    try {
        const QString key = kSessionKey.toString();
        co_await _secureStore.remove(key);
    } catch (const std::exception &error) {
        diag::print(kHttpUserPoolClientComponent,
                    u"Could not remove the stored session: "_s + describeException(error));
    }
}

// The single place where new tokens become the session, used by both sign-in paths and by
// refresh(). It replaces the session, clears a waiting challenge, raises the generation and then
// stores the result. The caller emits the event, since a refresh must not look like a new sign-in.
QCoro::Task<void> HttpUserPoolClient::adoptTokens(QString idToken, QString accessToken,
                                                  QString refreshToken, qint64 expiresIn) {
    // Registered before anything else is done with the tokens, so that diagnostics know them as
    // secrets before later steps can log.
    diag::registerSecret(idToken);
    diag::registerSecret(accessToken);
    if (!refreshToken.isEmpty()) diag::registerSecret(refreshToken);
    Session session;
    session.idToken = idToken;
    session.accessToken = accessToken;
    // A refresh answer may come without a refresh token; the previous one is then carried over.
    // This has to be read before _session is overwritten below.
    session.refreshToken =
        !refreshToken.isEmpty() ? refreshToken : (_session ? _session->refreshToken : QString());
    // With expiresIn 300 at 12:00 the tokens expire at 12:05. Zero or a negative number is
    // replaced by one hour, because it would otherwise mark new tokens as expired and cause a
    // refresh on each use.
    session.expiresAt = _clock.now().toUtc().addSeconds(expiresIn > 0 ? expiresIn : 3600);
    session.idClaims = claimsOf(idToken);
    session.accessClaims = claimsOf(accessToken);
    _session = std::move(session);
    _challenge.reset();
    ++_sessionGeneration;
    // The store holds nothing newer than these tokens, so a later ensureRestored() must not read
    // it.
    _restored = true;
    co_await persist();
}

// Exchanges the refresh token for new tokens. Requires a session, which freshSession() has
// checked. Only a ServiceNotAuthorized answer ends the session; a network failure is passed on and
// leaves it as it was.
QCoro::Task<void> HttpUserPoolClient::refresh() {
    const Lifetime::Watch alive = _lifetime.watch();
    const QString refreshToken = _session->refreshToken;
    const quint64 generation = _sessionGeneration;
    QJsonObject answer;
    // The failure is carried out of the handler because C++ does not allow co_await inside a catch
    // block, and forgetSession() has to be awaited.
    std::exception_ptr failure;
    bool revoked = false;
    try {
        const QJsonObject request =
            jsonObject(u"AuthFlow"_s, u"REFRESH_TOKEN_AUTH"_s, u"AuthParameters"_s,
                       jsonObject(u"REFRESH_TOKEN"_s, refreshToken));
        answer = co_await call(kInitiateAuth, request);
    } catch (const UserPoolException &error) {
        failure = std::current_exception();
        revoked = error.kind() == Kind::ServiceNotAuthorized;
    }
    if (failure) {
        // The lifetime test comes first, since the generation is a member. The generation test
        // protects a newer session: if the refresh began at 4 and a new sign-in made it 5, the
        // rejected old token says nothing about the new one.
        if (alive.alive() && revoked && generation == _sessionGeneration) {
            diag::print(kHttpUserPoolClientComponent, u"The session has expired"_s);
            co_await forgetSession();
            alive.check();
            Q_EMIT authEvent(AuthEvents::kSessionExpired.toString());
        }
        std::rethrow_exception(failure);
    }
    alive.check();
    // Adopting the answer here would bring back a user who signed out during the request, or
    // overwrite the tokens of a newer sign-in.
    if (generation != _sessionGeneration) co_return;  // signed out or in meanwhile
    const QJsonObject result = JsonLoose::object(answer, u"AuthenticationResult");
    const QString idToken = JsonLoose::string(result, u"IdToken");
    const QString accessToken = JsonLoose::string(result, u"AccessToken");
    if (idToken.isEmpty() || accessToken.isEmpty())
        throw UserPoolException(Kind::Unknown, u"The token refresh answered no tokens"_s);
    const QString newRefreshToken = JsonLoose::string(result, u"RefreshToken");
    const qint64 expiresIn = JsonLoose::integer(result, u"ExpiresIn", 3600);
    co_await adoptTokens(idToken, accessToken, newRefreshToken, expiresIn);
}

// Supplies tokens that stay valid for longer than kRefreshMarginSeconds by this clock, refreshing
// them first if necessary, or throws when nobody is signed in. An expiry exactly on the deadline
// also leads to a refresh.
QCoro::Task<HttpUserPoolClient::Session> HttpUserPoolClient::freshSession() {
    const Lifetime::Watch alive = _lifetime.watch();
    co_await ensureRestored();
    alive.check();
    if (!_session) throw signedOut();
    const DateTime deadline = _clock.now().toUtc().addSeconds(kRefreshMarginSeconds);
    if (!_session->expiresAt.isAfter(deadline)) {
        co_await refresh();
        alive.check();
        // The session is tested again because refresh() returns normally when a sign-out overtook
        // it.
        if (!_session) throw signedOut();
    }
    // Handed out as a copy, so the caller's tokens stay usable across its own waits even if
    // _session is replaced or reset.
    co_return Session(*_session);
}

// Reports the state instead of throwing: signed out, signed in with tokens, or signed in with
// tokensError set. Callers therefore have to look at both isSignedIn and tokensError.
QCoro::Task<UserPoolSession> HttpUserPoolClient::fetchAuthSession() {
    const Lifetime::Watch alive = _lifetime.watch();
    co_await ensureRestored();
    UserPoolSession answer;
    alive.check();
    if (!_session) {
        answer.tokensError = std::make_exception_ptr(signedOut());
        co_return answer;
    }
    try {
        const Session session = co_await freshSession();
        answer.isSignedIn = true;
        UserPoolTokens tokens;
        tokens.idToken = session.idToken;
        tokens.accessToken = session.accessToken;
        tokens.idClaims = session.idClaims;
        tokens.accessClaims = session.accessClaims;
        answer.tokens = tokens;
    } catch (const UserPoolException &failure) {
        // A refresh that failed on the way (no network) leaves the user signed in.
        alive.check();
        // Taken from _session and not set to false, because the outcome depends on the failure.
        // After a rejected refresh token forgetSession() has emptied it; after a network failure
        // it is still there.
        answer.isSignedIn = _session.has_value();
        answer.tokensError = std::current_exception();
        Q_UNUSED(failure);
    }
    co_return answer;
}

// Answers from the claims of the ID token without a request or a refresh, so it also works offline
// and with expired tokens. The subject is required; the user name falls back from the ID token to
// the access token and finally to the subject.
QCoro::Task<UserPoolUser> HttpUserPoolClient::getCurrentUser() {
    const Lifetime::Watch alive = _lifetime.watch();
    co_await ensureRestored();
    alive.check();
    if (!_session) throw signedOut();
    const QString sub = JsonLoose::string(_session->idClaims, u"sub");
    if (sub.isEmpty()) throw UserPoolException(Kind::Unknown, u"The ID token has no subject"_s);
    QString username = JsonLoose::string(_session->idClaims, u"cognito:username");
    if (username.isEmpty()) username = JsonLoose::string(_session->accessClaims, u"username", sub);
    UserPoolUser user;
    user.userId = sub;
    user.username = username;
    co_return user;
}

QCoro::Task<UserAttributes> HttpUserPoolClient::fetchUserAttributes() {
    const Session session = co_await freshSession();
    const QJsonObject request = jsonObject(u"AccessToken"_s, session.accessToken);
    const QJsonObject answer = co_await call(kGetUser, request);
    UserAttributes attributes;
    for (const QJsonValue &item : JsonLoose::array(answer, u"UserAttributes")) {
        const QJsonObject attribute = item.toObject();
        attributes.append(qMakePair(JsonLoose::string(attribute, u"Name"),
                                    JsonLoose::string(attribute, u"Value")));
    }
    co_return attributes;
}

// Common end of signIn() and confirmSignIn(). The pool answers either with a further challenge,
// which is stored for confirmSignIn(), or with tokens. Several challenges can follow one another,
// each replacing the one before.
QCoro::Task<SignInResult> HttpUserPoolClient::finishAuthentication(QJsonObject answer,
                                                                   QString username) {
    const QString challenge = JsonLoose::string(answer, u"ChallengeName");
    if (!challenge.isEmpty()) {
        Challenge waiting;
        waiting.name = challenge;
        // The pool's session string ties the next answer to this sign-in attempt, and the user
        // name must be sent again with it, so both are kept.
        waiting.session = JsonLoose::string(answer, u"Session");
        waiting.username = username;
        _challenge = waiting;
        co_return SignInResult{false, stepForChallenge(challenge)};
    }
    const QJsonObject result = JsonLoose::object(answer, u"AuthenticationResult");
    const QString idToken = JsonLoose::string(result, u"IdToken");
    const QString accessToken = JsonLoose::string(result, u"AccessToken");
    const QString refreshToken = JsonLoose::string(result, u"RefreshToken");
    // Unlike in refresh(), the refresh token is required here: there is no earlier session it
    // could be carried over from.
    if (idToken.isEmpty() || accessToken.isEmpty() || refreshToken.isEmpty())
        throw UserPoolException(Kind::Unknown, u"The sign-in answered no tokens"_s);
    const Lifetime::Watch alive = _lifetime.watch();
    const qint64 expiresIn = JsonLoose::integer(result, u"ExpiresIn", 3600);
    co_await adoptTokens(idToken, accessToken, refreshToken, expiresIn);
    alive.check();
    Q_EMIT authEvent(AuthEvents::kSignedIn.toString());
    co_return SignInResult{true, SignInStep::Done};
}

// Starts a password sign-in, which is refused while a session exists, including one just restored
// from the store. Two service errors are returned as next steps and not thrown, since the user can
// resolve them: an unconfirmed account and a required password reset.
QCoro::Task<SignInResult> HttpUserPoolClient::signIn(QString username, QString password) {
    const Lifetime::Watch alive = _lifetime.watch();
    co_await ensureRestored();
    alive.check();
    if (_session)
        throw UserPoolException(Kind::InvalidState, u"A user is already signed in."_s,
                                u"Sign out before signing in again."_s);
    QJsonObject answer;
    try {
        const QJsonObject request =
            jsonObject(u"AuthFlow"_s, u"USER_PASSWORD_AUTH"_s, u"AuthParameters"_s,
                       jsonObject(u"USERNAME"_s, username, u"PASSWORD"_s, password));
        answer = co_await call(kInitiateAuth, request);
    } catch (const UserPoolException &failure) {
        const QString type = failure.underlying().value_or(QString());
        if (type.startsWith(u"UserNotConfirmedException"))
            co_return SignInResult{false, SignInStep::ConfirmSignUp};
        if (type.startsWith(u"PasswordResetRequiredException"))
            co_return SignInResult{false, SignInStep::ResetPassword};
        throw;
    }
    alive.check();
    co_return co_await finishAuthentication(answer, username);
}

// Answers the stored challenge. If the pool rejects the answer, call() throws before the challenge
// is replaced, so it remains in place for another attempt.
QCoro::Task<SignInResult> HttpUserPoolClient::confirmSignIn(QString challengeAnswer) {
    if (!_challenge)
        throw UserPoolException(Kind::InvalidState, u"No sign-in is waiting for an answer."_s);
    // Copied because _challenge can be replaced or cleared while the request is under way, and the
    // user name is needed afterwards.
    const Challenge challenge = *_challenge;
    QJsonObject responses = jsonObject(u"USERNAME"_s, challenge.username,
                                       challengeAnswerKey(challenge.name), challengeAnswer);
    const QJsonObject request = jsonObject(u"ChallengeName"_s, challenge.name, u"Session"_s,
                                           challenge.session, u"ChallengeResponses"_s, responses);
    const QJsonObject answer = co_await call(kRespondToAuthChallenge, request);
    co_return co_await finishAuthentication(answer, challenge.username);
}

QUrl HttpUserPoolClient::oauthBase() const {
    QString domain = _config.oauthDomain;
    if (!domain.contains(u"://")) {
        // The temporary URL separates the host from a port, which QHostAddress would not accept as
        // part of an address.
        const QUrl probe(u"http://"_s + domain);
        const QHostAddress address(probe.host());
        const bool loopback =
            probe.host() == u"localhost" || (!address.isNull() && address.isLoopback());
        domain = (loopback ? u"http://"_s : u"https://"_s) + domain;
    }
    QUrl base(domain);
    if (base.host().isEmpty() || !isTransportAllowed(base))
        throw UserPoolException(Kind::Unknown,
                                u"The sign-in domain is missing or not encrypted."_s);
    base.setPath(QString());
    return base;
}

// Trades the one-time code for tokens. The redirect URI must equal the one sent to the authorize
// page, and the verifier proves that the request comes from whoever started the sign-in.
QCoro::Task<QJsonObject> HttpUserPoolClient::exchangeCode(QString code, QString redirectUri,
                                                          QString verifier) {
    const Lifetime::Watch alive = _lifetime.watch();
    QUrl tokenUrl = oauthBase();
    tokenUrl.setPath(u"/oauth2/token"_s);
    QNetworkRequest http(tokenUrl);
    http.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded"_ba);
    http.setTransferTimeout(static_cast<int>(kTransferTimeout.count()));
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                      QNetworkRequest::ManualRedirectPolicy);
    QUrlQuery form;
    form.addQueryItem(u"grant_type"_s, u"authorization_code"_s);
    form.addQueryItem(u"client_id"_s, _config.userPoolClientId);
    // Encoded by hand because QUrlQuery leaves a plus sign as it is, and form decoding reads that
    // as a space. "a+b" is sent as "a%2Bb".
    form.addQueryItem(u"code"_s, QString::fromLatin1(QUrl::toPercentEncoding(code)));
    form.addQueryItem(u"redirect_uri"_s, QString::fromLatin1(QUrl::toPercentEncoding(redirectUri)));
    form.addQueryItem(u"code_verifier"_s, verifier);
    NetworkReplyPtr reply(_network->post(http, form.toString(QUrl::FullyEncoded).toLatin1()));
    _requests.track(reply.get());
    co_await reply.get();
    alive.check();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0) throw networkError(u"token exchange failed"_s);
    QJsonObject answer;
    try {
        answer = JsonRead::parseObject(reply->read(kMaxAnswerBytes));
    } catch (const FormatException &) {
        // An unreadable answer is treated as empty. With a failure status the text becomes, for
        // example, "HTTP 400"; with a 2xx status signInWithWebUI() finds no tokens and throws.
        answer = {};
    }
    if (status < 200 || status >= 300) {
        const QString error =
            JsonLoose::string(answer, u"error", u"HTTP "_s + QString::number(status));
        throw UserPoolException(Kind::Service, u"The sign-in code was not accepted: "_s + error);
    }
    co_return answer;
}

// Runs the authorization-code flow with PKCE in the system browser: listen on a local port, open
// the authorize page, wait for the redirect, check it and exchange the code. The receiver is a
// local variable, so it is destroyed on each way out, including exceptions.
QCoro::Task<SignInResult> HttpUserPoolClient::signInWithWebUI(WebSignInProvider provider) {
    const Lifetime::Watch alive = _lifetime.watch();
    co_await ensureRestored();
    alive.check();
    if (_session)
        throw UserPoolException(Kind::InvalidState, u"A user is already signed in."_s,
                                u"Sign out before signing in again."_s);

    LoopbackRedirectReceiver receiver;
    // Listening has to succeed before the browser opens, so that the redirect finds a receiver.
    if (!receiver.listen())
        throw UserPoolException(Kind::Unknown, u"Could not open a port for the sign-in answer."_s);
    const QString redirectUri = receiver.redirectUri().toString();
    const QString verifier = OAuthPkce::makeVerifier();
    const QString state = OAuthPkce::makeState();

    QUrl authorize = oauthBase();
    authorize.setPath(u"/oauth2/authorize"_s);
    QUrlQuery query;
    query.addQueryItem(u"response_type"_s, u"code"_s);
    query.addQueryItem(u"client_id"_s, _config.userPoolClientId);
    query.addQueryItem(u"redirect_uri"_s,
                       QString::fromLatin1(QUrl::toPercentEncoding(redirectUri)));
    query.addQueryItem(u"identity_provider"_s,
                       provider == WebSignInProvider::Google ? u"Google"_s : u"SignInWithApple"_s);
    const QStringList scopes =
        _config.oauthScopes.isEmpty() ? defaultScopes() : _config.oauthScopes;
    // The separator is an already encoded space: the default scopes become
    // "openid%20email%20profile".
    query.addQueryItem(u"scope"_s, scopes.join(u"%20"));
    query.addQueryItem(u"state"_s, state);
    // Only the hash of the verifier travels through the browser. The verifier itself goes directly
    // to the token endpoint, so an intercepted code is not enough to get tokens.
    query.addQueryItem(u"code_challenge"_s, OAuthPkce::challengeFor(verifier));
    query.addQueryItem(u"code_challenge_method"_s, u"S256"_s);
    authorize.setQuery(query);

    if (!_launcher.openUrl(authorize))
        throw UserPoolException(Kind::Unknown, u"The browser could not be opened."_s);

    const std::optional<QUrlQuery> redirect = co_await receiver.waitForRedirect(_webSignInTimeout);
    alive.check();
    if (!redirect) throw UserPoolException(Kind::Unknown, u"User canceled the sign-in."_s);
    // Compared before the error and the code are read, so that a redirect belonging to another
    // request has no effect beyond this failure.
    if (redirect->queryItemValue(u"state"_s, QUrl::FullyDecoded) != state)
        throw UserPoolException(Kind::Unknown, u"The sign-in answer does not match the request."_s);
    const QString error = redirect->queryItemValue(u"error"_s, QUrl::FullyDecoded);
    // A refusal on the page gets the same text as a missing redirect, so both appear to the user
    // as a cancelled sign-in.
    if (error == u"access_denied")
        throw UserPoolException(Kind::Unknown, u"User canceled the sign-in."_s);
    if (!error.isEmpty())
        throw UserPoolException(Kind::Service, u"The sign-in page reported an error: "_s + error);
    const QString code = redirect->queryItemValue(u"code"_s, QUrl::FullyDecoded);
    if (code.isEmpty())
        throw UserPoolException(Kind::Unknown, u"The sign-in answer has no code."_s);

    const QJsonObject tokens = co_await exchangeCode(code, redirectUri, verifier);
    alive.check();
    const QString idToken = JsonLoose::string(tokens, u"id_token");
    const QString accessToken = JsonLoose::string(tokens, u"access_token");
    const QString refreshToken = JsonLoose::string(tokens, u"refresh_token");
    if (idToken.isEmpty() || accessToken.isEmpty() || refreshToken.isEmpty())
        throw UserPoolException(Kind::Unknown, u"The sign-in answered no tokens"_s);
    const qint64 expiresIn = JsonLoose::integer(tokens, u"expires_in", 3600);
    co_await adoptTokens(idToken, accessToken, refreshToken, expiresIn);
    alive.check();
    Q_EMIT authEvent(AuthEvents::kSignedIn.toString());
    co_return SignInResult{true, SignInStep::Done};
}

QCoro::Task<void> HttpUserPoolClient::signUp(QString username, QString password,
                                             UserAttributes attributes) {
    const QJsonObject request = jsonObject(u"Username"_s, username, u"Password"_s, password,
                                           u"UserAttributes"_s, attributeArray(attributes));
    co_await call(kSignUp, request);
}

// The result carries no information beyond success: a rejected code arrives as the exception from
// call().
QCoro::Task<bool> HttpUserPoolClient::confirmSignUp(QString username, QString code) {
    const QJsonObject request = jsonObject(u"Username"_s, username, u"ConfirmationCode"_s, code);
    co_await call(kConfirmSignUp, request);
    co_return true;
}

QCoro::Task<void> HttpUserPoolClient::resendSignUpCode(QString username) {
    const QJsonObject request = jsonObject(u"Username"_s, username);
    co_await call(kResendConfirmationCode, request);
}

QCoro::Task<void> HttpUserPoolClient::resetPassword(QString username) {
    const QJsonObject request = jsonObject(u"Username"_s, username);
    co_await call(kForgotPassword, request);
}

QCoro::Task<void> HttpUserPoolClient::confirmResetPassword(QString username, QString newPassword,
                                                           QString code) {
    const QJsonObject request = jsonObject(u"Username"_s, username, u"ConfirmationCode"_s, code,
                                           u"Password"_s, newPassword);
    co_await call(kConfirmForgotPassword, request);
}

QCoro::Task<void> HttpUserPoolClient::updateUserAttributes(UserAttributes attributes) {
    const Session session = co_await freshSession();
    const QJsonObject request = jsonObject(u"AccessToken"_s, session.accessToken,
                                           u"UserAttributes"_s, attributeArray(attributes));
    co_await call(kUpdateUserAttributes, request);
}

// Signs out locally first and then at the pool, so a slow or failed request cannot keep the user
// signed in here. Without a session it does nothing and emits no event.
QCoro::Task<void> HttpUserPoolClient::signOut() {
    const Lifetime::Watch alive = _lifetime.watch();
    co_await ensureRestored();
    alive.check();
    if (!_session) co_return;
    // Copied first, because forgetSession() resets _session and the pool request still needs the
    // token.
    const QString accessToken = _session->accessToken;
    co_await forgetSession();
    try {
        // Revokes the refresh token on the pool; the local sign-out stands either way.
        const QJsonObject request = jsonObject(u"AccessToken"_s, accessToken);
        co_await call(kGlobalSignOut, request);
    } catch (const std::exception &error) {
        diag::print(kHttpUserPoolClientComponent,
                    u"Global sign-out failed: "_s + describeException(error));
    }
    alive.check();
    Q_EMIT authEvent(AuthEvents::kSignedOut.toString());
}

// Works in the opposite order to signOut(): the pool must delete the account before the local
// session goes. If that request fails, the exception reaches the caller and the user stays signed
// in. Listeners get the same event as for a sign-out.
QCoro::Task<void> HttpUserPoolClient::deleteUser() {
    const Lifetime::Watch alive = _lifetime.watch();
    const Session session = co_await freshSession();
    const QJsonObject request = jsonObject(u"AccessToken"_s, session.accessToken);
    co_await call(kDeleteUser, request);
    alive.check();
    co_await forgetSession();
    alive.check();
    Q_EMIT authEvent(AuthEvents::kSignedOut.toString());
}

#include "moc_http_user_pool_client.cpp"
