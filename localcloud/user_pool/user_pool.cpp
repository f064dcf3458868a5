#include "localcloud/user_pool/user_pool.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <algorithm>
#include <variant>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/json_read.h"
#include "data/auth/oauth_pkce.h"
#include "localcloud/local_cloud.h"
#include "localcloud/log_line.h"
#include "localcloud/secrets.h"

using namespace Qt::StringLiterals;

namespace localcloud {
namespace {

constexpr QStringView kTargetPrefix = u"AWSCognitoIdentityProviderService.";
constexpr qint64 kTokenSeconds = TokenService::kDefaultLifetime.count();
// Which global sign-out a token outlives: it is good while it names the user's current one.
constexpr QStringView kGenerationClaim = u"token_generation";

// A refusal in the pool's own terms: an exception type and its message.
struct PoolError {
    QString type;
    QString message;
};

[[noreturn]] void refuseUserPool(const QString &type, const QString &message) {
    throw PoolError{type, message};
}

QString sha256Hex(const QString &text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString normalisedUsername(const QString &text) { return text.trimmed().toLower(); }

bool looksLikeAddress(const QString &text) {
    const qsizetype at = text.indexOf(u'@');
    return at > 0 && text.indexOf(u'.', at) > at + 1 && !text.endsWith(u'.') &&
           !text.contains(u' ') && text.size() <= 254;
}

QString htmlEscaped(const QString &text) { return text.toHtmlEscaped(); }

bool hasControlCharacterUserPool(const QString &text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
               c.category() == QChar::Separator_Paragraph;
    });
}

QUrlQuery formOf(const QByteArray &body) {
    QByteArray text = body;
    text.replace('+', "%20");
    return QUrlQuery(QString::fromLatin1(text));
}

QString valueOf(const QUrlQuery &query, const QString &key) {
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

bool isLoopbackRedirect(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"http" || !url.userInfo().isEmpty() || url.hasFragment())
        return false;
    return url.host() == u"127.0.0.1" || url.host() == u"localhost" || url.host() == u"::1";
}

HttpAnswer html(int status, const QString &body) {
    HttpAnswer answer;
    answer.status = status;
    answer.contentType = "text/html; charset=utf-8"_ba;
    answer.body = (u"<!doctype html><meta charset=utf-8><title>Sign in</title>"_s + body).toUtf8();
    answer.headers.append({"Cache-Control"_ba, "no-store"_ba});
    return answer;
}

HttpAnswer redirectTo(QUrl target) {
    HttpAnswer answer;
    answer.status = 302;
    answer.contentType = "text/plain"_ba;
    answer.headers.append({"Location"_ba, target.toEncoded()});
    answer.headers.append({"Cache-Control"_ba, "no-store"_ba});
    return answer;
}

QJsonArray attributeList(const PoolUser &user) {
    QJsonArray list{QJsonObject{{u"Name"_s, u"sub"_s}, {u"Value"_s, user.sub}}};
    for (auto it = user.attributes.constBegin(); it != user.attributes.constEnd(); ++it)
        list.append(QJsonObject{{u"Name"_s, it.key()}, {u"Value"_s, it.value().toString()}});
    return list;
}

QJsonObject deliveryDetails(const QString &address) {
    return {{u"AttributeName"_s, u"email"_s},
            {u"DeliveryMedium"_s, u"EMAIL"_s},
            {u"Destination"_s, maskAddress(address)}};
}

PoolUser readUser(const SqliteStatement &row) {
    PoolUser user;
    user.sub = row.text(0);
    user.username = row.text(1);
    user.email = row.text(2);
    user.provider = row.text(3);
    user.confirmed = row.integer(4) != 0;
    user.attributes = QJsonDocument::fromJson(row.text(5).toUtf8()).object();
    for (const QJsonValue &group : QJsonDocument::fromJson(row.text(6).toUtf8()).array())
        user.groups.append(group.toString());
    return user;
}

// The e-mail a code travels in, worded like the cloud's own.
MailMessage codeMessage(const QString &address, bool signUp, const QString &code,
                        std::int64_t lifetimeSeconds) {
    const std::int64_t hours = lifetimeSeconds / 3600;
    const QString validity = hours == 1 ? u"one hour"_s : QString::number(hours) + u" hours"_s;
    const QString what = signUp ? u"verification code"_s : u"password reset code"_s;
    return {.to = address,
            .subject = u"Your "_s + what,
            .body = u"Your "_s + what + u" is "_s + code + u".\n\nIt is valid for "_s + validity +
                    u'.'};
}

constexpr const char *kUserColumns =
    "SELECT sub, username, email, provider, confirmed, attributes, groups_json FROM pool_users";

}  // namespace

QString maskAddress(const QString &address) {
    const qsizetype at = address.indexOf(u'@');
    if (at <= 0) return u"***"_s;
    const QString domain = address.mid(at + 1);
    const qsizetype dot = domain.lastIndexOf(u'.');
    const QString tld = dot >= 0 ? domain.mid(dot) : QString();
    return address.left(1) + u"***@"_s + domain.left(1) + u"***"_s + tld;
}

UserPool::UserPool(LocalCloud &cloud)
    : _cloud(cloud),
      _codeKey(QMessageAuthenticationCode::hash("user pool codes", cloud.signingKey(),
                                                QCryptographicHash::Sha256)) {}

