/*
 * Starts tutor sessions with short-lived tokens and books what they use. A start request passes
 * through the caller check, the settings check and the quota charge before a token is issued. Its
 * settings are stored with it, so verify can later return owner and settings to code that holds
 * nothing but the token. Usage reports are kept as rows and also added to the same owner's meter.
 * One GuestSessions object serves both the start operation and the test hook that issues guest
 * sessions.
 */
#include "localcloud/operations/tutor_operations.h"

#include <QCryptographicHash>
#include <QJsonDocument>

#include "core/json_read.h"
#include "domain/tutor_records.h"
#include "localcloud/graphql_call.h"
#include "localcloud/guest_sessions.h"
#include "localcloud/local_cloud.h"
#include "localcloud/operations/quota_operations.h"
#include "localcloud/secrets.h"

namespace localcloud {
namespace {

// issue stores this value and verify looks it up, so both must use the same hash; a change here
// makes the tokens already issued unknown.
QString tokenHashTutorOperations(const QString &token) {
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A missing variable is undefined and not a boolean, so it is refused rather than read as false.
bool requiredBool(const QJsonObject &variables, QStringView key) {
    const QJsonValue value = variables.value(key);
    if (!value.isBool())
        throw OperationFailure::invalid(u"Variable \"" + key + u"\" must be a boolean");
    return value.toBool();
}

qint64 tokenCount(const QJsonObject &variables, QStringView key) {
    const QJsonValue value = variables.value(key);
    // 0 is accepted, since a session may use audio in one direction only; -1 is refused.
    if (!isJsonInteger(value) || value.toInteger() < 0)
        throw OperationFailure::invalid(u"Variable \"" + key +
                                        u"\" must be a whole number of 0 or more");
    return value.toInteger();
}

// The settings the live endpoint needs; credentials stay out.
QJsonObject sessionSettings(const QJsonObject &variables) {
    QJsonObject settings;
    const QString mode = nonEmptyTextVariable(variables, u"mode");
    if (mode != u"free" && mode != u"scenario")
        throw OperationFailure::invalid(u"Unknown tutor mode " + mode);
    settings.insert(QStringLiteral("mode"), mode);
    for (QStringView key : {u"intent", u"scenarioTopic", u"scenarioDescription"}) {
        const QString text = optionalTextVariable(variables, key);
        // Only a null text is left out; an empty text that is not null is stored as given.
        if (!text.isNull()) settings.insert(key.toString(), text);
    }
    const QJsonValue guided = variables.value(u"guidedLesson");
    // Unlike correctionMode, this one may be missing or null and then counts as false. Another
    // type, such as the text "true", is refused here, because toBool below would quietly turn it
    // into false.
    if (!guided.isNull() && !guided.isUndefined() && !guided.isBool())
        throw OperationFailure::invalid(
            QStringLiteral("Variable \"guidedLesson\" must be a boolean"));
    settings.insert(QStringLiteral("guidedLesson"), guided.toBool(false));
    settings.insert(QStringLiteral("correctionMode"), requiredBool(variables, u"correctionMode"));
    for (QStringView key : {u"targetLanguage", u"sourceLanguage", u"cefrLevel", u"voiceName"})
        settings.insert(key.toString(), nonEmptyTextVariable(variables, key));
    bool knownVoice = false;
    for (const Voice &voice : tutorVoices())
        knownVoice = knownVoice || voice.name == settings.value(u"voiceName").toString();
    // The name must match a tutor voice exactly, including case. The check reads the voice back
    // from settings, so it has to follow the loop that fills them.
    if (!knownVoice)
        throw OperationFailure::invalid(u"Unknown voice " +
                                        settings.value(u"voiceName").toString());
    const QString personalization = optionalTextVariable(variables, u"personalization");
    if (!personalization.isEmpty()) {
        try {
            // Stored as a nested object rather than as text, so a reader of the settings need not
            // parse it a second time. An empty text leaves the key out.
            settings.insert(QStringLiteral("personalization"),
                            JsonRead::parseObject(personalization.toUtf8()));
        } catch (const FormatException &) {
            throw OperationFailure::invalid(
                QStringLiteral("Variable \"personalization\" must be the JSON text of an object"));
        }
    }
    return settings;
}

}  // namespace

// expires_at holds microseconds since the epoch, the unit that issue writes and verify compares.
// The usage timestamp stays text, just as the client sent it.
TutorSessionTokens::TutorSessionTokens(LocalCloud &cloud) : _cloud(cloud) {
    _cloud.store().ensureSchema(u"tutor_v1",
                                "CREATE TABLE tutor_tokens ("
                                " token_hash TEXT PRIMARY KEY NOT NULL,"
                                " owner TEXT NOT NULL,"
                                " expires_at INTEGER NOT NULL,"
                                " settings TEXT NOT NULL);"
                                "CREATE TABLE tutor_usage ("
                                " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                                " owner TEXT NOT NULL,"
                                " model_id TEXT NOT NULL,"
                                " audio_input_tokens INTEGER NOT NULL,"
                                " audio_output_tokens INTEGER NOT NULL,"
                                " timestamp TEXT NOT NULL);");
}

std::pair<QString, DateTime> TutorSessionTokens::issue(const QString &owner,
                                                       const QJsonObject &settings) {
    // Named as the live service names its ephemeral tokens: its public client picks the
    // constrained socket and the access_token parameter by this prefix.
    const QString token = u"auth_tokens/" + randomHex(32);
    // The clock is read once, so the expiry and the clean-up below use the same moment.
    const DateTime now = _cloud.clock().now().toUtc();
    const DateTime expiresAt = now.addSeconds(kLifetime.count());
    SqliteDatabase &db = _cloud.store().database();
    // Each new token also clears out the expired ones, so dead rows do not pile up. The comparison
    // agrees with verify: a token that expires exactly now is dead in both.
    db.prepare("DELETE FROM tutor_tokens WHERE expires_at <= ?")
        .bind(1, now.microsecondsSinceEpoch())
        .run();
    // Only the hash reaches the database. The plain token exists just in the returned pair, so it
    // cannot be read back later and a client that loses it needs a new one.
    db.prepare(
          "INSERT INTO tutor_tokens (token_hash, owner, expires_at, settings)"
          " VALUES (?, ?, ?, ?)")
        .bind(1, tokenHashTutorOperations(token))
        .bind(2, owner)
        .bind(3, expiresAt.microsecondsSinceEpoch())
        .bind(4, QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact)))
        .run();
    return {token, expiresAt};
}

