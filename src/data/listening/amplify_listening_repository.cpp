/*
 * Loads listening sessions over GraphQL and section audio over HTTP, and turns the backend's loose
 * JSON into typed values. getSessionById asks the cache first and the backend second, and stores a
 * session only once it is finished, so one still being generated is fetched anew next time. The
 * field readers give a default for absent or null values and throw FormatException for a wrong
 * kind, which getSessionById turns into an empty result. fetchAudio exchanges a key for a download
 * address and retries around download. Both fetches take a Lifetime watch and check it after an
 * await before they use members again.
 */
#include "data/listening/amplify_listening_repository.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonArray>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <cmath>
#include <memory>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/json_read.h"
#include "core/lifetime.h"
#include "data/graphql/cloud_configuration.h"
#include "data/graphql/graphql_response_guard.h"
#include "data/network/network_reply.h"
#include "domain/listening_constants.h"

using namespace Qt::StringLiterals;

namespace {

// The id travels as a GraphQL variable and is never spliced into this text, so it needs no quoting
// or escaping.
const QString kFetchSessionDocument =
    u"query FetchListeningContentById($id: String!) { fetchListeningContentById(id: $id) }"_s;
const QString kAudioUrlDocument = u"query GetAudioUrl($key: String!) { getAudioUrl(key: $key) }"_s;

// Development log lines: composed and written only in debug builds.
#define LISTENING_DEBUG(message) VAMU_DEBUG(u"[ListeningRepo] " + (message))

// QJsonObject::value gives Undefined for a missing key and Null for an explicit null; the readers
// below treat the two alike.
bool isAbsentAmplifyListeningRepository(const QJsonValue &value) {
    return value.isNull() || value.isUndefined();
}

// Being noreturn, it lets callers go straight on to the conversion after the check. The message
// names the field and the expected kind, not the value received.
[[noreturn]] void wrongKind(QStringView key, QStringView expected) {
    throw FormatException(u"Expected " + expected + u" for \"" + key + u"\"");
}

// The backend sends loose values; absent and null take the fallback, any other kind fails.
std::optional<QString> optionalText(const QJsonObject &json, QStringView key) {
    const QJsonValue value = json.value(key);
    // An empty string is a present value and is returned as it is; only a missing or null field
    // gives nullopt.
    if (isAbsentAmplifyListeningRepository(value)) return std::nullopt;
    if (!value.isString()) wrongKind(key, u"text");
    return value.toString();
}

QString text(const QJsonObject &json, QStringView key, const QString &fallback) {
    return optionalText(json, key).value_or(fallback);
}

// Accepts a number without a fractional part, however it was written: 3 and 3.0 both give 3. For
// 3.5 the truncated 3 no longer equals the original value, so the call throws instead of rounding
// silently. A number for which truncatedJsonInteger gives nothing is rejected too.
std::optional<qint64> optionalWholeNumber(const QJsonObject &json, QStringView key) {
    const QJsonValue value = json.value(key);
    if (isAbsentAmplifyListeningRepository(value)) return std::nullopt;
    if (!value.isDouble()) wrongKind(key, u"whole number");
    const auto whole = truncatedJsonInteger(value);
    if (!whole || (!isJsonInteger(value) && static_cast<double>(*whole) != value.toDouble()))
        wrongKind(key, u"whole number");
    return whole;
}

// The fallback replaces absence, not zero: a stored 0 stays 0 even when the fallback is 60.
qint64 wholeNumber(const QJsonObject &json, QStringView key, qint64 fallback) {
    return optionalWholeNumber(json, key).value_or(fallback);
}

std::optional<bool> optionalBoolean(const QJsonObject &json, QStringView key) {
    const QJsonValue value = json.value(key);
    if (isAbsentAmplifyListeningRepository(value)) return std::nullopt;
    if (!value.isBool()) wrongKind(key, u"boolean");
    return value.toBool();
}

// A list that may arrive as JSON text: decoded once; text that does not decode counts as
// absent (logged under the given label). The result must be an array.
std::optional<QJsonArray> looseArray(const QJsonObject &json, QStringView key, QStringView label) {
    Q_UNUSED(label)  // read only by the debug log
    QJsonValue value = json.value(key);
    // Only one layer of text is removed here. If the decoded value is itself a string, it fails
    // the array check below and throws, unlike text that cannot be decoded at all, which counts as
    // absent.
    if (value.isString()) {
        try {
            value = JsonRead::parseValue(value.toString().toUtf8());
        } catch (const FormatException &error) {
            LISTENING_DEBUG(u"Error decoding " + label + u" JSON: " + error.toString());
            return std::nullopt;
        }
    }
    // Tested after decoding, so a null that was wrapped in text also counts as absent.
    if (isAbsentAmplifyListeningRepository(value)) return std::nullopt;
    if (!value.isArray()) wrongKind(key, u"list");
    return value.toArray();
}

// An element may be an object or the JSON text of one. Broken text is not forgiven here as it is
// in looseArray: the FormatException leaves this function, so one bad speaker or question fails
// its whole section.
QJsonObject itemObject(const QJsonValue &item, QStringView key) {
    if (item.isString()) {
        const QJsonValue decoded = JsonRead::parseValue(item.toString().toUtf8());
        if (!decoded.isObject()) wrongKind(key, u"list of objects");
        return decoded.toObject();
    }
    if (!item.isObject()) wrongKind(key, u"list of objects");
    return item.toObject();
}

QStringList optionsOf(const QJsonObject &json) {
    QJsonValue value = json.value(u"options");
    // There is no catch around this decoding, so options text that does not parse fails the
    // question instead of giving it an empty list.
    if (value.isString()) value = JsonRead::parseValue(value.toString().toUtf8());
    if (isAbsentAmplifyListeningRepository(value)) return {};
    if (!value.isArray()) wrongKind(u"options", u"list");
    QStringList options;
    for (const QJsonValue &option : value.toArray()) {
        if (!option.isString()) wrongKind(u"options", u"list of texts");
        options.append(option.toString());
    }
    return options;
}

// The values fill ListeningQuestion by position, so this order has to follow its declaration.
ListeningQuestion mapQuestion(const QJsonObject &json) {
    return {text(json, u"question", {}), optionsOf(json), wholeNumber(json, u"correctIndex", 0),
            text(json, u"explanation", {})};
}

Speaker mapSpeaker(const QJsonObject &json) {
    return {text(json, u"name", {}), text(json, u"gender", u"male"_s)};
}

// Every field has a default, so an empty object maps without throwing. mapSections relies on this
// to build a placeholder, whose status "pending" keeps isFullyReady false.
ListeningSection mapSection(const QJsonObject &json) {
    ListeningSection section;
    section.index = wholeNumber(json, u"index", 0);
    section.title = text(json, u"title", {});
    section.content = text(json, u"content", {});
    // Falls back to the content read just above, so content has to be assigned first.
    section.transcript = optionalText(json, u"transcript").value_or(section.content);
    section.audioKey = optionalText(json, u"audioKey");
    // Assigned only when the field held a list. An absent field leaves the member as constructed,
    // while an empty array stores an empty list.
    if (const auto speakers = looseArray(json, u"speakers", u"speakers")) {
        QList<Speaker> list;
        for (const QJsonValue &item : *speakers)
            list.append(mapSpeaker(itemObject(item, u"speakers")));
        section.speakers = list;
    }
    if (const auto questions = looseArray(json, u"questions", u"questions")) {
        for (const QJsonValue &item : *questions)
            section.questions.append(mapQuestion(itemObject(item, u"questions")));
    }
    section.wordCount = wholeNumber(json, u"wordCount", 0);
    section.sectionLevel = text(json, u"difficultyLevel", u"intro"_s);
    section.estimatedDurationSeconds = wholeNumber(json, u"estimatedDurationSeconds", 60);
    section.status = text(json, u"status", u"pending"_s);
    section.audioStatus = optionalText(json, u"audioStatus");
    section.audioRetryable = optionalBoolean(json, u"audioRetryable");
    section.audioErrorCode = optionalText(json, u"audioErrorCode");
    return section;
}

// "sections" may be an array, its JSON text, or the JSON text of that text.
QList<ListeningSection> mapSections(const QJsonObject &json) {
    QJsonValue value = json.value(u"sections");
    // For text inside text, the first pass yields a string and the second the array. A plain array
    // skips the loop, and a third layer of text would still be a string afterwards and throw at
    // the array check.
    for (int pass = 0; pass < 2 && value.isString(); ++pass) {
        try {
            value = JsonRead::parseValue(value.toString().toUtf8());
        } catch (const FormatException &error) {
            LISTENING_DEBUG(u"Error decoding sections JSON: " + error.toString());
            // Null ends the loop and leads to the empty list below, so undecodable text gives a
            // session without sections, not an error.
            value = QJsonValue::Null;
        }
    }
    if (isAbsentAmplifyListeningRepository(value)) return {};
    if (!value.isArray()) wrongKind(u"sections", u"list");
    QList<ListeningSection> sections;
    for (const QJsonValue &item : value.toArray()) {
        // A section sent as text that cannot be decoded or mapped is replaced by a default one,
        // which keeps the number and order of the others. A section sent as a plain object gets no
        // such leniency: its mapping errors reach the caller.
        if (item.isString()) {
            try {
                sections.append(mapSection(itemObject(item, u"sections")));
            } catch (const std::exception &error) {
                LISTENING_DEBUG(u"Error decoding section JSON: " + describeException(error));
                sections.append(mapSection(QJsonObject()));
            }
            continue;
        }
        if (!item.isObject()) wrongKind(u"sections", u"list of objects");
        sections.append(mapSection(item.toObject()));
    }
    return sections;
}

// Uses the name of the error code rather than the reply's own error string, which can contain the
// address; Download::failure must never hold it. An expired transfer timeout reaches us as
// OperationCanceledError, hence the separate wording.
QString networkFailure(const QNetworkReply &reply) {
    if (reply.error() == QNetworkReply::OperationCanceledError) return u"transfer timed out"_s;
    return QString::fromLatin1(
        QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply.error()));
}

