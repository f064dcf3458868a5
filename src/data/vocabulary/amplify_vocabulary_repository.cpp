/*
 * Looks up, enriches, lists and records vocabulary over GraphQL and turns the answers into
 * VocabularyWord values. An operation that talks to the client builds its variables, awaits the
 * answer, unwraps it and hands the items to one of three mappers, for dictionary entries, queue
 * items or training words. Failures while waiting or reading are logged and become an empty
 * answer, so a caller cannot tell them from having no result. defineWord joins the dictionary
 * steps: look up, enrich when nothing is found, look up again.
 */
#include "data/vocabulary/amplify_vocabulary_repository.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <cmath>
#include <vector>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/json_read.h"
#include "data/graphql/graphql_client.h"
#include "data/graphql/graphql_response_guard.h"
#include "domain/record_text.h"
#include "domain/text/aws_json.h"

using namespace Qt::StringLiterals;

namespace {

// The definition, phonetics, grammar and examples are not fields of their own here; they travel
// inside richData, which mapToVocabularyWord decodes.
const QString kGetDictWordByLemma =
    u"query GetDictWordByLemma($lemma: String!, "
    "$targetLanguage: ModelStringKeyConditionInput, "
    "$filter: ModelGlobalDictionaryFilterInput) {\n"
    "  listGlobalDictionaryByLemmaAndTargetLanguage(lemma: $lemma, "
    "targetLanguage: $targetLanguage, filter: $filter, limit: 10) {\n"
    "    items { id lemma translation richData cefrLevel usageCount }\n"
    "  }\n"
    "}"_s;

// The result has no subfields to select, and enrichLemma uses the answer only to learn whether the
// request worked.
const QString kEnrichVocabulary =
    u"mutation EnrichVocabulary($lemmas: [String!]!, "
    "$targetLanguage: String!, $sourceLanguage: String!, "
    "$cefrLevel: String!) {\n"
    "  enrichVocabulary(lemmas: $lemmas, targetLanguage: $targetLanguage, "
    "sourceLanguage: $sourceLanguage, cefrLevel: $cefrLevel)\n"
    "}"_s;

const QString kListGlobalDictionaries =
    u"query ListGlobalDictionaries($limit: Int, $nextToken: String, "
    "$filter: ModelGlobalDictionaryFilterInput) {\n"
    "  listGlobalDictionaries(limit: $limit, nextToken: $nextToken, filter: $filter) {\n"
    "    items { id lemma translation richData cefrLevel usageCount }\n"
    "    nextToken\n"
    "  }\n"
    "}"_s;

// $words has the type AWSJSON, so the list must be sent as one JSON text and not as a GraphQL
// list.
const QString kEnrollLessonVocabulary =
    u"mutation EnrollLessonVocabulary($targetLanguage: String!, $sourceLanguage: String, "
    "$scenarioId: String, $words: AWSJSON!) {\n"
    "  enrollLessonVocabulary(targetLanguage: $targetLanguage, sourceLanguage: $sourceLanguage, "
    "scenarioId: $scenarioId, words: $words)\n"
    "}"_s;

// This root field and those of the learner queries below select no subfields: the whole result is
// one JSON value, which rootValue unwraps.
const QString kGetReviewQueue =
    u"query GetReviewQueue($targetLanguage: String!, $limit: Int, $hardOnly: Boolean) {\n"
    "  getReviewQueue(targetLanguage: $targetLanguage, limit: $limit, hardOnly: $hardOnly)\n"
    "}"_s;

const QString kGetUserVocabulary =
    u"query GetUserVocabulary($targetLanguage: String!, $sourceLanguage: String, $limit: Int, "
    "$nextToken: String, $search: String, $pos: String) {\n"
    "  getUserVocabulary(targetLanguage: $targetLanguage, sourceLanguage: $sourceLanguage, "
    "limit: $limit, nextToken: $nextToken, search: $search, pos: $pos)\n"
    "}"_s;

const QString kGetVocabularyForTraining =
    u"query GetVocabularyForTraining($targetLanguage: String!, $sourceLanguage: String, "
    "$limit: Int) {\n"
    "  getVocabularyForTraining(targetLanguage: $targetLanguage, sourceLanguage: $sourceLanguage, "
    "limit: $limit)\n"
    "}"_s;

const QString kRecordVocabularyReview =
    u"mutation RecordVocabularyReview($wordId: String!, $word: String, $translation: String, "
    "$targetLanguage: String!, $sourceLanguage: String, $cefrLevel: String, $quality: Int!, "
    "$learnedFrom: String, $scenarioId: String, $examples: AWSJSON) {\n"
    "  recordVocabularyReview(wordId: $wordId, word: $word, translation: $translation, "
    "targetLanguage: $targetLanguage, sourceLanguage: $sourceLanguage, cefrLevel: $cefrLevel, "
    "quality: $quality, learnedFrom: $learnedFrom, scenarioId: $scenarioId, "
    "examples: $examples)\n"
    "}"_s;

bool isAbsentAmplifyVocabularyRepository(const QJsonValue &value) {
    // QJsonObject::value() answers Undefined for a missing key, so this covers both a missing key
    // and an explicit null.
    return value.isNull() || value.isUndefined();
}

// The text form of a present value: a number as its decimal text, containers as JSON.
QString textForm(const QJsonValue &value) {
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Bool:
            return value.toBool() ? u"true"_s : u"false"_s;
        case QJsonValue::Double:
            // Whole numbers take their own path because QString::number(double) keeps six
            // significant digits: 1234567 would come out as "1.23457e+06". A fraction such as 2.5
            // gives "2.5".
            return isJsonInteger(value) ? QString::number(value.toInteger())
                                        : QString::number(value.toDouble());
        case QJsonValue::Array:
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        case QJsonValue::Object:
            return QString::fromUtf8(
                QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            break;
    }
    // Null and missing values give the word "null" here, so a caller that wants nothing for them
    // must test for absence first, as asText does.
    return u"null"_s;
}

// "As text": the text form when present, nothing when absent or null.
std::optional<QString> asText(const QJsonValue &value) {
    if (isAbsentAmplifyVocabularyRepository(value)) return std::nullopt;
    return textForm(value);
}

std::optional<QString> asText(const QJsonObject &object, QStringView key) {
    return asText(object.value(key));
}

std::optional<QJsonObject> grammarOf(const QJsonValue &value) {
    const auto decoded = decodeAwsJson(value);
    // A decoded value of another kind, such as a list or a number, counts as no grammar and raises
    // nothing.
    if (decoded && decoded->isObject()) return decoded->toObject();
    return std::nullopt;
}

// A sentence "Hola" with the translation "Hello" becomes "Hola | Hello"; without a translation key
// the sentence stands alone.
QString exampleWithTranslation(const QJsonObject &example) {
    const QString sentence = textForm(example.value(u"sentence"));
    if (!example.contains(u"translation")) return sentence;
    return sentence + u" | " + textForm(example.value(u"translation"));
}

// Examples of a dictionary entry.
QStringList dictionaryExamples(const QJsonValue &value) {
    QStringList examples;
    // A list may mix plain texts, objects with a sentence and other values, which are kept in
    // their text form. A single object is treated more strictly: its sentence must be a text, or
    // the entry is refused. A value that is neither list nor object gives no examples.
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray()) {
            if (element.isString()) {
                examples.append(element.toString());
            } else if (element.isObject() && element.toObject().contains(u"sentence")) {
                examples.append(exampleWithTranslation(element.toObject()));
            } else {
                examples.append(textForm(element));
            }
        }
    } else if (value.isObject()) {
        const QJsonObject example = value.toObject();
        if (example.contains(u"sentence")) {
            if (!example.value(u"sentence").isString())
                throw FormatException(u"Example sentence is not a text"_s);
            examples.append(exampleWithTranslation(example));
        }
    }
    return examples;
}

