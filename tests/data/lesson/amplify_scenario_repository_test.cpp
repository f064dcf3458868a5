/*
 * Drives the scenario repository against a scripted GraphQL client, a sleeper that records the
 * waits it is asked for and a random source with a fixed value, so requests and delays can be
 * checked to the millisecond. A test queues answers or failures in the client, runs one load to
 * its end through the fixture, then looks at the scenario, the requests sent and the waits. The
 * queue order matters, because a retry takes the next entry. The scenario document travels as text
 * inside the record, so the helpers build JSON within JSON.
 */
#include "data/lesson/amplify_scenario_repository.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "core/diagnostics.h"
#include "data/graphql/backend_exception.h"
#include "support/fake_graphql_client.h"
#include "support/fixed_time.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

namespace {

// Makes the jitter predictable and keeps the bounds it was asked for, so a test can check both the
// final wait and the range the repository draws from.
class FixedRandom final : public RandomSource {
public:
    explicit FixedRandom(std::uint32_t value) : _value(value) {}
    std::uint32_t nextInt(std::uint32_t bound) override {
        bounds.push_back(bound);
        // The modulo keeps the result below the bound: 123 with a bound of 500 stays 123, with a
        // bound of 100 it would be 23. The bound must not be zero.
        return _value % bound;
    }
    double nextDouble() override { return 0.0; }
    std::vector<std::uint32_t> bounds;

private:
    std::uint32_t _value;
};

// The first of two document shapes, with source and target as nested objects. It has no id,
// languages or level of its own, so those fields of a loaded scenario come from the record or from
// a default.
const char *kSentencesDocument = R"({
    "name": "Ordering coffee", "description": "At the café",
    "sentences": [{"id": "1",
        "source": {"text": "A coffee, please.", "highlighted_words": []},
        "target": {"text": "Un café, por favor.", "highlighted_words":
            [{"word": "café", "translation": "coffee", "examples": ["Un café solo."]}],
            "chunks": ["Un café,", "por favor."]},
        "speaker": "Ana", "gender": "female"}]})";

// The data text of an answer whose record carries the given document and record fields.
QString recordData(const QJsonValue &document, QJsonObject record = {}) {
    // The default is the id that load() asks for; a record that brings its own id keeps it.
    if (!record.contains(u"id")) record[u"id"_s] = u"scn-42"_s;
    // The value goes in as it is, so a test can pass a null or an object where the repository
    // expects text.
    record[u"scenario"_s] = document;
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{u"getScenario"_s, record}}).toJson(QJsonDocument::Compact));
}

// Wraps the document in a JSON string value, so the outer serialisation escapes its quotes and it
// arrives as text, not as a nested object.
QString recordData(const char *document, QJsonObject record = {}) {
    return recordData(QJsonValue(QString::fromUtf8(document)), std::move(record));
}

// The repository refers to the client, the sleeper and the random source, so it has to be declared
// after them: it is then built last and destroyed first. Table tests make a new fixture for each
// case, which keeps queued answers and recorded waits apart.
struct Fixture {
    FakeGraphQLClient client;
    RecordingSleeper sleeper;
    FixedRandom random{123};
    AmplifyScenarioRepository repository{client, sleeper, &random};

    // Returns nullopt both when the task gave no value and when it answered with no scenario. The
    // expectation on ok() separates the two: a test that wants no scenario still fails if the
    // repository lets an error out.
    std::optional<Scenario> load(const QString &id = u"scn-42"_s) {
        auto outcome = runTask(repository.getScenario(id));
        EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        return outcome.value ? *outcome.value : std::nullopt;
    }
};

}  // namespace