// Recognises a short XML error sent in place of audio. A body of 100 bytes or more is taken as
// audio without a search. Latin-1 maps each byte to one character, so binary data converts without
// failing.
bool looksLikeXmlError(const QByteArray &body) {
    if (body.size() >= 100) return false;
    const QString latin1 = QString::fromLatin1(body);
    return latin1.contains(u"<?xml") || latin1.contains(u"<Error>");
}

}  // namespace

// The client, cache, sleeper and clock are held by reference and must outlive the repository. A
// null downloads pointer means that no scope tracks the transfers.
AmplifyListeningRepository::AmplifyListeningRepository(
    GraphQLClient &client, ListeningCacheService &cache, NetworkAccess network, Sleeper &sleeper,
    const Clock &clock, std::chrono::milliseconds audioTransferTimeout, RequestScope *downloads)
    : _client(client),
      _cache(cache),
      _network(std::move(network)),
      _sleeper(sleeper),
      _clock(clock),
      _audioTransferTimeout(audioTransferTimeout),
      _downloads(downloads) {}

ListeningSession AmplifyListeningRepository::mapToListeningSession(const QJsonObject &json,
                                                                   const Clock &clock) {
    // Read once, so a session with neither timestamp gets the same text for both.
    const QString now = clock.now().toUtcSecondsText();
    ListeningSession session;
    session.id = text(json, u"id", {});
    session.targetLanguage = text(json, u"targetLanguage", {});
    session.cefrLevel = u"B1"_s;
    // The first field that holds text wins. With cefrLevel null, baseDifficulty "A2" and
    // difficulty "C1", the level is A2; with none of them it stays B1.
    for (const QStringView key : {u"cefrLevel", u"baseDifficulty", u"difficulty"}) {
        if (auto level = optionalText(json, key)) {
            session.cefrLevel = *level;
            break;
        }
    }
    session.contentType = text(json, u"contentType", u"dialog"_s);
    session.topic = text(json, u"topic", {});
    session.title = text(json, u"title", u"Listening Exercise"_s);
    session.sections = mapSections(json);
    session.isComplete = optionalBoolean(json, u"isComplete").value_or(false);
    session.isWelcome = optionalBoolean(json, u"isWelcome").value_or(false);
    // Starts at zero whatever the backend sent; the JSON is not consulted for it.
    session.usageCount = 0;
    const auto status = optionalText(json, u"status");
    if (!status) throw FormatException(QStringLiteral("Expected text for \"status\""));
    session.status = *status;
    session.createdAt = text(json, u"createdAt", now);
    session.updatedAt = text(json, u"updatedAt", now);
    LISTENING_DEBUG(u"Mapping session " + session.id + u": Found " +
                    QString::number(session.sections.size()) + u" sections.");
    return session;
}