// The example field of a training word.
QStringList normaliseExampleField(const QJsonValue &value) {
    QStringList examples;
    // Stricter than dictionaryExamples about what is worth keeping: nulls, empty texts and objects
    // without a sentence are dropped. Other values are kept as text, so a 5 in the list becomes
    // "5".
    const auto addElement = [&examples](const QJsonValue &element) {
        if (isAbsentAmplifyVocabularyRepository(element)) return;
        if (element.isString()) {
            if (!element.toString().isEmpty()) examples.append(element.toString());
        } else if (element.isObject()) {
            if (element.toObject().contains(u"sentence"))
                examples.append(exampleWithTranslation(element.toObject()));
        } else if (const QString text = textForm(element); !text.isEmpty()) {
            examples.append(text);
        }
    };
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray()) addElement(element);
    } else if (value.isString() || value.isObject()) {
        addElement(value);
    }
    return examples;
}

qint64 truncatedInteger(const QJsonObject &object, QStringView key, qint64 fallback) {
    const QJsonValue value = object.value(key);
    // Only a missing or null value takes the fallback. A value of the wrong kind raises, so the
    // text "3" is refused and not converted.
    if (isAbsentAmplifyVocabularyRepository(value)) return fallback;
    if (!value.isDouble()) throw FormatException(key.toString() + u" is not a number");
    const auto integer = truncatedJsonInteger(value);
    if (!integer) throw FormatException(key.toString() + u" is out of range");
    return *integer;
}