std::int64_t UserPool::now() const { return _cloud.clock().now().millisecondsSinceEpoch() / 1000; }

void UserPool::install() {
    _cloud.store().ensureSchema(u"user_pool_v1",
                                "CREATE TABLE pool_users ("
                                " sub TEXT PRIMARY KEY,"
                                " username TEXT NOT NULL UNIQUE,"
                                " email TEXT NOT NULL,"
                                " provider TEXT NOT NULL,"
                                " confirmed INTEGER NOT NULL,"
                                " attributes TEXT NOT NULL,"
                                " groups_json TEXT NOT NULL,"
                                " password_salt BLOB,"
                                " password_hash BLOB,"
                                " password_iterations INTEGER,"
                                " tokens_valid_after INTEGER NOT NULL DEFAULT 0,"
                                " created_at INTEGER NOT NULL);"
                                "CREATE INDEX pool_users_email ON pool_users (email);"
                                "CREATE TABLE pool_codes ("
                                " sub TEXT NOT NULL,"
                                " purpose TEXT NOT NULL,"
                                " code_hash TEXT NOT NULL,"
                                " expires_at INTEGER NOT NULL,"
                                " attempts INTEGER NOT NULL,"
                                " PRIMARY KEY (sub, purpose));"
                                "CREATE TABLE pool_refresh_tokens ("
                                " token_hash TEXT PRIMARY KEY,"
                                " sub TEXT NOT NULL,"
                                " expires_at INTEGER NOT NULL)");
    // Codes stored before they were keyed cannot be checked any more; a new one is asked for.
    _cloud.store().ensureSchema(
        u"user_pool_v2",
        "ALTER TABLE pool_users ADD COLUMN token_generation INTEGER NOT NULL DEFAULT 0;"
        "ALTER TABLE pool_users ADD COLUMN code_failures INTEGER NOT NULL DEFAULT 0;"
        "ALTER TABLE pool_users ADD COLUMN code_locked_until INTEGER NOT NULL DEFAULT 0;"
        "DELETE FROM pool_codes");
    // Wrong passwords are counted by the name tried, known or not, so that the answer tells
    // nothing of which names exist; kept in the store, a restart does not wipe a lock-out.
    _cloud.store().ensureSchema(u"user_pool_v3",
                                "CREATE TABLE pool_sign_in_failures ("
                                " username TEXT PRIMARY KEY,"
                                " failures INTEGER NOT NULL,"
                                " locked_until INTEGER NOT NULL)");
    // Failures are dated so that old ones are forgotten; a count kept from before is undated
    // and goes with the next failure, while a lock-out still running stays.
    _cloud.store().ensureSchema(u"user_pool_v4",
                                "ALTER TABLE pool_sign_in_failures"
                                " ADD COLUMN last_failed_at INTEGER NOT NULL DEFAULT 0");
}

void UserPool::checkClient(const QJsonObject &request) const {
    if (request.value(u"ClientId").toString() != _cloud.userPoolClientId())
        refuseUserPool(u"ResourceNotFoundException"_s, u"User pool client does not exist."_s);
}

std::optional<PoolUser> UserPool::userByUsername(const QString &username) {
    auto row = _cloud.store().database().prepare(
        QByteArray(QByteArray(kUserColumns) + " WHERE username = ?").constData());
    row.bind(1, normalisedUsername(username));
    if (!row.step()) return std::nullopt;
    return readUser(row);
}

std::optional<PoolUser> UserPool::userBySub(const QString &sub) {
    auto row = _cloud.store().database().prepare(
        QByteArray(QByteArray(kUserColumns) + " WHERE sub = ?").constData());
    row.bind(1, sub);
    if (!row.step()) return std::nullopt;
    return readUser(row);
}

QList<PoolUser> UserPool::usersWithEmail(const QString &email) {
    auto row = _cloud.store().database().prepare(
        QByteArray(QByteArray(kUserColumns) + " WHERE email = ? ORDER BY created_at, sub")
            .constData());
    row.bind(1, normalisedUsername(email));
    QList<PoolUser> users;
    while (row.step()) users.append(readUser(row));
    return users;
}

std::optional<PasswordHash> UserPool::passwordOf(const QString &sub) {
    auto row = _cloud.store().database().prepare(
        "SELECT password_salt, password_hash, password_iterations FROM pool_users WHERE sub = ?");
    row.bind(1, sub);
    if (!row.step() || row.isNull(1)) return std::nullopt;
    return PasswordHash{row.blob(0), row.blob(1), static_cast<int>(row.integer(2))};
}

void UserPool::setPassword(const QString &sub, const PasswordHash &hash) {
    _cloud.store()
        .database()
        .prepare(
            "UPDATE pool_users SET password_salt = ?, password_hash = ?,"
            " password_iterations = ? WHERE sub = ?")
        .bind(1, hash.salt)
        .bind(2, hash.hash)
        .bind(3, hash.iterations)
        .bind(4, sub)
        .run();
}

void UserPool::saveAttributes(const PoolUser &user) {
    QJsonArray groups;
    for (const QString &group : user.groups) groups.append(group);
    _cloud.store()
        .database()
        .prepare(
            "UPDATE pool_users SET attributes = ?, groups_json = ?, confirmed = ? WHERE sub = ?")
        .bind(1, QString::fromUtf8(QJsonDocument(user.attributes).toJson(QJsonDocument::Compact)))
        .bind(2, QString::fromUtf8(QJsonDocument(groups).toJson(QJsonDocument::Compact)))
        .bind(3, user.confirmed)
        .bind(4, user.sub)
        .run();
}