TEST(AmplifyScenarioRepository, SendsGetScenarioAndReadsTheSentencesShape) {
    Fixture f;
    f.client.enqueueData(recordData(kSentencesDocument, {{u"sourceLanguage"_s, u"en"_s},
                                                         {u"targetLanguage"_s, u"es"_s},
                                                         {u"topic"_s, u"food"_s},
                                                         {u"cefrLevel"_s, u"A2"_s},
                                                         {u"status"_s, u"READY"_s}}));
    const auto scenario = f.load();
    ASSERT_TRUE(scenario);
    EXPECT_EQ(scenario->id, u"scn-42");
    EXPECT_EQ(scenario->name, u"Ordering coffee");
    EXPECT_EQ(scenario->sourceLanguage, u"en");
    EXPECT_EQ(scenario->targetLanguage, u"es");
    EXPECT_EQ(scenario->cefrLevel, u"A2");
    // The record calls this field topic, the scenario calls it category.
    EXPECT_EQ(scenario->category, u"food"_s);
    ASSERT_EQ(scenario->sentences.size(), 1);
    EXPECT_EQ(scenario->sentences[0].target.chunks, (QStringList{u"Un café,"_s, u"por favor."_s}));

    ASSERT_EQ(f.client.sent().size(), 1u);
    const GraphQLRequest &request = f.client.sent()[0].request;
    EXPECT_EQ(request.operationName(), u"GetScenario");
    EXPECT_TRUE(request.document().startsWith(u"query GetScenario($id: ID!)"_s));
    // The selection is compared with its exact order and white space, so reformatting the query in
    // the repository fails here even if it asks for the same fields.
    EXPECT_TRUE(request.document().contains(
        u"getScenario(id: $id) {\n    id\n    scenario\n    sourceLanguage\n    targetLanguage\n"
        u"    topic\n    name\n    description\n    cefrLevel\n    status\n  }"_s));
    EXPECT_EQ(request.variables().toJsonString(), u"{\"id\":\"scn-42\"}"_s);
    EXPECT_EQ(request.authorizationMode(), AuthorizationMode::EndpointDefault);
    // A first answer that works costs no wait.
    EXPECT_TRUE(f.sleeper.waits().empty());
}

// The second shape is flat: the texts sit directly in the segment, the speaker is under
// speaker_meta, and a vocabulary entry has one example sentence instead of a list. The second
// segment leaves out all that is optional.
TEST(AmplifyScenarioRepository, ReadsTheSegmentsShape) {
    Fixture f;
    f.client.enqueueData(recordData(R"({"name": "Zug", "description": "Am Bahnhof",
        "segments": [
          {"id": "seg-1", "speaker_meta": {"name": "Jonas", "gender": "male"},
           "source_text": "When does the train leave?", "target_text": "Wann fährt der Zug ab?",
           "highlighted_vocabulary": [{"word": "Zug", "translation": "train",
                                       "example_sentence_target": "Der Zug ist pünktlich."}],
           "chunks": ["Wann fährt", "der Zug ab?"]},
          {"id": "seg-2", "source_text": "At ten.", "target_text": "Um zehn."}]})"));
    const auto scenario = f.load();
    ASSERT_TRUE(scenario);
    ASSERT_EQ(scenario->sentences.size(), 2);
    // The single example sentence becomes a list of one, the chunks go to the target side, and the
    // source side gets neither words nor chunks.
    const Sentence expectedFirst{u"seg-1"_s,
                                 {u"When does the train leave?"_s, {}, {}},
                                 {u"Wann fährt der Zug ab?"_s,
                                  {{u"Zug"_s, u"train"_s, {u"Der Zug ist pünktlich."_s}}},
                                  {u"Wann fährt"_s, u"der Zug ab?"_s}},
                                 u"Jonas"_s,
                                 u"male"_s};
    EXPECT_EQ(scenario->sentences[0], expectedFirst);
    EXPECT_EQ(scenario->sentences[1].speaker, std::nullopt);
    EXPECT_EQ(scenario->sentences[1].gender, std::nullopt);
    EXPECT_TRUE(scenario->sentences[1].target.highlightedWords.isEmpty());
    // Record without languages or level: the fallbacks.
    EXPECT_EQ(scenario->sourceLanguage, u"en");
    EXPECT_EQ(scenario->targetLanguage, u"it");
    EXPECT_EQ(scenario->cefrLevel, u"A1");
    // A missing topic has no fallback, unlike the languages and the level.
    EXPECT_EQ(scenario->category, std::nullopt);
}