QJsonValue parseJsonText(const QString &text) { return JsonRead::parseValue(text.toUtf8()); }

// The value under the root field of an answer's data, decoded once more when it is text.
// Nothing when there is no data or the text does not decode.
std::optional<QJsonValue> rootValue(const GraphQLResponse &response, QStringView rootKey) {
    if (!response.data) return std::nullopt;
    const QJsonValue value = response.rootField(rootKey);
    // A value that is not text goes back as it is, null included, so callers must still check for
    // an object. Only one layer is decoded: a text that holds another JSON text comes back as
    // text.
    if (!value.isString()) return value;
    try {
        return parseJsonText(value.toString());
    } catch (const FormatException &) {
        return std::nullopt;
    }
}

// Shared by the review queue and the learner's word list, whose answers both hold an "items" list.
// A wrong shape gives an empty list and elements that are not objects are passed over. An item
// that mapQueueItem refuses raises out of here, and the calling operation then answers with
// nothing at all.
QList<VocabularyWord> queueItems(const std::optional<QJsonValue> &value) {
    QList<VocabularyWord> words;
    if (!value || !value->isObject() || !value->toObject().value(u"items").isArray()) return words;
    for (const QJsonValue &item : value->toObject().value(u"items").toArray())
        if (item.isObject())
            words.append(AmplifyVocabularyRepository::mapQueueItem(item.toObject()));
    return words;
}

OrderedJson sourceFilterOrNull(const std::optional<QString> &sourceLanguage) {
    // An empty language counts as none given, so the look-up is not narrowed by it. "en" gives
    // {"sourceLanguage":{"eq":"en"}}.
    if (!sourceLanguage || sourceLanguage->isEmpty()) return {};
    return OrderedJson::object(
        {{u"sourceLanguage"_s, OrderedJson::object({{u"eq"_s, *sourceLanguage}})}});
}

// Takes an exception_ptr so that the catch-all handlers can pass on whatever was thrown. The debug
// macro is the only user of both parameters, hence the attributes.
void logFailure([[maybe_unused]] QStringView operation,
                [[maybe_unused]] const std::exception_ptr &error) {
    VAMU_DEBUG(u"[VocabularyRepo] " + operation.toString() + u" failed: " +
               describeException(error));
}

}  // namespace

// --- mappers ---------------------------------------------------------------------------------