UserPool::Standing UserPool::standingOf(const VerifiedToken &token) {
    auto row =
        _cloud.store().database().prepare("SELECT token_generation FROM pool_users WHERE sub = ?");
    row.bind(1, token.sub);
    if (!row.step()) return Standing::AccountGone;
    // A global sign-out moves the generation on, so it ends every token issued before it,
    // however close in time.
    if (token.claims.value(kGenerationClaim).toInteger() != row.integer(0))
        return Standing::SignedOut;
    return Standing::Current;
}

bool UserPool::honours(const VerifiedToken &token) {
    switch (standingOf(token)) {
        case Standing::Current:
            return true;
        case Standing::SignedOut:
            return false;
        case Standing::AccountGone:
            return !token.claims.contains(kGenerationClaim);
    }
    return false;
}

PoolUser UserPool::userOfAccessToken(const QJsonObject &request) {
    const auto verified = _cloud.tokens().verify(request.value(u"AccessToken").toString());
    if (!verified || verified->use != TokenUse::Access)
        refuseUserPool(u"NotAuthorizedException"_s, u"Invalid Access Token"_s);
    switch (standingOf(*verified)) {
        case Standing::Current:
            break;
        case Standing::SignedOut:
            refuseUserPool(u"NotAuthorizedException"_s, u"Access Token has been revoked"_s);
        case Standing::AccountGone:
            refuseUserPool(u"UserNotFoundException"_s, u"User does not exist."_s);
    }
    return *userBySub(verified->sub);
}

void UserPool::sendCode(const PoolUser &user, const QString &purpose, std::int64_t lifetime) {
    const QString code =
        QString::number(QRandomGenerator::system()->bounded(1'000'000)).rightJustified(6, u'0');
    _cloud.store()
        .database()
        .prepare(
            "INSERT INTO pool_codes (sub, purpose, code_hash, expires_at, attempts)"
            " VALUES (?, ?, ?, ?, 0) ON CONFLICT(sub, purpose) DO UPDATE SET"
            " code_hash = excluded.code_hash, expires_at = excluded.expires_at, attempts = 0")
        .bind(1, user.sub)
        .bind(2, purpose)
        .bind(3, codeDigest(user, purpose, code))
        .bind(4, now() + lifetime)
        .run();
    _outbox.append(OutboxMessage{user.email, purpose, code});
    const bool signUp = purpose == u"signUp";
    const QString date = _cloud.clock().now().toQDateTime().toUTC().toString(Qt::RFC2822Date);
    try {
        const QString file =
            _cloud.mailbox().deliver(codeMessage(user.email, signUp, code, lifetime),
                                     signUp ? u"sign-up-code" : u"password-reset-code", date);
        logLine(u"e-mail for "_s + maskAddress(user.email) + u" delivered to "_s + file);
    } catch (const Exception &error) {
        // The code stands; a new one can be asked for once the folder is writable again.
        logLine(u"cannot deliver the e-mail for "_s + maskAddress(user.email) + u": "_s +
                error.message());
    }
}

QString UserPool::codeDigest(const PoolUser &user, const QString &purpose,
                             const QString &code) const {
    const QByteArray message = (user.sub + u'\n' + purpose + u'\n' + code).toUtf8();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(message, _codeKey, QCryptographicHash::Sha256).toHex());
}

void UserPool::consumeCode(const PoolUser &user, const QString &purpose, const QString &code) {
    SqliteDatabase &db = _cloud.store().database();
    const auto setFailures = [&](std::int64_t failures, std::int64_t lockedUntil) {
        db.prepare("UPDATE pool_users SET code_failures = ?, code_locked_until = ? WHERE sub = ?")
            .bind(1, failures)
            .bind(2, lockedUntil)
            .bind(3, user.sub)
            .run();
    };
    const auto remove = [&] {
        db.prepare("DELETE FROM pool_codes WHERE sub = ? AND purpose = ?")
            .bind(1, user.sub)
            .bind(2, purpose)
            .run();
    };
    // The count belongs to the account, not to a code: a new code does not reset it.
    auto account =
        db.prepare("SELECT code_failures, code_locked_until FROM pool_users WHERE sub = ?");
    account.bind(1, user.sub);
    if (!account.step()) refuseUserPool(u"UserNotFoundException"_s, u"User does not exist."_s);
    std::int64_t failures = account.integer(0);
    const std::int64_t lockedUntil = account.integer(1);
    if (lockedUntil > now())
        refuseUserPool(u"LimitExceededException"_s,
                       u"Attempt limit exceeded, please try after some time."_s);
    if (lockedUntil != 0) failures = 0;

    auto row =
        db.prepare("SELECT code_hash, expires_at FROM pool_codes WHERE sub = ? AND purpose = ?");
    row.bind(1, user.sub).bind(2, purpose);
    if (!row.step())
        refuseUserPool(u"ExpiredCodeException"_s,
                       u"Invalid code provided, please request a code again."_s);
    const QString stored = row.text(0);
    const std::int64_t expiresAt = row.integer(1);
    if (expiresAt <= now()) {
        remove();
        refuseUserPool(u"ExpiredCodeException"_s,
                       u"Invalid code provided, please request a code again."_s);
    }
    if (!constantTimeEquals(codeDigest(user, purpose, code.trimmed()).toLatin1(),
                            stored.toLatin1())) {
        ++failures;
        if (failures >= kMaxCodeAttempts) {
            setFailures(0, now() + kLockoutSeconds);
            remove();
        } else {
            setFailures(failures, 0);
        }
        refuseUserPool(u"CodeMismatchException"_s,
                       u"Invalid verification code provided, please try again."_s);
    }
    setFailures(0, 0);
    remove();
}

