/*
 * Sends speech requests to the backend over GraphQL and turns the answers into the repository's
 * result types. Generation and the cache lookup catch whatever goes wrong while reading an answer
 * and store it in the result beside the answer's own errors, so the caller gets both. The query
 * calls themselves are awaited outside those catches, so what they throw goes straight to the
 * caller. Prewarming reads nothing but the errors.
 */
#include "data/speech/amplify_speech_repository.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "core/exceptions.h"
#include "core/json_read.h"
#include "core/ordered_json.h"
#include "data/graphql/graphql_client.h"

using namespace Qt::StringLiterals;

namespace {

// Names a JSON value's type for the error messages below. Undefined shares a name with null, so an
// absent value reads the same as a null one.
QString typeNameAmplifySpeechRepository(const QJsonValue &value) {
    switch (value.type()) {
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            return u"Null"_s;
        case QJsonValue::Bool:
            return u"bool"_s;
        case QJsonValue::Double:
            return isJsonInteger(value) ? u"int"_s : u"double"_s;
        case QJsonValue::String:
            return u"String"_s;
        case QJsonValue::Array:
            return u"List"_s;
        case QJsonValue::Object:
            return u"Map"_s;
    }
    // The cases above cover the whole enum, so this only gives a value outside it a name and the
    // function a return on every path.
    return u"Object"_s;
}

QString compactText(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A member that is an object or the JSON text of one; nothing when absent or null.
std::optional<QJsonObject> objectOrObjectText(const QJsonObject &holder, QStringView key) {
    const QJsonValue value = holder.value(key);
    if (value.isNull() || value.isUndefined()) return std::nullopt;
    if (value.isObject()) return value.toObject();
    // Text is parsed here, and what the parser throws passes through to the caller.
    if (value.isString()) return JsonRead::parseObject(value.toString().toUtf8());
    throw FormatException(u"Unexpected " + key + u" type: " +
                          typeNameAmplifySpeechRepository(value));
}

OrderedJson requestFields(const VoiceRequest &request) {
    OrderedJson fields = OrderedJson::object({
        {u"text"_s, request.text},
        {u"languageCode"_s, request.languageCode},
        {u"voiceName"_s, request.voiceName},
    });
    // Left out rather than sent as null, so that the variables match the legacy document, which
    // declares no $mode.
    if (request.mode) fields.insert(u"mode"_s, *request.mode);
    return fields;
}

// Backends from before the voice styles refuse the argument by name.
bool refusesMode(const GraphQLResponse &response) {
    return std::any_of(
        response.errors.cbegin(), response.errors.cend(), [](const GraphQLError &error) {
            // All three words must stand in the same message. An error about another argument or
            // another field is no refusal and is reported as an ordinary error.
            return error.message.contains(u"UnknownArgument") && error.message.contains(u"mode") &&
                   error.message.contains(u"generateSpeech");
        });
}

QJsonObject readSpeech(const GraphQLResponse &response) {
    if (!response.data)
        throw Exception(u"TTS generation returned null data. Errors: " +
                        errorsText(response.errors));
    const QJsonValue decoded = *response.data;
    if (!decoded.isObject())
        throw Exception(u"Unexpected response format: " + typeNameAmplifySpeechRepository(decoded) +
                        u". Data: " + response.dataText().value_or(QString()));
    const QJsonObject data = decoded.toObject();
    // Without a generateSpeech member the data object itself is taken as the speech, and must then
    // hold "audio" directly.
    QJsonObject taken = data;
    if (data.contains(u"generateSpeech")) {
        const QJsonValue value = data.value(u"generateSpeech");
        if (value.isNull())
            throw Exception(u"Backend returned null for generateSpeech. Errors: " +
                            errorsText(response.errors));
        // The speech may come as an object or as the JSON text of one; both end up as the same
        // object.
        if (value.isString())
            taken = JsonRead::parseObject(value.toString().toUtf8());
        else if (value.isObject())
            taken = value.toObject();
        else
            throw Exception(u"Unexpected generateSpeech type: " +
                            typeNameAmplifySpeechRepository(value));
    }
    // Only the member's presence is checked, not its type, so the caller must be ready for any
    // JSON value in it.
    if (!taken.contains(u"audio"))
        throw Exception(u"TTS response missing audio field. Response: " + compactText(taken));
    return taken;
}

GeneratedSpeech readGenerated(const GraphQLResponse &response) {
    GeneratedSpeech answer;
    // Recorded before reading, so the errors are kept even when the data turns out to be
    // unreadable. Errors alone do not stop the reading: data that came with them is still used.
    if (!response.errors.isEmpty()) answer.errors = errorsText(response.errors);
    try {
        answer.speech = readSpeech(response);
    } catch (...) {
        answer.unreadable = std::current_exception();
    }
    return answer;
}

// Fills the batch in one of three ways. Null data, a missing answer or missing results set
// nothingKept and return normally; a wrong type throws, which readBatch turns into `unreadable`;
// otherwise the entries and stats are filled.
void readEntries(const GraphQLResponse &response, CachedSpeechBatch &batch) {
    if (!response.data) {
        batch.nothingKept = u"null response"_s;
        return;
    }
    if (!response.data->isObject()) throw FormatException(u"Expected a map for the data"_s);
    const QJsonObject data = response.data->toObject();
    const std::optional<QJsonObject> answer = objectOrObjectText(data, u"prefetchTtsCacheOnly");
    if (!answer) {
        batch.nothingKept = u"no prefetchTtsCacheOnly in response"_s;
        return;
    }
    const QJsonValue results = answer->value(u"results");
    if (results.isNull() || results.isUndefined()) {
        batch.nothingKept = u"no results in response"_s;
        return;
    }
    if (!results.isArray()) throw FormatException(u"Prefetch results are not a list"_s);
    for (const QJsonValue &item : results.toArray()) {
        // An item that is not an object is not skipped: toObject gives an empty object for it, and
        // the fields are read from that.
        const QJsonObject result = item.toObject();
        batch.entries.append(CachedSpeechEntry{
            .text = JsonLoose::string(result, u"text"),
            .cached = JsonLoose::boolean(result, u"cached"),
            .audio = result.value(u"audio"),
            .mimeType = JsonLoose::string(result, u"mimeType", u"audio/wav"_s),
        });
    }
    batch.stats = JsonLoose::object(*answer, u"stats");
}

CachedSpeechBatch readBatch(const GraphQLResponse &response) {
    CachedSpeechBatch batch;
    if (!response.errors.isEmpty()) batch.errors = errorsText(response.errors);
    try {
        readEntries(response, batch);
    } catch (...) {
        // Entries read before the failure are dropped, so an unreadable batch does not carry half
        // a list.
        batch.entries.clear();
        batch.unreadable = std::current_exception();
    }
    return batch;
}

}  // namespace

QCoro::Task<GeneratedSpeech> AmplifySpeechRepository::generateSpeech(VoiceRequest request) {
    const bool withMode = request.mode.has_value();
    GraphQLRequest query(
        (withMode ? kGenerateWithModeDocument : kGenerateLegacyDocument).toString(),
        requestFields(request));
    const GraphQLResponse response = co_await _client.query(std::move(query));
    // Asked only when a mode was sent. The result then carries the flag alone, without errors or
    // speech, since a refusal calls for a second request without a mode and not for an error
    // report.
    if (withMode && refusesMode(response)) {
        GeneratedSpeech refused;
        refused.modeRefused = true;
        co_return refused;
    }
    co_return readGenerated(response);
}

QCoro::Task<CachedSpeechBatch> AmplifySpeechRepository::cachedSpeech(QList<VoiceRequest> requests) {
    // The requests travel as one JSON text in a single variable, because $words is of type
    // AWSJSON. prewarmWords, whose $words is a list of strings, passes the list itself.
    OrderedJson words = OrderedJson(OrderedJson::Array{});
    for (const VoiceRequest &request : std::as_const(requests))
        words.append(requestFields(request));
    GraphQLRequest query(kPrefetchDocument.toString(),
                         OrderedJson::object({{u"words"_s, words.toJsonString()}}));
    const GraphQLResponse response = co_await _client.query(std::move(query));
    co_return readBatch(response);
}

QCoro::Task<QString> AmplifySpeechRepository::prewarmWords(QStringList words,
                                                           QString targetLanguage,
                                                           QString voiceName) {
    OrderedJson list = OrderedJson(OrderedJson::Array{});
    for (const QString &word : std::as_const(words)) list.append(word);
    GraphQLRequest mutation(kPrewarmDocument.toString(), OrderedJson::object({
                                                             {u"words"_s, std::move(list)},
                                                             {u"targetLanguage"_s, targetLanguage},
                                                             {u"voiceName"_s, voiceName},
                                                         }));
    const GraphQLResponse response = co_await _client.mutate(std::move(mutation));
    // Errors in the answer are returned as text and not raised, so a caller that needs to know
    // must look at the result.
    co_return response.errors.isEmpty() ? QString() : errorsText(response.errors);
}