VocabularyWord AmplifyVocabularyRepository::mapToVocabularyWord(const QJsonObject &entry) {
    const auto decoded = decodeAwsJson(entry.value(u"richData"));
    // When richData does not decode to an object, an empty one stands in: the fields read from it
    // stay unset while id, lemma, translation and level are still mapped.
    const QJsonObject rich = decoded && decoded->isObject() ? decoded->toObject() : QJsonObject();
    VocabularyWord word;
    // A dictionary entry must have a text id, where the other two mappers fall back to an empty
    // one. The exception reaches the operation that asked, which logs it.
    if (!entry.value(u"id").isString()) throw FormatException(u"Dictionary entry has no text id"_s);
    word.id = entry.value(u"id").toString();
    word.word = JsonRead::string(entry, u"lemma", {});
    word.translation = JsonRead::string(entry, u"translation", {});
    word.definition = asText(rich, u"definition");
    if (const QJsonValue phonetics = rich.value(u"phonetics"); phonetics.isObject()) {
        word.ipa = asText(phonetics.toObject(), u"ipa");
        word.audioHint = asText(phonetics.toObject(), u"audio_hint");
    }
    word.partOfSpeech = asText(rich, u"pos");
    word.grammar = grammarOf(rich.value(u"grammar"));
    word.cefrLevel = JsonRead::optionalString(entry, u"cefrLevel");
    // The presence of the "examples" key decides, not its content: a null "examples" still hides
    // "example".
    word.examples = dictionaryExamples(rich.contains(u"examples") ? rich.value(u"examples")
                                                                  : rich.value(u"example"));
    return word;
}

VocabularyWord AmplifyVocabularyRepository::mapQueueItem(const QJsonObject &item) {
    VocabularyWord word;
    // Texts are read leniently, so a numeric wordId 42 becomes "42" and a missing one becomes
    // empty. The schedule numbers further down are strict and raise when they are not numbers.
    word.id = asText(item, u"wordId").value_or(QString());
    word.word = asText(item, u"word").value_or(QString());
    word.translation = asText(item, u"translation").value_or(QString());
    word.definition = asText(item, u"definition");
    word.ipa = asText(item, u"ipa");
    word.audioHint = asText(item, u"audioHint");
    word.partOfSpeech = asText(item, u"partOfSpeech");
    word.cefrLevel = asText(item, u"cefrLevel");
    word.scenarioId = asText(item, u"scenarioId");
    if (const QJsonValue examples = item.value(u"examples"); examples.isArray()) {
        for (const QJsonValue &example : examples.toArray()) {
            // Absence is tested first because textForm would turn a null into the word "null" and
            // add it as an example.
            const QString text =
                isAbsentAmplifyVocabularyRepository(example) ? QString() : textForm(example);
            if (!text.isEmpty()) word.examples.append(text);
        }
    }
    word.grammar = grammarOf(item.value(u"grammar"));
    word.interval = truncatedInteger(item, u"interval", 0);
    // A missing or null ease leaves the value that VocabularyWord starts with.
    if (const QJsonValue ease = item.value(u"easeFactor");
        !isAbsentAmplifyVocabularyRepository(ease)) {
        if (!ease.isDouble()) throw FormatException(u"easeFactor is not a number"_s);
        word.easeFactor = ease.toDouble();
    }
    word.repetitions = truncatedInteger(item, u"repetitions", 0);
    // A missing, empty or non-text date leaves nextReview untouched and does not fail the item.
    if (const QJsonValue next = item.value(u"nextReviewDate"); next.isString())
        if (!next.toString().isEmpty()) word.nextReview = DateTime::parse(next.toString());
    // Only the JSON value true counts; 1, "true" and a missing key all give false.
    word.isHardWord = item.value(u"isHardWord") == QJsonValue(true);
    return word;
}

// The training answer uses its own key names: "id" and "pos" where the queue has "wordId" and
// "partOfSpeech", and a nested "phonetics" object whose hint is "audioHint", not the dictionary's
// "audio_hint". The mappers are therefore not interchangeable.
VocabularyWord AmplifyVocabularyRepository::mapTrainingWord(const QJsonObject &item) {
    VocabularyWord word;
    word.id = asText(item, u"id").value_or(QString());
    word.word = asText(item, u"word").value_or(QString());
    word.translation = asText(item, u"translation").value_or(QString());
    word.definition = asText(item, u"definition");
    word.partOfSpeech = asText(item, u"pos");
    word.cefrLevel = asText(item, u"cefrLevel");
    word.scenarioId = asText(item, u"scenarioId");
    if (const QJsonValue phonetics = item.value(u"phonetics"); phonetics.isObject()) {
        word.ipa = asText(phonetics.toObject(), u"ipa");
        word.audioHint = asText(phonetics.toObject(), u"audioHint");
    }
    if (const QJsonValue grammar = item.value(u"grammar"); grammar.isObject()) {
        word.grammar = grammar.toObject();
    } else if (grammar.isString()) {
        // Caught on the spot so that an unreadable grammar costs the word only its grammar; raised
        // further, it would make getForTraining skip the whole word.
        try {
            const QJsonValue decoded = parseJsonText(grammar.toString());
            if (decoded.isObject()) word.grammar = decoded.toObject();
        } catch (const FormatException &error) {
            VAMU_DEBUG(u"[VocabularyRepo] A grammar text that is not JSON was dropped: "_s +
                       describeException(error));
        }
    }
    word.examples = normaliseExampleField(item.value(u"example"));
    return word;
}