QJsonObject UserPool::issueTokens(const PoolUser &user, bool withRefreshToken) {
    TokenClaims claims;
    claims.sub = user.sub;
    claims.groups = user.groups;
    claims.email = user.email;
    auto generation =
        _cloud.store().database().prepare("SELECT token_generation FROM pool_users WHERE sub = ?");
    generation.bind(1, user.sub);
    claims.extra = {
        {u"cognito:username"_s, user.username},
        {u"email_verified"_s, true},
        {kGenerationClaim.toString(), qint64(generation.step() ? generation.integer(0) : 0)}};
    const TokenPair pair = _cloud.tokens().mintPair(claims);
    QJsonObject result{{u"AccessToken"_s, pair.accessToken},
                       {u"ExpiresIn"_s, kTokenSeconds},
                       {u"IdToken"_s, pair.idToken},
                       {u"TokenType"_s, u"Bearer"_s}};
    if (withRefreshToken) {
        const QString refreshToken = randomHex(48);
        _cloud.store()
            .database()
            .prepare(
                "INSERT INTO pool_refresh_tokens (token_hash, sub, expires_at) VALUES (?, ?, ?)")
            .bind(1, sha256Hex(refreshToken))
            .bind(2, user.sub)
            .bind(3, now() + kRefreshTokenSeconds)
            .run();
        result.insert(u"RefreshToken"_s, refreshToken);
    }
    return result;
}

void UserPool::revokeRefreshTokens(const QString &sub) {
    _cloud.store()
        .database()
        .prepare("DELETE FROM pool_refresh_tokens WHERE sub = ?")
        .bind(1, sub)
        .run();
}

void UserPool::checkNotLocked(const QString &username) {
    auto row = _cloud.store().database().prepare(
        "SELECT 1 FROM pool_sign_in_failures WHERE username = ? AND locked_until > ?");
    row.bind(1, username).bind(2, now());
    if (row.step()) refuseUserPool(u"NotAuthorizedException"_s, u"Password attempts exceeded"_s);
}

void UserPool::recordFailedSignIn(const QString &username) {
    SqliteDatabase &db = _cloud.store().database();
    SqliteTransaction transaction(db);
    // A lock-out that has run out starts the count again, and so do failures older than a
    // lock-out: their rows need not stay, or every name ever mistyped would keep one.
    db.prepare(
          "DELETE FROM pool_sign_in_failures WHERE (locked_until != 0 AND locked_until <= ?)"
          " OR (locked_until = 0 AND last_failed_at <= ?)")
        .bind(1, now())
        .bind(2, now() - kLockoutSeconds)
        .run();
    db.prepare(
          "INSERT INTO pool_sign_in_failures (username, failures, last_failed_at, locked_until)"
          " VALUES (?, 1, ?, 0)"
          " ON CONFLICT(username) DO UPDATE SET failures = failures + 1,"
          " last_failed_at = excluded.last_failed_at")
        .bind(1, username)
        .bind(2, now())
        .run();
    db.prepare(
          "UPDATE pool_sign_in_failures SET locked_until = ? WHERE username = ? AND failures >= ?")
        .bind(1, now() + kLockoutSeconds)
        .bind(2, username)
        .bind(3, kMaxFailedSignIns)
        .run();
    transaction.commit();
}

void UserPool::clearFailedSignIns(const QString &username) {
    _cloud.store()
        .database()
        .prepare("DELETE FROM pool_sign_in_failures WHERE username = ?")
        .bind(1, username)
        .run();
}

UserPool::Step UserPool::signUp(const QJsonObject &request) {
    checkClient(request);
    const QString username = normalisedUsername(request.value(u"Username").toString());
    const QString password = request.value(u"Password").toString();
    if (hasControlCharacterUserPool(username))
        refuseUserPool(
            u"InvalidParameterException"_s,
            u"1 validation error detected: Value at 'username' failed to satisfy constraint"_s);
    if (!looksLikeAddress(username))
        refuseUserPool(u"InvalidParameterException"_s, u"Username should be an email."_s);
    if (password.size() < kMinPasswordLength)
        refuseUserPool(u"InvalidPasswordException"_s,
                       u"Password did not conform with policy: Password not long enough"_s);
    if (userByUsername(username))
        refuseUserPool(u"UsernameExistsException"_s, u"User already exists"_s);

    PoolUser user;
    user.sub = QUuid::createUuid().toString(QUuid::WithoutBraces);
    user.username = username;
    user.email = username;
    user.provider = u"Email"_s;
    for (const QJsonValue &item : request.value(u"UserAttributes").toArray()) {
        const QString name = item[u"Name"].toString();
        if (name.isEmpty() || name == u"sub" || name == u"email_verified") continue;
        user.attributes.insert(name, item[u"Value"].toString());
    }
    user.attributes.insert(u"email"_s, username);
    const QByteArray salt = PasswordHasher::newSalt();
    Step step;
    step.work = [password, salt, iterations = _cloud.passwordIterations()] {
        return PasswordHasher::derive(password, salt, iterations);
    };
    step.finish = [this, user, salt, iterations = _cloud.passwordIterations()](
                      const QByteArray &derived) -> QJsonObject {
        // Someone else may have taken the name while the password was hashed.
        if (userByUsername(user.username))
            refuseUserPool(u"UsernameExistsException"_s, u"User already exists"_s);
        insertUser(user, PasswordHash{salt, derived, iterations});
        sendCode(user, u"signUp"_s, kSignUpCodeSeconds);
        return {{u"UserConfirmed"_s, false},
                {u"UserSub"_s, user.sub},
                {u"CodeDeliveryDetails"_s, deliveryDetails(user.email)}};
    };
    return step;
}