bool AmplifyListeningRepository::isFullyReady(const ListeningSession &session) {
    // Without this test the loop would find nothing unready in an empty list, and a session with
    // no sections would be cached as finished.
    if (session.sections.isEmpty()) return false;
    for (const ListeningSection &section : session.sections)
        if (section.status.toLower() != u"ready") return false;
    return true;
}

// An empty result stands for both "not found" and a failed request or mapping; the difference
// shows only in the debug log. The cache lookup sits outside the try block, so what it throws
// reaches the caller.
QCoro::Task<std::optional<ListeningSession>> AmplifyListeningRepository::getSessionById(
    QString id) {
    const Lifetime::Watch alive = _lifetime.watch();
    // A hit ends the call without asking the backend, so a session stored too early would never be
    // seen to progress. That is why the store further down is conditional.
    if (auto cached = co_await _cache.getSessionFromCache(id)) {
        LISTENING_DEBUG(u"Returning cached session " + id + u" with status=" + cached->status);
        co_return cached;
    }
    alive.check();
    try {
        GraphQLRequest request(kFetchSessionDocument, OrderedJson::object({{u"id"_s, id}}));
        const GraphQLResponse response = co_await _client.query(std::move(request));
        alive.check();
        QJsonValue value = GraphQLResponseGuard::rootFieldOrThrow(response, u"getSessionById"_s,
                                                                  u"fetchListeningContentById");
        if (isAbsentAmplifyListeningRepository(value)) co_return std::nullopt;
        // The root field may be the session object or its JSON text; one layer of text is removed.
        if (value.isString()) value = JsonRead::parseValue(value.toString().toUtf8());
        if (!value.isObject())
            throw FormatException(QStringLiteral("The session is not a JSON object"));
        const QJsonObject json = value.toObject();

        // Read from the raw JSON and upper-cased for the lookup. A status that is not text passes
        // as nullopt here and is rejected later by the mapping.
        const QJsonValue statusValue = json.value(u"status");
        const bool generating = ListeningConstants::isGeneratingStatus(
            statusValue.isString() ? std::optional(statusValue.toString().toUpper())
                                   : std::nullopt);

        // A session whose sections do not exist yet is returned uncached, so that the caller can
        // see its status. Without an id either, the answer counts as not found.
        if (isAbsentAmplifyListeningRepository(json.value(u"sections"))) {
            if (isAbsentAmplifyListeningRepository(json.value(u"id"))) co_return std::nullopt;
            LISTENING_DEBUG(u"getSessionById pending stub id=" + id);
            co_return mapToListeningSession(json, _clock);
        }
        ListeningSession session = mapToListeningSession(json, _clock);
        // Both tests are needed: the sections received so far may all be ready while the session's
        // own status says that generation goes on.
        if (!generating && isFullyReady(session)) co_await _cache.cacheSession(session);
        co_return session;
    } catch (const std::exception &error) {
        LISTENING_DEBUG(u"Error in getSessionById: " + describeException(error));
    }
    co_return std::nullopt;
}