// --- the dictionary --------------------------------------------------------------------------

QCoro::Task<std::optional<VocabularyWord>> AmplifyVocabularyRepository::defineWord(
    QString cefrLevel, QString word, std::optional<QString> sourceLanguage,
    QString targetLanguage) {
    // Taken before the first wait, while the repository surely exists. It is checked after a wait
    // whenever another member call follows, because the repository may go away while this
    // coroutine is suspended.
    const Lifetime::Watch alive = _lifetime.watch();
    // " Haus " becomes "haus", the same form getWordsByLemmas uses for its keys. A blank word ends
    // here without any request.
    const QString lemma = word.toLower().trimmed();
    if (lemma.isEmpty()) co_return std::nullopt;
    const QStringList lemmas(lemma);
    const QList<VocabularyWord> found =
        co_await getWordsByLemmas(lemmas, sourceLanguage, targetLanguage);
    // A word already in the dictionary is returned without asking for an enrichment.
    if (!found.isEmpty()) co_return found.first();
    alive.check();
    const bool enriched = co_await enrichLemma(lemma, cefrLevel, sourceLanguage, targetLanguage);
    if (!enriched) co_return std::nullopt;
    alive.check();
    // enrichLemma reports only success or failure, so the new definition is fetched by repeating
    // the first look-up. If it still finds nothing, the caller gets nothing; there is no further
    // attempt.
    const QList<VocabularyWord> defined =
        co_await getWordsByLemmas(lemmas, sourceLanguage, targetLanguage);
    if (defined.isEmpty()) co_return std::nullopt;
    co_return defined.first();
}

QCoro::Task<bool> AmplifyVocabularyRepository::enrichLemma(QString lemma, QString cefrLevel,
                                                           std::optional<QString> sourceLanguage,
                                                           QString targetLanguage) {
    // The mutation requires a source language, unlike the look-ups, which simply drop their filter
    // without one. Hence the fallback to "en"; an empty level likewise becomes "A1".
    const QString source = sourceLanguage && !sourceLanguage->isEmpty() ? *sourceLanguage : u"en"_s;
    OrderedJson variables = OrderedJson::object({
        {u"lemmas"_s, OrderedJson::array({lemma})},
        {u"targetLanguage"_s, targetLanguage},
        {u"sourceLanguage"_s, source},
        {u"cefrLevel"_s, cefrLevel.isEmpty() ? u"A1"_s : cefrLevel},
    });
    GraphQLRequest request(kEnrichVocabulary, std::move(variables));
    try {
        const GraphQLResponse response = co_await _client.mutate(std::move(request));
        // Data counts as success even when errors came with it, and so does an answer with
        // neither. Only errors without data mean failure.
        co_return response.data.has_value() || response.errors.isEmpty();
    } catch (...) {
        logFailure(u"enrichVocabulary", std::current_exception());
        co_return false;
    }
}