void UserPool::insertUser(const PoolUser &user, const PasswordHash &hash) {
    _cloud.store()
        .database()
        .prepare(
            "INSERT INTO pool_users (sub, username, email, provider, confirmed, attributes,"
            " groups_json, password_salt, password_hash, password_iterations, created_at)"
            " VALUES (?, ?, ?, ?, 0, ?, '[]', ?, ?, ?, ?)")
        .bind(1, user.sub)
        .bind(2, user.username)
        .bind(3, user.email)
        .bind(4, user.provider)
        .bind(5, QString::fromUtf8(QJsonDocument(user.attributes).toJson(QJsonDocument::Compact)))
        .bind(6, hash.salt)
        .bind(7, hash.hash)
        .bind(8, hash.iterations)
        .bind(9, now())
        .run();
}

QJsonObject UserPool::confirmSignUp(const QJsonObject &request) {
    checkClient(request);
    auto user = userByUsername(request.value(u"Username").toString());
    if (!user)
        refuseUserPool(u"UserNotFoundException"_s, u"Username/client id combination not found."_s);
    if (user->confirmed)
        refuseUserPool(u"NotAuthorizedException"_s,
                       u"User cannot be confirmed. Current status is CONFIRMED"_s);
    consumeCode(*user, u"signUp"_s, request.value(u"ConfirmationCode").toString());
    user->confirmed = true;
    user->attributes.insert(u"email_verified"_s, u"true"_s);
    saveAttributes(*user);
    return {};
}

QJsonObject UserPool::resendConfirmationCode(const QJsonObject &request) {
    checkClient(request);
    const auto user = userByUsername(request.value(u"Username").toString());
    if (!user)
        refuseUserPool(u"UserNotFoundException"_s, u"Username/client id combination not found."_s);
    if (user->confirmed)
        refuseUserPool(u"InvalidParameterException"_s, u"User is already confirmed."_s);
    sendCode(*user, u"signUp"_s, kSignUpCodeSeconds);
    return {{u"CodeDeliveryDetails"_s, deliveryDetails(user->email)}};
}

UserPool::Step UserPool::initiateAuth(const QJsonObject &request) {
    checkClient(request);
    const QString flow = request.value(u"AuthFlow").toString();
    const QJsonObject parameters = request.value(u"AuthParameters").toObject();
    if (flow == u"USER_PASSWORD_AUTH") {
        const QString username = normalisedUsername(parameters.value(u"USERNAME").toString());
        const QString password = parameters.value(u"PASSWORD").toString();
        checkNotLocked(username);
        const auto user = userByUsername(username);
        const auto stored = user ? passwordOf(user->sub) : std::nullopt;
        // Counted as failed until it proves right, so that guesses sent side by side while
        // their hashes run cannot pass the limit.
        recordFailedSignIn(username);
        Step step;
        // An unknown address and a wrong password get the same answer, after the same work.
        step.work = [password, stored, iterations = _cloud.passwordIterations()] {
            const bool matches =
                stored ? PasswordHasher::verify(password, *stored)
                       : (PasswordHasher::spendVerificationTime(password, iterations), false);
            return matches ? QByteArrayLiteral("1") : QByteArray();
        };
        step.finish = [this, username, sub = user ? user->sub : QString()](
                          const QByteArray &matched) -> QJsonObject {
            if (matched.isEmpty())
                refuseUserPool(u"NotAuthorizedException"_s, u"Incorrect username or password."_s);
            clearFailedSignIns(username);
            const auto current = userBySub(sub);
            if (!current)
                refuseUserPool(u"NotAuthorizedException"_s, u"Incorrect username or password."_s);
            if (!current->confirmed)
                refuseUserPool(u"UserNotConfirmedException"_s, u"User is not confirmed."_s);
            return {{u"AuthenticationResult"_s, issueTokens(*current, true)},
                    {u"ChallengeParameters"_s, QJsonObject{}}};
        };
        return step;
    }
    if (flow == u"REFRESH_TOKEN_AUTH" || flow == u"REFRESH_TOKEN") {
        auto row = _cloud.store().database().prepare(
            "SELECT sub FROM pool_refresh_tokens WHERE token_hash = ? AND expires_at > ?");
        row.bind(1, sha256Hex(parameters.value(u"REFRESH_TOKEN").toString())).bind(2, now());
        if (!row.step()) refuseUserPool(u"NotAuthorizedException"_s, u"Invalid Refresh Token"_s);
        const auto user = userBySub(row.text(0));
        if (!user) refuseUserPool(u"NotAuthorizedException"_s, u"Invalid Refresh Token"_s);
        return Step{.answer = {{u"AuthenticationResult"_s, issueTokens(*user, false)},
                               {u"ChallengeParameters"_s, QJsonObject{}}}};
    }
    refuseUserPool(u"InvalidParameterException"_s, u"Unsupported AuthFlow"_s);
}

