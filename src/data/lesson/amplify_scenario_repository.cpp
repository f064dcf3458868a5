/*
 * Fetches a scenario by id and turns the stored record into a Scenario. getScenario wraps the
 * query in a callable, withExponentialBackoff runs it again after throttled failures, and the
 * response guard picks out the record. mapScenarioData then fills gaps in the stored JSON from the
 * record's own fields and, where needed, converts segments to sentences before parsing. The
 * helpers throw on wrong types, and getScenario turns exceptions into an empty result.
 */
#include "data/lesson/amplify_scenario_repository.h"

#include <QJsonArray>
#include <algorithm>
#include <chrono>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/json_read.h"
#include "data/graphql/graphql_client.h"
#include "data/graphql/graphql_response_guard.h"

const QString AmplifyScenarioRepository::kGetScenarioDocument = QStringLiteral(
    "query GetScenario($id: ID!) {\n"
    "  getScenario(id: $id) {\n"
    "    id\n"
    "    scenario\n"
    "    sourceLanguage\n"
    "    targetLanguage\n"
    "    topic\n"
    "    name\n"
    "    description\n"
    "    cefrLevel\n"
    "    status\n"
    "  }\n"
    "}");

namespace {

// With kMaxRetries at 2 the waits are 1000 and 2000 ms before jitter, so the ceiling below has no
// effect unless the retry limit is raised.
constexpr std::chrono::milliseconds kFirstWait{1000};
constexpr std::chrono::milliseconds kLongestWait{16000};
// Bounds the random milliseconds added to a wait, so that clients throttled at the same moment do
// not all come back together.
constexpr quint32 kJitterBound = 500;

[[maybe_unused]] QString retryLine(int retries, std::chrono::milliseconds wait) {
    return u"[AmplifyScenarioRepository] \U0001F504 Rate limited, retry " +
           QString::number(retries) + u'/' +
           QString::number(AmplifyScenarioRepository::kMaxRetries) + u" after " +
           QString::number(wait.count()) + u"ms";
}

GraphQLRequest scenarioRequest(const QString &id) {
    return GraphQLRequest(AmplifyScenarioRepository::kGetScenarioDocument,
                          OrderedJson::object({{QStringLiteral("id"), id}}));
}

bool isAbsentOrNull(const QJsonValue &value) { return value.isUndefined() || value.isNull(); }

// An absent or null speaker_meta gives an empty object, so the sentence gets a null speaker and
// gender and the segment is still usable.
QJsonObject speakerMeta(const QJsonObject &segment) {
    const QJsonValue meta = segment.value(u"speaker_meta");
    if (isAbsentOrNull(meta)) return {};
    if (!meta.isObject()) throw FormatException(QStringLiteral("speaker_meta is not a map"));
    return meta.toObject();
}

// Qt drops a key whose value is undefined, so absent values are made null to keep the key in the
// built object.
QJsonValue nullIfAbsent(const QJsonValue &value) {
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

// Elements are checked up front because toObject() on a non-object quietly gives an empty object,
// which would hide bad data from the callers.
QJsonArray arrayOfObjects(const QJsonValue &value, QStringView key) {
    if (!value.isArray()) throw FormatException(key + u" is not a list");
    const QJsonArray array = value.toArray();
    for (const QJsonValue &item : array)
        if (!item.isObject()) throw FormatException(key + u" holds an element that is not a map");
    return array;
}

// Converts one segment to the "sentences" shape. A segment with source_text "Hello" and
// target_text "Ciao" gets source.text "Hello" and target.text "Ciao". Highlighted vocabulary goes
// to the target side, and the source side's list is left empty.
QJsonObject sentenceFromSegment(const QJsonObject &segment) {
    const QJsonObject meta = speakerMeta(segment);

    QJsonArray highlighted;
    const QJsonValue vocabulary = segment.value(u"highlighted_vocabulary");
    if (!isAbsentOrNull(vocabulary)) {
        for (const QJsonValue &item : arrayOfObjects(vocabulary, u"highlighted_vocabulary")) {
            const QJsonObject entry = item.toObject();
            highlighted.append(QJsonObject{
                {QStringLiteral("word"), nullIfAbsent(entry.value(u"word"))},
                {QStringLiteral("translation"), nullIfAbsent(entry.value(u"translation"))},
                {QStringLiteral("examples"),
                 QJsonArray{nullIfAbsent(entry.value(u"example_sentence_target"))}},
            });
        }
    }
    // Absent or null chunks become an empty list; another value is passed on as it is, without a
    // type check at this point.
    const QJsonValue chunks = segment.value(u"chunks");

    return QJsonObject{
        {QStringLiteral("id"), nullIfAbsent(segment.value(u"id"))},
        {QStringLiteral("speaker"), nullIfAbsent(meta.value(u"name"))},
        {QStringLiteral("gender"), nullIfAbsent(meta.value(u"gender"))},
        {QStringLiteral("source"),
         QJsonObject{{QStringLiteral("text"), nullIfAbsent(segment.value(u"source_text"))},
                     {QStringLiteral("highlighted_words"), QJsonArray{}}}},
        {QStringLiteral("target"),
         QJsonObject{{QStringLiteral("text"), nullIfAbsent(segment.value(u"target_text"))},
                     {QStringLiteral("highlighted_words"), highlighted},
                     {QStringLiteral("chunks"), isAbsentOrNull(chunks) ? QJsonArray{} : chunks}}},
    };
}

// A key that is present counts as filled even when its value is null. An absent cefrLevel takes
// the record's "B1", or the fallback "A1" if the record has none, but a stored null stays null.
void fillWhenAbsent(QJsonObject &document, const QString &key, const QJsonValue &recordValue,
                    const QString &fallback) {
    if (document.contains(key)) return;
    document.insert(key, isAbsentOrNull(recordValue) ? QJsonValue(fallback) : recordValue);
}

// Unlike fillWhenAbsent, this also replaces a stored null. It has no fallback, so when the record
// has no value either, the document is left unchanged.
void fillWhenMissingOrNull(QJsonObject &document, const QString &key,
                           const QJsonValue &recordValue) {
    if (isAbsentOrNull(document.value(key)) && !isAbsentOrNull(recordValue))
        document.insert(key, recordValue);
}

}  // namespace

AmplifyScenarioRepository::AmplifyScenarioRepository(GraphQLClient &client, Sleeper &sleeper,
                                                     RandomSource *jitter)
    : _client(client), _sleeper(sleeper), _jitter(jitter) {}

// Takes a callable and not a task because every attempt needs a new send. Retries follow thrown
// failures; a response that is returned ends the loop, whatever it contains.
QCoro::Task<GraphQLResponse> AmplifyScenarioRepository::withExponentialBackoff(
    std::function<QCoro::Task<GraphQLResponse>()> request) {
    int retries = 0;
    const Lifetime::Watch alive = _lifetime.watch();
    auto wait = kFirstWait;
    SystemRandomSource freshRandom;
    RandomSource &random = _jitter ? *_jitter : freshRandom;
    for (;;) {
        // The exception is carried out of the handler because C++ does not allow co_await inside a
        // catch block, and the wait below needs one.
        std::exception_ptr failure;
        QCoro::Task<GraphQLResponse> sending = request();
        try {
            co_return co_await std::move(sending);
        } catch (...) {
            failure = std::current_exception();
        }
        // If every attempt is throttled, sends happen with retries at 0, 1 and 2; the third
        // failure is rethrown, so there are three sends and two waits. Other kinds of failure are
        // rethrown at once.
        if (graphQLFailureKind(failure) != GraphQLFailureKind::Throttled || retries == kMaxRetries)
            std::rethrow_exception(failure);
        ++retries;
        // A wait of 1000 with a draw of 137 sleeps 1137 ms. The jitter stays out of wait, so the
        // next step doubles 1000 and not 1137.
        const auto whole = wait + std::chrono::milliseconds(random.nextInt(kJitterBound));
        VAMU_DEBUG(retryLine(retries, whole));
        co_await _sleeper.sleep(whole);
        // The repository may have gone away during the sleep, and the next request() reaches the
        // client through it, so the check must come first.
        alive.check();
        wait = std::min(wait * 2, kLongestWait);
    }
}

// Values in the stored document take precedence over the record's fields, apart from id. The fills
// must run before Scenario::fromJson, which sees nothing but the completed document.
Scenario AmplifyScenarioRepository::mapScenarioData(const QJsonObject &record) {
    const QJsonValue stored = record.value(u"scenario");
    if (!stored.isString()) throw FormatException(QStringLiteral("scenario is not JSON text"));
    QJsonObject document = JsonRead::parseObject(stored.toString().toUtf8());

    fillWhenAbsent(document, QStringLiteral("sourceLanguage"), record.value(u"sourceLanguage"),
                   QStringLiteral("en"));
    fillWhenAbsent(document, QStringLiteral("targetLanguage"), record.value(u"targetLanguage"),
                   QStringLiteral("it"));
    // The record calls this value topic. It has no default text, so the category becomes null when
    // the record has none.
    if (!document.contains(u"category"))
        document.insert(QStringLiteral("category"), nullIfAbsent(record.value(u"topic")));
    fillWhenAbsent(document, QStringLiteral("cefrLevel"), record.value(u"cefrLevel"),
                   QStringLiteral("A1"));
    // The id is overwritten even if the document carries one, so the Scenario is known by the id
    // of its record.
    document.insert(QStringLiteral("id"), nullIfAbsent(record.value(u"id")));
    fillWhenMissingOrNull(document, QStringLiteral("name"), record.value(u"name"));
    fillWhenMissingOrNull(document, QStringLiteral("description"), record.value(u"description"));

    // Existing sentences win: a document that has both keys keeps its sentences and its segments
    // are not converted.
    if (document.contains(u"segments") && !document.contains(u"sentences")) {
        QJsonArray sentences;
        for (const QJsonValue &segment : arrayOfObjects(document.value(u"segments"), u"segments"))
            sentences.append(sentenceFromSegment(segment.toObject()));
        document.insert(QStringLiteral("sentences"), sentences);
    }
    return Scenario::fromJson(document);
}

QCoro::Task<std::optional<Scenario>> AmplifyScenarioRepository::getScenario(QString id) {
    // The id is captured by value, so it stays available for each attempt that the retry loop
    // makes.
    std::function<QCoro::Task<GraphQLResponse>()> request = [this, scenarioId = id] {
        return _client.query(scenarioRequest(scenarioId));
    };
    try {
        const GraphQLResponse response = co_await withExponentialBackoff(std::move(request));
        const QJsonValue record = GraphQLResponseGuard::rootFieldOrThrow(
            response, QStringLiteral("getScenario"), u"getScenario");
        // A null record, as for an unknown id, is an ordinary empty result and is not logged as an
        // error.
        if (!record.isObject()) co_return std::nullopt;
        const QJsonValue stored = record.toObject().value(u"scenario");
        // Checked here because mapScenarioData throws when the scenario is not text, and a record
        // without content should not count as a failure.
        if (isAbsentOrNull(stored)) co_return std::nullopt;
        co_return mapScenarioData(record.toObject());
    } catch (...) {
        VAMU_DEBUG(QStringLiteral("Error fetching scenario: ") +
                   describeException(std::current_exception()));
    }
    co_return std::nullopt;
}