QCoro::Task<QList<VocabularyWord>> AmplifyVocabularyRepository::getWordsByLemmas(
    QStringList lemmas, std::optional<QString> sourceLanguage, QString targetLanguage) {
    // Duplicates are removed after lowercasing and trimming, and the first occurrence sets the
    // order: "Haus", "haus ", "Baum" leaves "haus", "baum" and so two requests instead of three.
    QStringList distinct;
    QSet<QString> seen;
    for (const QString &lemma : lemmas) {
        const QString key = lemma.toLower().trimmed();
        if (seen.contains(key)) continue;
        seen.insert(key);
        distinct.append(key);
    }
    // All look-ups are started before the first is awaited, so they run side by side.
    std::vector<QCoro::Task<std::optional<VocabularyWord>>> lookups;
    lookups.reserve(static_cast<size_t>(distinct.size()));
    for (const QString &lemma : distinct)
        lookups.push_back(queryByLemma(lemma, targetLanguage, sourceLanguage));
    QList<VocabularyWord> words;
    // Awaited in the order of the lemmas, so the result keeps that order whichever answer comes
    // first. A lemma without an entry leaves no gap: three lemmas may give two words, so callers
    // must match by word and not by position. A failed look-up answers nothing and does not
    // disturb the others.
    for (auto &lookup : lookups)
        if (auto word = co_await lookup) words.append(std::move(*word));
    co_return words;
}

// The parameters are taken by value because getWordsByLemmas starts several of these before
// awaiting them; each coroutine must own its texts while it is suspended.
QCoro::Task<std::optional<VocabularyWord>> AmplifyVocabularyRepository::queryByLemma(
    QString lemma, QString targetLanguage, std::optional<QString> sourceLanguage) {
    OrderedJson variables = OrderedJson::object({
        {u"lemma"_s, lemma},
        {u"targetLanguage"_s, OrderedJson::object({{u"eq"_s, targetLanguage}})},
        {u"filter"_s, sourceFilterOrNull(sourceLanguage)},
    });
    GraphQLRequest request(kGetDictWordByLemma, std::move(variables));
    try {
        const GraphQLResponse response = co_await _client.query(std::move(request));
        const QString label = u"listGlobalDictionaryByLemmaAndTargetLanguage"_s;
        // Raises when the root field cannot be had; the handler below turns that into "not found"
        // after logging it.
        const QJsonValue list = GraphQLResponseGuard::rootFieldOrThrow(response, label, label);
        // toObject() and toArray() give empty containers for values of another kind, so an
        // unexpected shape ends as "not found" without an exception.
        const QJsonArray items = list.toObject().value(u"items").toArray();
        if (items.isEmpty() || !items.first().isObject()) co_return std::nullopt;
        // The first entry wins, even if several match the lemma and languages.
        co_return mapToVocabularyWord(items.first().toObject());
    } catch (...) {
        logFailure(u"GetDictWordByLemma", std::current_exception());
        co_return std::nullopt;
    }
}

QCoro::Task<PagedResult<VocabularyWord>> AmplifyVocabularyRepository::getWords(
    int limit, std::optional<QString> sourceLanguage, QString targetLanguage) {
    // For "de" with the source "en" the filter becomes
    // {"targetLanguage":{"eq":"de"},"and":[{"sourceLanguage":{"eq":"en"}}]}. Without a source
    // language the "and" part is left out altogether.
    OrderedJson filter = OrderedJson::object(
        {{u"targetLanguage"_s, OrderedJson::object({{u"eq"_s, targetLanguage}})}});
    if (sourceLanguage && !sourceLanguage->isEmpty())
        filter.insert(u"and"_s, OrderedJson::array({sourceFilterOrNull(sourceLanguage)}));
    // The token is sent as null, so this asks for the first page; the token for the next one is
    // handed back with the result.
    OrderedJson variables = OrderedJson::object({
        {u"limit"_s, limit},
        {u"nextToken"_s, nullptr},
        {u"filter"_s, std::move(filter)},
    });
    GraphQLRequest request(kListGlobalDictionaries, std::move(variables));
    try {
        const GraphQLResponse response = co_await _client.query(std::move(request));
        const QString label = u"listGlobalDictionaries"_s;
        const QJsonObject list =
            GraphQLResponseGuard::rootFieldOrThrow(response, label, label).toObject();
        PagedResult<VocabularyWord> page;
        // Null entries are passed over. Any other entry must map: one without a text id raises,
        // and the whole page is then answered as empty.
        for (const QJsonValue &item : list.value(u"items").toArray())
            if (!item.isNull()) page.items.append(mapToVocabularyWord(item.toObject()));
        page.nextToken = JsonRead::optionalString(list, u"nextToken");
        co_return page;
    } catch (...) {
        logFailure(u"listGlobalDictionaries", std::current_exception());
        co_return PagedResult<VocabularyWord>::empty();
    }
}