QJsonObject UserPool::respondToAuthChallenge(const QJsonObject &request) {
    checkClient(request);
    // This pool never asks for a further step, so no session can be answered.
    refuseUserPool(u"NotAuthorizedException"_s, u"Invalid session for the user."_s);
}

QJsonObject UserPool::forgotPassword(const QJsonObject &request) {
    checkClient(request);
    const auto user = userByUsername(request.value(u"Username").toString());
    if (!user)
        refuseUserPool(u"UserNotFoundException"_s, u"Username/client id combination not found."_s);
    if (!user->confirmed || !passwordOf(user->sub))
        refuseUserPool(
            u"InvalidParameterException"_s,
            u"Cannot reset password for the user as there is no registered/verified email"_s);
    sendCode(*user, u"resetPassword"_s, kResetCodeSeconds);
    return {{u"CodeDeliveryDetails"_s, deliveryDetails(user->email)}};
}

UserPool::Step UserPool::confirmForgotPassword(const QJsonObject &request) {
    checkClient(request);
    const auto user = userByUsername(request.value(u"Username").toString());
    if (!user)
        refuseUserPool(u"UserNotFoundException"_s, u"Username/client id combination not found."_s);
    const QString password = request.value(u"Password").toString();
    if (password.size() < kMinPasswordLength)
        refuseUserPool(u"InvalidPasswordException"_s,
                       u"Password did not conform with policy: Password not long enough"_s);
    consumeCode(*user, u"resetPassword"_s, request.value(u"ConfirmationCode").toString());
    const QByteArray salt = PasswordHasher::newSalt();
    Step step;
    step.work = [password, salt, iterations = _cloud.passwordIterations()] {
        return PasswordHasher::derive(password, salt, iterations);
    };
    step.finish = [this, sub = user->sub, username = user->username, salt,
                   iterations =
                       _cloud.passwordIterations()](const QByteArray &derived) -> QJsonObject {
        setPassword(sub, PasswordHash{salt, derived, iterations});
        // A new password ends every session that the old one opened.
        revokeRefreshTokens(sub);
        clearFailedSignIns(username);
        return {};
    };
    return step;
}

QJsonObject UserPool::getUser(const QJsonObject &request) {
    const PoolUser user = userOfAccessToken(request);
    return {{u"Username"_s, user.username}, {u"UserAttributes"_s, attributeList(user)}};
}

QJsonObject UserPool::updateUserAttributes(const QJsonObject &request) {
    PoolUser user = userOfAccessToken(request);
    for (const QJsonValue &item : request.value(u"UserAttributes").toArray()) {
        const QString name = item[u"Name"].toString();
        if (name.isEmpty() || name == u"sub" || name == u"email" || name == u"email_verified")
            refuseUserPool(u"InvalidParameterException"_s,
                           u"Attribute cannot be updated: "_s + name);
        user.attributes.insert(name, item[u"Value"].toString());
    }
    saveAttributes(user);
    return {{u"CodeDeliveryDetailsList"_s, QJsonArray{}}};
}

QJsonObject UserPool::globalSignOut(const QJsonObject &request) {
    const PoolUser user = userOfAccessToken(request);
    revokeRefreshTokens(user.sub);
    _cloud.store()
        .database()
        .prepare("UPDATE pool_users SET token_generation = token_generation + 1 WHERE sub = ?")
        .bind(1, user.sub)
        .run();
    return {};
}

QJsonObject UserPool::deleteUserRequest(const QJsonObject &request) {
    const PoolUser user = userOfAccessToken(request);
    deleteUser(user.sub);
    return {};
}

bool UserPool::deleteUser(const QString &sub) {
    SqliteDatabase &db = _cloud.store().database();
    SqliteTransaction transaction(db);
    db.prepare("DELETE FROM pool_codes WHERE sub = ?").bind(1, sub).run();
    db.prepare("DELETE FROM pool_refresh_tokens WHERE sub = ?").bind(1, sub).run();
    db.prepare("DELETE FROM pool_users WHERE sub = ?").bind(1, sub).run();
    const bool deleted = db.changes() > 0;
    transaction.commit();
    return deleted;
}

QList<OutboxMessage> UserPool::outboxFor(const QString &address) const {
    QList<OutboxMessage> messages;
    for (const OutboxMessage &message : _outbox)
        if (message.address == normalisedUsername(address)) messages.append(message);
    return messages;
}

bool UserPool::setGroups(const QString &username, const QStringList &groups) {
    auto user = userByUsername(username);
    if (!user) return false;
    user->groups = groups;
    saveAttributes(*user);
    return true;
}