// Pins down the merge rules. A key that the document holds wins over the record, even with an
// empty text; a null or missing name or description is filled from the record; the id is the
// record's. A document of the wrong form gives no scenario, and through load() each case also
// checks that no error escapes.
TEST(AmplifyScenarioRepository, MergesRecordFieldsIntoTheDocument) {
    const QJsonObject fullRecord{{u"sourceLanguage"_s, u"en"_s}, {u"targetLanguage"_s, u"fr"_s},
                                 {u"cefrLevel"_s, u"B1"_s},      {u"topic"_s, u"travel"_s},
                                 {u"name"_s, u"Record name"_s},  {u"description"_s, u"Record d"_s}};
    // Parses the base document anew for each call, so changes of one case do not reach another. An
    // undefined value removes the key, while a JSON null is stored as null.
    const auto withDocument = [](std::initializer_list<std::pair<QString, QJsonValue>> changes) {
        QJsonObject document = QJsonDocument::fromJson(kSentencesDocument).object();
        for (const auto &[key, value] : changes) {
            if (value.isUndefined())
                document.remove(key);
            else
                document[key] = value;
        }
        return QJsonValue(
            QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)));
    };
    // Undefined stands for "no such key" and differs from the null that a plain QJsonValue()
    // makes; the merge cases need both.
    const QJsonValue absent(QJsonValue::Undefined);
    const struct {
        const char *name;
        QJsonValue document;
        QJsonObject record;
        // A failed ASSERT returns from the function it stands in, here just the check, so the
        // cases after it still run.
        std::function<void(const std::optional<Scenario> &)> check;
    } cases[] = {
        {"document id replaced by the record id", withDocument({{u"id"_s, u"other"_s}}), fullRecord,
         [](const auto &s) {
             ASSERT_TRUE(s);
             EXPECT_EQ(s->id, u"scn-42");
         }},
        {"empty name kept", withDocument({{u"name"_s, u""_s}}), fullRecord,
         [](const auto &s) {
             ASSERT_TRUE(s);
             EXPECT_EQ(s->name, u"");
         }},
        {"null name and missing description filled",
         withDocument({{u"name"_s, QJsonValue()}, {u"description"_s, absent}}), fullRecord,
         [](const auto &s) {
             ASSERT_TRUE(s);
             EXPECT_EQ(s->name, u"Record name");
             EXPECT_EQ(s->description, u"Record d");
         }},
        {"document values win over the record",
         withDocument({{u"targetLanguage"_s, u"de"_s}, {u"category"_s, u"mine"_s}}), fullRecord,
         [](const auto &s) {
             // The record offers "fr" and "travel", so these values can only come from the
             // document.
             ASSERT_TRUE(s);
             EXPECT_EQ(s->targetLanguage, u"de");
             EXPECT_EQ(s->category, u"mine"_s);
         }},
        {"null sourceLanguage in the document is kept and fails",
         withDocument({{u"sourceLanguage"_s, QJsonValue()}}), fullRecord,
         [](const auto &s) { EXPECT_FALSE(s); }},
        {"record sourceLanguage null gives en",
         withDocument({}),
         {{u"sourceLanguage"_s, QJsonValue()}},
         [](const auto &s) {
             // The null is in the record this time and counts as missing, so the default applies.
             // The same null in the document, one case earlier, makes the load fail.
             ASSERT_TRUE(s);
             EXPECT_EQ(s->sourceLanguage, u"en");
         }},
        {"both shapes: sentences win",
         withDocument({{u"segments"_s, QJsonArray{u"not even a segment"_s}}}), fullRecord,
         [](const auto &s) {
             // The segments list holds a bare string, which is no segment; the load can succeed
             // only if that list is left alone once sentences are there.
             ASSERT_TRUE(s);
             EXPECT_EQ(s->sentences.size(), 1);
         }},
        {"example_sentence_target missing fails",
         QJsonValue(uR"({"name": "n", "description": "d", "segments": [{"id": "1",
            "source_text": "a", "target_text": "b",
            "highlighted_vocabulary": [{"word": "x", "translation": "y"}]}]})"_s),
         fullRecord, [](const auto &s) { EXPECT_FALSE(s); }},
        {"segments not a list", QJsonValue(uR"({"name": "n", "description": "d",
            "segments": {"id": "1"}})"_s),
         fullRecord, [](const auto &s) { EXPECT_FALSE(s); }},
        {"speaker_meta not a map", QJsonValue(uR"({"name": "n", "description": "d",
            "segments": [{"id": "1", "speaker_meta": "Ana", "source_text": "a",
            "target_text": "b"}]})"_s),
         fullRecord, [](const auto &s) { EXPECT_FALSE(s); }},
        {"scenario is a map, not text", QJsonValue(QJsonObject{{u"name"_s, u"n"_s}}), fullRecord,
         [](const auto &s) { EXPECT_FALSE(s); }},
        {"scenario text is not JSON", QJsonValue(u"{broken"_s), fullRecord,
         [](const auto &s) { EXPECT_FALSE(s); }},
        {"scenario text is a list", QJsonValue(u"[1]"_s), fullRecord,
         [](const auto &s) { EXPECT_FALSE(s); }},
        {"scenario null", QJsonValue(), fullRecord, [](const auto &s) { EXPECT_FALSE(s); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.client.enqueueData(recordData(c.document, c.record));
        c.check(f.load());
    }
}