// --- the learner's records -------------------------------------------------------------------

QCoro::Task<> AmplifyVocabularyRepository::enrollLessonVocabulary(
    std::optional<QString> scenarioId, std::optional<QString> sourceLanguage,
    QString targetLanguage, QList<VocabularyWord> words) {
    // With no words there is nothing to enroll, so no request is made.
    if (words.isEmpty()) co_return;
    OrderedJson::Array enrolled;
    enrolled.reserve(static_cast<size_t>(words.size()));
    // A word's own scenario takes precedence over the one given for the lesson, so words from
    // different scenarios can be enrolled together.
    for (const VocabularyWord &word : words) {
        enrolled.push_back(OrderedJson::object({
            {u"wordId"_s, word.id},
            {u"word"_s, word.word},
            {u"translation"_s, word.translation},
            {u"cefrLevel"_s, word.cefrLevel},
            {u"scenarioId"_s, word.scenarioId ? word.scenarioId : scenarioId},
            {u"examples"_s, jsonTextListOf(word.examples)},
        }));
    }
    // The examples stay lists inside the word objects, and the array as a whole is turned into
    // text once, here. Turning them into text earlier would put a JSON text inside the JSON text.
    OrderedJson variables = OrderedJson::object({
        {u"targetLanguage"_s, targetLanguage},
        {u"sourceLanguage"_s, sourceLanguage},
        {u"scenarioId"_s, scenarioId},
        {u"words"_s, OrderedJson(std::move(enrolled)).toJsonString()},
    });
    GraphQLRequest request(kEnrollLessonVocabulary, std::move(variables));
    // A failure ends in the log, so a completed call tells the caller that the attempt is over,
    // not that the words were stored.
    try {
        co_await _client.mutate(std::move(request));
    } catch (...) {
        logFailure(u"enrollLessonVocabulary", std::current_exception());
    }
}

QCoro::Task<std::optional<VocabularyWord>> AmplifyVocabularyRepository::recordVocabularyReview(
    std::optional<QString> learnedFrom, int quality, std::optional<QString> sourceLanguage,
    QString targetLanguage, VocabularyWord word) {
    // Here the examples are an AWSJSON variable of their own, so they are turned into text
    // directly, unlike in enrollLessonVocabulary. The quality is passed on without a range check.
    OrderedJson variables = OrderedJson::object({
        {u"wordId"_s, word.id},
        {u"word"_s, word.word},
        {u"translation"_s, word.translation},
        {u"targetLanguage"_s, targetLanguage},
        {u"sourceLanguage"_s, sourceLanguage},
        {u"cefrLevel"_s, word.cefrLevel},
        {u"quality"_s, quality},
        {u"learnedFrom"_s, learnedFrom},
        {u"scenarioId"_s, word.scenarioId},
        {u"examples"_s, jsonTextListOf(word.examples).toJsonString()},
    });
    GraphQLRequest request(kRecordVocabularyReview, std::move(variables));
    try {
        const GraphQLResponse response = co_await _client.mutate(std::move(request));
        const auto value = rootValue(response, u"recordVocabularyReview");
        // The updated word sits under "item" in the decoded result and has the form of a queue
        // item, so the same mapper reads it. An answer without that object gives nothing, just as
        // a failure does.
        if (!value || !value->isObject()) co_return std::nullopt;
        const QJsonValue item = value->toObject().value(u"item");
        if (!item.isObject()) co_return std::nullopt;
        co_return mapQueueItem(item.toObject());
    } catch (...) {
        logFailure(u"recordVocabularyReview", std::current_exception());
        co_return std::nullopt;
    }
}