RouteOutcome UserPool::handleProtocol(const HttpCall &call) {
    const auto answer = [](int status, const QJsonObject &body) {
        HttpAnswer http = HttpAnswer::json(body, status);
        http.contentType = "application/x-amz-json-1.1"_ba;
        if (status != 200)
            http.headers.append(
                {"x-amzn-ErrorType"_ba, body.value(u"__type").toString().toLatin1()});
        return RouteOutcome::answerWith(http);
    };
    const auto error = [&](const QString &type, const QString &message, int status = 400) {
        return answer(status, {{u"__type"_s, type}, {u"message"_s, message}});
    };
    if (!call.isPost()) return error(u"InvalidRequestException"_s, u"POST only"_s, 405);
    const QString target = QString::fromLatin1(call.header("x-amz-target"));
    if (!target.startsWith(kTargetPrefix))
        return error(u"UnknownOperationException"_s, u"Unknown target"_s);
    QJsonObject request;
    try {
        request = JsonRead::parseObject(call.body);
    } catch (const FormatException &) {
        return error(u"SerializationException"_s, u"The request body is not a JSON object"_s);
    }
    const QString action = target.mid(kTargetPrefix.size());
    using Plain = QJsonObject (UserPool::*)(const QJsonObject &);
    using Slow = Step (UserPool::*)(const QJsonObject &);
    static const QHash<QString, std::variant<Plain, Slow>> kActions = {
        {u"SignUp"_s, &UserPool::signUp},
        {u"ConfirmSignUp"_s, &UserPool::confirmSignUp},
        {u"ResendConfirmationCode"_s, &UserPool::resendConfirmationCode},
        {u"InitiateAuth"_s, &UserPool::initiateAuth},
        {u"RespondToAuthChallenge"_s, &UserPool::respondToAuthChallenge},
        {u"ForgotPassword"_s, &UserPool::forgotPassword},
        {u"ConfirmForgotPassword"_s, &UserPool::confirmForgotPassword},
        {u"GetUser"_s, &UserPool::getUser},
        {u"UpdateUserAttributes"_s, &UserPool::updateUserAttributes},
        {u"GlobalSignOut"_s, &UserPool::globalSignOut},
        {u"DeleteUser"_s, &UserPool::deleteUserRequest},
    };
    const auto found = kActions.constFind(action);
    if (found == kActions.cend())
        return error(u"UnknownOperationException"_s, u"Unknown operation "_s + action);
    Step step;
    try {
        if (const auto *plain = std::get_if<Plain>(&*found))
            return answer(200, (this->*(*plain))(request));
        step = (this->*std::get<Slow>(*found))(request);
    } catch (const PoolError &refusal) {
        return error(refusal.type, refusal.message);
    }
    if (!step.work) return answer(200, step.answer);
    return RouteOutcome::async([this, step, answer, error](const AnswerSink &sink) {
        _cloud.passwordWorkers().run(
            step.work, [step, answer, error, sink](const QByteArray &result) {
                try {
                    sink(answer(200, step.finish(result)));
                } catch (const PoolError &refusal) {
                    sink(error(refusal.type, refusal.message, 400));
                } catch (const std::exception &failure) {
                    logLine(u"user pool answer failed: "_s + describeException(failure));
                    sink(error(u"InternalErrorException"_s, u"Internal failure"_s, 500));
                }
            });
    });
}

RouteOutcome UserPool::handleAuthorize(const HttpCall &call) {
    const bool submitted = call.isPost();
    const QUrlQuery query = submitted ? formOf(call.body) : QUrlQuery(call.query);
    const QString clientId = valueOf(query, u"client_id"_s);
    const QString redirectUri = valueOf(query, u"redirect_uri"_s);
    const QString provider = valueOf(query, u"identity_provider"_s);
    const QString state = valueOf(query, u"state"_s);
    const QString challenge = valueOf(query, u"code_challenge"_s);
    QString problem;
    if (clientId != _cloud.userPoolClientId())
        problem = u"unknown client"_s;
    else if (valueOf(query, u"response_type"_s) != u"code")
        problem = u"unsupported response type"_s;
    else if (!isLoopbackRedirect(redirectUri))
        problem = u"redirect address not allowed"_s;
    else if (provider != u"Google" && provider != u"SignInWithApple")
        problem = u"unknown provider"_s;
    else if (state.isEmpty())
        problem = u"state is required"_s;
    else if (challenge.isEmpty() || valueOf(query, u"code_challenge_method"_s) != u"S256")
        problem = u"a S256 code challenge is required"_s;
    // Never redirect anywhere before the request checks out.
    if (!problem.isEmpty())
        return RouteOutcome::answerWith(
            html(400, u"<p>Invalid sign-in request: "_s + htmlEscaped(problem) + u"</p>"_s));

    QUrl back(redirectUri);
    QUrlQuery answer(back);
    const QString providerName = provider == u"Google" ? u"Google"_s : u"Apple"_s;
    if (!submitted) {
        QString hidden;
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
            hidden += u"<input type=hidden name=\""_s + htmlEscaped(key) + u"\" value=\""_s +
                      htmlEscaped(value) + u"\">"_s;
        return RouteOutcome::answerWith(html(
            200, u"<h1>Sign in with "_s + providerName + u" (local stand-in)</h1>"_s +
                     u"<form method=post action=\"/oauth2/authorize\">"_s + hidden +
                     u"<label>E-mail <input name=email type=email required></label>"_s +
                     u"<button name=action value=allow>Continue</button>"_s +
                     u"<button name=action value=cancel formnovalidate>Cancel</button></form>"_s));
    }
    if (valueOf(query, u"action"_s) == u"cancel") {
        answer.addQueryItem(u"error"_s, u"access_denied"_s);
        answer.addQueryItem(u"state"_s, QString::fromLatin1(QUrl::toPercentEncoding(state)));
        back.setQuery(answer);
        return RouteOutcome::answerWith(redirectTo(back));
    }
    const QString email = normalisedUsername(valueOf(query, u"email"_s));
    if (!looksLikeAddress(email))
        return RouteOutcome::answerWith(html(400, u"<p>Please enter an e-mail address.</p>"_s));

    const QString prefix = provider == u"Google" ? u"google_"_s : u"signinwithapple_"_s;
    const QString username = prefix + sha256Hex(provider + u':' + email).left(32);
    std::optional<PoolUser> user = userByUsername(username);
    if (!user) {
        PoolUser created;
        created.sub = QUuid::createUuid().toString(QUuid::WithoutBraces);
        created.username = username;
        created.email = email;
        created.provider = providerName;
        created.confirmed = true;
        created.attributes = {{u"email"_s, email}, {u"email_verified"_s, u"true"_s}};
        _cloud.store()
            .database()
            .prepare(
                "INSERT INTO pool_users (sub, username, email, provider, confirmed,"
                " attributes, groups_json, created_at) VALUES (?, ?, ?, ?, 1, ?, '[]', ?)")
            .bind(1, created.sub)
            .bind(2, created.username)
            .bind(3, created.email)
            .bind(4, created.provider)
            .bind(5, QString::fromUtf8(
                         QJsonDocument(created.attributes).toJson(QJsonDocument::Compact)))
            .bind(6, now())
            .run();
        user = created;
    }
    const QString code = randomHex(32);
    _authorizationCodes.insert(code, AuthorizationCode{user->sub, redirectUri, challenge,
                                                       now() + kAuthorizationCodeSeconds});
    answer.addQueryItem(u"code"_s, code);
    answer.addQueryItem(u"state"_s, QString::fromLatin1(QUrl::toPercentEncoding(state)));
    back.setQuery(answer);
    return RouteOutcome::answerWith(redirectTo(back));
}