TEST(AmplifyScenarioRepository, RetriesThrottlingWithBackOff) {
    {
        SCOPED_TRACE("429 then success");
        Fixture f;
        f.client.enqueueFailure(HttpStatusException(429, u"Too Many Requests"_s, {}));
        f.client.enqueueData(recordData(kSentencesDocument));
        EXPECT_TRUE(f.load());
        // The wait is 1000 ms plus a jitter below 500: 1000 + 123 % 500 = 1123.
        EXPECT_EQ(f.sleeper.waits(), (std::vector<milliseconds>{milliseconds(1123)}));
        EXPECT_EQ(f.random.bounds, (std::vector<std::uint32_t>{500}));
        EXPECT_EQ(f.client.sent().size(), 2u);
        // A retry is a new request with its own id, not the first one sent again.
        EXPECT_NE(f.client.sent()[0].request.requestId(), f.client.sent()[1].request.requestId());
    }
    {
        SCOPED_TRACE("throttled three times");
        Fixture f;
        // Has to exist before the load, because it is there to collect the lines written during
        // it.
        diag::ScopedCapture capture;
        for (int i = 0; i < 3; ++i)
            f.client.enqueueFailure(HttpStatusException(429, u"Too Many Requests"_s, {}));
        // Running out of retries gives an empty result, not an error: load() still expects ok().
        EXPECT_FALSE(f.load());
        // The base doubles while the jitter stays: 1000 + 123, then 2000 + 123. The third failure
        // ends the load without a further wait, so three sends go with two waits.
        EXPECT_EQ(f.sleeper.waits(),
                  (std::vector<milliseconds>{milliseconds(1123), milliseconds(2123)}));
        EXPECT_EQ(f.client.sent().size(), 3u);
#ifndef VAMU_RELEASE_BUILD  // debug diagnostics are not written in release builds
        EXPECT_TRUE(capture.contains(
            u"[AmplifyScenarioRepository] 🔄 Rate limited, retry 2/2 after 2123ms"));
        EXPECT_TRUE(capture.contains(u"Error fetching scenario: HttpStatusException: HTTP 429"));
#endif
    }
    // The sends field is the number of requests expected: 2 for a failure that is retried, 1 for
    // one that ends the load. The kind of exception decides, not its wording, as the last case
    // shows. An exception_ptr lets one table hold different exception types.
    const struct {
        const char *name;
        std::exception_ptr failure;
        size_t sends;
    } failures[] = {
        {"a throttled answer",
         std::make_exception_ptr(GraphQLException(GraphQLFailureKind::Throttled, u"slow"_s)), 2},
        {"a server error",
         std::make_exception_ptr(HttpStatusException(500, u"Internal Server Error"_s, {})), 1},
        {"no answer", std::make_exception_ptr(NetworkException(u"GetScenario: timed out"_s)), 1},
        {"throttling only in the words",
         std::make_exception_ptr(BackendException(u"Rate Exceeded"_s)), 1},
    };
    for (const auto &c : failures) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.client.enqueue(c.failure);
        // The good answer is queued only where a retry is due, which is also the only way such a
        // case can end with a scenario.
        if (c.sends == 2) f.client.enqueueData(recordData(kSentencesDocument));
        EXPECT_EQ(f.load().has_value(), c.sends == 2);
        EXPECT_EQ(f.client.sent().size(), c.sends);
    }
}

// An answer that arrived but has no usable record is final. Throttling words in the errors of such
// an answer bring no retry here, whereas the thrown exception of kind Throttled in the test above
// does.
TEST(AmplifyScenarioRepository, AnswersWithoutARecordGiveNullWithoutRetry) {
    const struct {
        const char *name;
        GraphQLResponse response;
    } cases[] = {
        {"getScenario null", GraphQLResponse::withDataText(u"{\"getScenario\":null}"_s)},
        {"GraphQL errors, even throttling ones",
         FakeGraphQLClient::errorResponse({u"429 ThrottlingException"_s})},
        {"no data", {std::nullopt, {}}},
        {"data not JSON", GraphQLResponse::withDataText(u"nope"_s)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.client.enqueue(c.response);
        EXPECT_FALSE(f.load());
        EXPECT_EQ(f.client.sent().size(), 1u);
        EXPECT_TRUE(f.sleeper.waits().empty());
    }
}