std::optional<TutorTokenGrant> TutorSessionTokens::verify(const QString &token) const {
    if (token.isEmpty()) return std::nullopt;
    SqliteStatement query = _cloud.store().database().prepare(
        "SELECT owner, expires_at, settings FROM tutor_tokens WHERE token_hash = ?");
    query.bind(1, tokenHashTutorOperations(token));
    // The step must come first, because a column can be read only once a row is there. Parameters
    // are bound from 1 but columns are read from 0, so integer(1) is expires_at. An unknown and an
    // expired token give the same empty result.
    if (!query.step() || query.integer(1) <= _cloud.clock().now().microsecondsSinceEpoch())
        return std::nullopt;
    return TutorTokenGrant{query.text(0),
                           DateTime::fromMicrosecondsSinceEpoch(query.integer(1), true),
                           JsonRead::parseObject(query.text(2).toUtf8())};
}

void registerTutorOperations(LocalCloud &cloud) {
    auto guests = std::make_shared<GuestSessions>(cloud);
    auto tokens = std::make_shared<TutorSessionTokens>(cloud);
    auto meter = std::make_shared<QuotaMeter>(cloud);

    cloud.dispatcher().registerOperation(
        QStringLiteral("StartTutorSession"),
        OperationPolicy{.allowUserPool = true, .allowApiKey = true},
        [guests, tokens, meter](const GraphQLCall &call) {
            QString owner;
            if (call.authMode == CallAuthMode::ApiKey) {
                const QString guestId = optionalTextVariable(call.variables, u"guestId");
                // The check has to pass before the guest id is used as an owner, as the quota and
                // the token are both booked under it.
                if (!guests->check(guestId, optionalTextVariable(call.variables, u"guestToken"))) {
                    throw OperationFailure(QStringLiteral("Guest session is invalid or expired"),
                                           kUnauthorizedErrorType.toString());
                }
                // The prefix keeps guests apart from signed-in users in the quota and token
                // tables: guest id "42" becomes "guest:42", while a user is stored by the bare
                // sub.
                owner = u"guest:" + guestId;
            } else {
                // Read without a test, so a call that is not in ApiKey mode must arrive with an
                // identity.
                owner = call.identity->sub;
            }
            const QJsonObject settings = sessionSettings(call.variables);
            // A missing intent reads as an empty text and passes.
            if (settings.value(u"intent").toString() == u"welcome" &&
                call.authMode != CallAuthMode::ApiKey)
                throw OperationFailure::invalid(
                    QStringLiteral("The welcome conversation is for guests"));
            // The order matters: invalid settings are refused before they cost anything, and a
            // refused charge leaves no token behind.
            meter->spend(owner, kTutorSessionStartUsd, u"tutor");
            const auto [token, expiresAt] = tokens->issue(owner, settings);
            // Both expiry fields carry the same moment, so a client may read either one.
            const QJsonObject answer{
                {QStringLiteral("geminiClientToken"), token},
                {QStringLiteral("geminiClientTokenExpiresAt"), expiresAt.toIso8601()},
                {QStringLiteral("expiresAt"), expiresAt.toIso8601()},
            };
            return OperationResult::ok(
                QStringLiteral("startTutorSession"),
                QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
        });

    cloud.dispatcher().registerOperation(
        QStringLiteral("LogTutorUsage"), OperationPolicy{},
        [&cloud, meter](const GraphQLCall &call) {
            const QString &owner = call.identity->sub;
            const QString modelId = nonEmptyTextVariable(call.variables, u"modelId");
            const qint64 input = tokenCount(call.variables, u"audioInputTokens");
            const qint64 output = tokenCount(call.variables, u"audioOutputTokens");
            const QString timestamp = nonEmptyTextVariable(call.variables, u"timestamp");
            // Parsing only tests the value; the row keeps the text as sent, with its own offset
            // and precision.
            if (!DateTime::parse(timestamp))
                throw OperationFailure::invalid(
                    QStringLiteral("Variable \"timestamp\" must be a date-time"));
            // The row is written before the meter is updated, so a failed insert adds no cost. The
            // owner comes from the identity and not from the variables, so a caller can log usage
            // only for itself.
            cloud.store()
                .database()
                .prepare(
                    "INSERT INTO tutor_usage (owner, model_id, audio_input_tokens,"
                    " audio_output_tokens, timestamp) VALUES (?, ?, ?, ?, ?)")
                .bind(1, owner)
                .bind(2, modelId)
                .bind(3, static_cast<std::int64_t>(input))
                .bind(4, static_cast<std::int64_t>(output))
                .bind(5, timestamp)
                .run();
            // Input and output tokens have separate rates, and the two products are added; a
            // report of 0 and 0 adds a cost of 0.
            meter->record(owner,
                          static_cast<double>(input) * kTutorInputTokenUsd +
                              static_cast<double>(output) * kTutorOutputTokenUsd,
                          u"tutor");
            return OperationResult::ok(QStringLiteral("logTutorUsage"), true);
        });

    cloud.registerTestHook(QStringLiteral("guestSession"), [guests](const QJsonObject &body) {
        const qint64 lifetime =
            JsonRead::integer(body, u"expiresInSeconds", GuestSessions::kDefaultLifetime.count());
        // Issued by the same object that StartTutorSession checks against, so the returned id and
        // token can be used there directly. The lifetime is given in seconds.
        const GuestSession session = guests->issue(std::chrono::seconds(lifetime));
        // expiresAt is answered in whole seconds, and the division drops the fraction: 1,999,999
        // microseconds give 1.
        return QJsonObject{
            {QStringLiteral("guestId"), session.guestId},
            {QStringLiteral("guestToken"), session.token},
            {QStringLiteral("expiresAt"),
             static_cast<qint64>(session.expiresAt.microsecondsSinceEpoch() / 1'000'000)},
        };
    });
}

}  // namespace localcloud