// Each attempt asks for a fresh download address, so a refused one is not reused. A null address,
// a failed transfer, an XML error body and a status other than 200 each use up one attempt; when
// all are spent the result is empty.
QCoro::Task<std::optional<QByteArray>> AmplifyListeningRepository::fetchAudio(QString key) {
    const Lifetime::Watch alive = _lifetime.watch();
    for (int attempt = 1; attempt <= kMaxAudioAttempts; ++attempt) {
        // Repeated at the top of each round because the previous one may have slept, and the
        // repository may have been released meanwhile.
        alive.check();
        try {
            LISTENING_DEBUG(u"Downloading audio (attempt " + QString::number(attempt) + u")");
            GraphQLRequest request(kAudioUrlDocument, OrderedJson::object({{u"key"_s, key}}));
            const GraphQLResponse response = co_await _client.query(std::move(request));
            alive.check();
            const QJsonValue address =
                GraphQLResponseGuard::rootFieldOrThrow(response, u"fetchAudio"_s, u"getAudioUrl");
            if (isAbsentAmplifyListeningRepository(address)) continue;
            if (!address.isString())
                throw FormatException(QStringLiteral("The download address is not text"));
            const QUrl url(address.toString(), QUrl::StrictMode);
            // Checked before any transfer starts. The exception is caught by the handler at the
            // end of this loop, so a refused address costs one attempt and the next round asks for
            // another.
            if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http") ||
                !isTransportAllowed(url)) {
                throw Exception(QStringLiteral("Refusing an unusable download address"));
            }

            const Download answer = co_await download(url);
            alive.check();
            if (!answer.failure.isEmpty()) {
                LISTENING_DEBUG(u"Error in fetchAudio (attempt " + QString::number(attempt) +
                                u"): " + answer.failure);
                continue;
            }
            if (answer.status == 200) {
                // A 200 answer alone does not prove that the body is audio, so a short XML error
                // is retried rather than returned for playback.
                if (looksLikeXmlError(answer.body)) {
                    LISTENING_DEBUG(u"Downloaded content appears to be an XML Error: " +
                                    QString::fromLatin1(answer.body));
                    continue;
                }
                co_return answer.body;
            }
            LISTENING_DEBUG(u"Failed to download audio (attempt " + QString::number(attempt) +
                            u"): " + QString::number(answer.status));
            // The pause grows with the attempt: one second after the first, two after the second.
            // Other statuses are retried at once.
            if (answer.status == 403 || answer.status == 404)
                co_await _sleeper.sleep(std::chrono::seconds(attempt));
        } catch (const ReleasedError &) {
            // Has to stand before the general handler, which would log the release as an ordinary
            // failure and go on with the next attempt.
            throw;
        } catch (const std::exception &error) {
            LISTENING_DEBUG(u"Error in fetchAudio (attempt " + QString::number(attempt) + u"): " +
                            describeException(error));
        }
    }
    co_return std::nullopt;
}