RouteOutcome UserPool::handleToken(const HttpCall &call) {
    const auto failure = [](const QString &error) {
        return RouteOutcome::answerWith(HttpAnswer::json({{u"error"_s, error}}, 400));
    };
    if (!call.isPost()) return failure(u"invalid_request"_s);
    const QUrlQuery form = formOf(call.body);
    if (valueOf(form, u"grant_type"_s) != u"authorization_code")
        return failure(u"unsupported_grant_type"_s);
    if (valueOf(form, u"client_id"_s) != _cloud.userPoolClientId())
        return failure(u"invalid_client"_s);
    // One use only, whatever the outcome.
    const std::optional<AuthorizationCode> grant =
        _authorizationCodes.contains(valueOf(form, u"code"_s))
            ? std::optional(_authorizationCodes.take(valueOf(form, u"code"_s)))
            : std::nullopt;
    if (!grant || grant->expiresAt <= now() ||
        grant->redirectUri != valueOf(form, u"redirect_uri"_s) ||
        !constantTimeEquals(OAuthPkce::challengeFor(valueOf(form, u"code_verifier"_s)).toLatin1(),
                            grant->challenge.toLatin1()))
        return failure(u"invalid_grant"_s);
    const auto user = userBySub(grant->sub);
    if (!user) return failure(u"invalid_grant"_s);
    const QJsonObject tokens = issueTokens(*user, true);
    return RouteOutcome::answerWith(
        HttpAnswer::json({{u"id_token"_s, tokens.value(u"IdToken")},
                          {u"access_token"_s, tokens.value(u"AccessToken")},
                          {u"refresh_token"_s, tokens.value(u"RefreshToken")},
                          {u"expires_in"_s, kTokenSeconds},
                          {u"token_type"_s, u"Bearer"_s}}));
}

std::shared_ptr<UserPool> installUserPool(LocalCloud &cloud) {
    auto pool = std::make_shared<UserPool>(cloud);
    pool->install();
    const RouteHandler protocol = [pool](const HttpCall &call) {
        return pool->handleProtocol(call);
    };
    cloud.addRoute(UserPool::kProtocolPath.toString(), protocol);
    cloud.addRoute(UserPool::kProtocolPath + u'/', protocol);
    cloud.addRoute(UserPool::kAuthorizePath.toString(),
                   [pool](const HttpCall &call) { return pool->handleAuthorize(call); });
    cloud.addRoute(UserPool::kTokenPath.toString(),
                   [pool](const HttpCall &call) { return pool->handleToken(call); });
    cloud.dispatcher().setTokenCheck(
        [pool](const VerifiedToken &token) { return pool->honours(token); });
    cloud.registerTestHook(u"outbox"_s, [pool](const QJsonObject &body) {
        QJsonArray messages;
        for (const OutboxMessage &message : pool->outboxFor(body.value(u"email").toString()))
            messages.append(
                QJsonObject{{u"purpose"_s, message.purpose}, {u"code"_s, message.code}});
        return QJsonObject{{u"messages"_s, messages}};
    });
    cloud.registerTestHook(u"userGroups"_s, [pool](const QJsonObject &body) {
        QStringList groups;
        for (const QJsonValue &group : body.value(u"groups").toArray())
            groups.append(group.toString());
        return QJsonObject{
            {u"updated"_s, pool->setGroups(body.value(u"username").toString(), groups)}};
    });
    return pool;
}

}  // namespace localcloud