QCoro::Task<QList<VocabularyWord>> AmplifyVocabularyRepository::getReviewQueue(
    std::optional<bool> hardOnly, int limit, QString targetLanguage) {
    OrderedJson variables = OrderedJson::object({
        {u"targetLanguage"_s, targetLanguage},
        {u"limit"_s, limit},
        {u"hardOnly"_s, hardOnly},
    });
    GraphQLRequest request(kGetReviewQueue, std::move(variables));
    try {
        const GraphQLResponse response = co_await _client.query(std::move(request));
        // An answer without data or with undecodable text becomes an empty queue without an
        // exception and so without a log line; only raised failures reach the handler.
        co_return queueItems(rootValue(response, u"getReviewQueue"));
    } catch (...) {
        logFailure(u"getReviewQueue", std::current_exception());
        co_return QList<VocabularyWord>();
    }
}

QCoro::Task<PagedResult<VocabularyWord>> AmplifyVocabularyRepository::getUserWords(
    std::optional<QString> nextToken, int limit, std::optional<QString> pos,
    std::optional<QString> search, std::optional<QString> sourceLanguage, QString targetLanguage) {
    OrderedJson variables = OrderedJson::object({
        {u"targetLanguage"_s, targetLanguage},
        {u"sourceLanguage"_s, sourceLanguage},
        {u"limit"_s, limit},
        {u"nextToken"_s, nextToken},
        {u"search"_s, search},
        {u"pos"_s, pos},
    });
    GraphQLRequest request(kGetUserVocabulary, std::move(variables));
    try {
        const GraphQLResponse response = co_await _client.query(std::move(request));
        const auto value = rootValue(response, u"getUserVocabulary");
        PagedResult<VocabularyWord> page;
        // Items and token are read independently, so a page without usable items can still carry a
        // token to continue from. The token goes through asText, so a numeric one is kept as text.
        page.items = queueItems(value);
        if (value && value->isObject()) page.nextToken = asText(value->toObject(), u"nextToken");
        co_return page;
    } catch (...) {
        logFailure(u"getUserVocabulary", std::current_exception());
        co_return PagedResult<VocabularyWord>::empty();
    }
}

QCoro::Task<QList<VocabularyWord>> AmplifyVocabularyRepository::getForTraining(
    QString targetLanguage, int limit, std::optional<QString> sourceLanguage) {
    OrderedJson variables = OrderedJson::object({
        {u"targetLanguage"_s, targetLanguage},
        {u"sourceLanguage"_s, sourceLanguage},
        {u"limit"_s, limit},
    });
    QList<VocabularyWord> words;
    GraphQLRequest request(kGetVocabularyForTraining, std::move(variables));
    try {
        const GraphQLResponse response = co_await _client.query(std::move(request));
        auto value = rootValue(response, u"getVocabularyForTraining");
        if (!value) co_return words;
        // Two shapes are accepted: the object with "words" itself, or one that wraps it under
        // "data". The wrapped part may again be a JSON text, which needs a decoding of its own
        // because rootValue removes only the outer layer.
        if (value->isObject() && value->toObject().contains(u"data")) {
            value = value->toObject().value(u"data");
            if (value->isString()) {
                try {
                    // If decoding fails, value keeps the undecoded text; the object check below
                    // then fails and the empty list is returned.
                    value = parseJsonText(value->toString());
                } catch (const FormatException &error) {
                    VAMU_DEBUG(u"[VocabularyRepo] The training data text is not JSON: "_s +
                               describeException(error));
                }
            }
        }
        if (!value->isObject() || !value->toObject().contains(u"words")) co_return words;
        const QJsonValue list = value->toObject().value(u"words");
        // A missing "words" key ends quietly above, whereas one of the wrong kind is raised so
        // that it gets logged; the caller receives an empty list either way.
        if (!list.isArray()) throw FormatException(u"words is not a list"_s);
        for (const QJsonValue &element : list.toArray()) {
            if (!element.isObject()) continue;
            // The inner handler limits the damage to one element: the words before and after it
            // are kept, unlike in queueItems, where one refused item empties the answer.
            try {
                words.append(mapTrainingWord(element.toObject()));
            } catch (const Exception &error) {
                VAMU_DEBUG(u"[VocabularyRepo] A training word was skipped: "_s +
                           describeException(error));
            }
        }
        co_return words;
    } catch (...) {
        logFailure(u"getVocabularyForTraining", std::current_exception());
        // A fresh empty list is returned, so words gathered before the failure are not handed out
        // as if they were the full set.
        co_return QList<VocabularyWord>();
    }
}