// Reports what happened without judging the status: a 404 comes back with its body and an empty
// failure, and fetchAudio decides. Throws ReleasedError when the scope was closed during the
// transfer.
QCoro::Task<AmplifyListeningRepository::Download> AmplifyListeningRepository::download(QUrl url) {
    QNetworkRequest request(url);
    // This limits the time without any progress, not the whole transfer, so a slow but steady
    // download may take longer.
    request.setTransferTimeout(static_cast<int>(_audioTransferTimeout.count()));
    // A redirect could lead off this machine over plain HTTP; it counts as a failed attempt.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // The coroutine resumes inside the reply's own finished signal: delete it later.
    NetworkReplyPtr reply(_network->get(request));
    QNetworkReply *raw = reply.get();
    // Remembered separately because the QPointer is null both when no scope was given and when a
    // given scope has been destroyed; only the second means released.
    const bool scoped = _downloads != nullptr;
    const QPointer<RequestScope> scope(_downloads);
    if (scope) scope->track(raw);
    // Stops a body above 64 MiB, that is 67,108,864 bytes, while it is still arriving. The abort
    // finishes the reply, so the await below resumes. With the reply as context object, the
    // connection ends with it.
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw](qint64 received, qint64) {
        if (received > kMaxAudioBytes) raw->abort();
    });
    co_await reply.get();
    // Closed with its composition, which frees what waits for this download.
    if (RequestScope::closedOrGone(scoped, scope)) throw ReleasedError();
    Download answer;
    // Without an HTTP answer the attribute is invalid and converts to 0, which marks a failure
    // before any status line.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (answer.status == 0) {
        answer.failure = networkFailure(*reply);
        co_return answer;
    }
    // Headers may have arrived with status 200 before the transfer was cut off, so this test comes
    // before the body is read; otherwise partial audio would be returned. Only cancellation is
    // tested, because Qt also sets an error for statuses such as 404, which the caller needs to
    // see.
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        answer.failure = u"transfer timed out or aborted"_s;
        co_return answer;
    }
    answer.body = reply->readAll();
    co_return answer;
}

QCoro::Task<> AmplifyListeningRepository::clearCache() { return _cache.clearAllCache(); }

// The macro is this file's own; files merged after it in a unity batch must not see it.
#undef LISTENING_DEBUG
