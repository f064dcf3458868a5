/*
 * Runs the scenario and exercise repositories through the HTTP GraphQL client against the local
 * cloud of the fixture, and compares what they load with the lesson corpus. Faults injected into
 * the cloud stand for throttling and server errors, while the recording sleeper shows which waits
 * they caused. The last test goes from a saved roadmap through a content job to its lesson, then
 * changes the stored roadmap row with SQL and loads again.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "data/database/sqlite.h"
#include "data/lesson/amplify_exercise_repository.h"
#include "data/lesson/amplify_scenario_repository.h"
#include "data/roadmap/amplify_roadmap_repository.h"
#include "domain/phrase_card.h"
#include "localcloud/corpus/lesson_corpus.h"
#include "support/fixed_current_user.h"
#include "support/fixed_time.h"
#include "support/local_cloud_fixture.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

namespace {

// Gives the largest value allowed, so the waits show the upper end of their range: a bound of 500
// gives 499. A bound of zero would wrap round to the largest 32-bit number.
class MaxJitter final : public RandomSource {
public:
    std::uint32_t nextInt(std::uint32_t bound) override { return bound - 1; }
    double nextDouble() override { return 0.0; }
};

// The first lesson of each stored shape.
QString firstIdOfShape(LessonCorpus::StoredShape shape) {
    for (const auto &entry : LessonCorpus::entries())
        if (entry.shape == shape) return entry.scenario.id;
    // An empty id means that no entry has this shape; the caller has to check for it.
    return {};
}

// The content object that ExerciseService reads out of the repository's data text.
QJsonObject contentOf(const std::optional<QString> &data) {
    if (!data) return {};
    // The member is a string that holds JSON again, hence the second parse. A null member or
    // broken text ends as an empty object, the same as no data at all.
    const QJsonValue member =
        QJsonDocument::fromJson(data->toUtf8()).object().value(u"getExerciseForScenario");
    return QJsonDocument::fromJson(member.toString().toUtf8()).object();
}

// The order of the members matters: the fixture makes the client, and both repositories keep using
// that client and so must be built after it and destroyed before it. Each test gets a new object,
// so the recorded waits start from none.
class LessonContentLocalCloudTest : public ::testing::Test {
protected:
    LocalCloudFixture fixture;
    std::unique_ptr<HttpGraphQLClient> client = fixture.makeClient();
    RecordingSleeper sleeper;
    MaxJitter jitter;
    AmplifyScenarioRepository scenarios{*client, sleeper, &jitter};
    AmplifyExerciseRepository exercises{*client};

    // Expects the task itself to end well even where the test wants no lesson: a failed fetch has
    // to come back as an empty result, not as an error.
    std::optional<Scenario> load(const QString &id) {
        auto outcome = runTask(scenarios.getScenario(id));
        EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        return outcome.value ? *outcome.value : std::nullopt;
    }
    // Returns the data text as it came. An exercise that does not exist is therefore a text with a
    // null member, not nullopt.
    std::optional<QString> exercise(const QString &id, const QString &name) {
        auto outcome = runTask(exercises.getExerciseByName(id, name));
        EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        return outcome.value ? *outcome.value : std::nullopt;
    }
};

}  // namespace

TEST_F(LessonContentLocalCloudTest, ScenariosLoadInBothStoredShapes) {
    for (const auto shape :
         {LessonCorpus::StoredShape::Sentences, LessonCorpus::StoredShape::Segments}) {
        const QString id = firstIdOfShape(shape);
        SCOPED_TRACE(id.toStdString());
        ASSERT_FALSE(id.isEmpty());
        const auto scenario = load(id);
        ASSERT_TRUE(scenario);
        // Compares the whole scenario, so both stored shapes must read back to exactly what the
        // corpus holds.
        EXPECT_EQ(*scenario, LessonCorpus::find(id)->scenario);
    }
    EXPECT_FALSE(load(u"no-such-lesson"_s));
    // An unknown lesson is an answer like any other and must not set off the retry.
    EXPECT_TRUE(sleeper.waits().empty());
}

TEST_F(LessonContentLocalCloudTest, ThrottledLoadsWaitAndRetry) {
    const QString id = LessonCorpus::scenarioIdFor(u"de"_s, u"B1"_s, 0);
    // Two faults use up the first two sends and the third gets through. With the jitter at 499 the
    // waits are 1000 + 499 and 2000 + 499.
    fixture.inject({.operation = u"GetScenario"_s,
                    .count = 2,
                    .kind = localcloud::FaultKind::HttpStatus,
                    .status = 429,
                    .body = R"({"message":"Rate Exceeded"})"});
    EXPECT_TRUE(load(id));
    EXPECT_EQ(sleeper.waits(), (std::vector<milliseconds>{milliseconds(1499), milliseconds(2499)}));

    // Three faults cover all the sends that one load makes, so this load has to give up.
    fixture.inject({.operation = u"GetScenario"_s,
                    .count = 3,
                    .kind = localcloud::FaultKind::HttpStatus,
                    .status = 429});
    EXPECT_FALSE(load(id));
    // The sleeper still holds the waits of the load before: 2 + 2 = 4.
    EXPECT_EQ(sleeper.waits().size(), 4u);
    // No fault left over means that the load really made three sends.
    EXPECT_EQ(fixture.cloud().faults().pendingCalls(u"GetScenario"_s), 0);

    // A server error is not throttling: one send, no wait.
    fixture.inject({.operation = u"GetScenario"_s,
                    .count = 1,
                    .kind = localcloud::FaultKind::HttpStatus,
                    .status = 500});
    EXPECT_FALSE(load(id));
    EXPECT_EQ(sleeper.waits().size(), 4u);
}

TEST_F(LessonContentLocalCloudTest, GamesAndPhraseDrillRead) {
    const QString id = LessonCorpus::scenarioIdFor(u"es"_s, u"A2"_s, 1);
    const auto scramble = SentenceScrambleExercises::fromJson(
        contentOf(exercise(id, exerciseTypeWireName(ExerciseType::sentenceScramble))));
    EXPECT_EQ(scramble.exercises.size(), 6);
    EXPECT_EQ(scramble.exercises[0].targetLanguage, u"es");

    EXPECT_FALSE(FillInBlankExercises::fromJson(contentOf(exercise(id, u"fillInBlank"_s)))
                     .exercises.isEmpty());
    EXPECT_FALSE(MatchingPairsExercise::fromJson(contentOf(exercise(id, u"matchingPairs"_s)))
                     .correctPairs.isEmpty());
    // Reads by the enum value where the others read by name. The task result is an optional within
    // an optional; value_or flattens it, so a failed task looks like missing data and fails the
    // check on the cards.
    const auto swipeData =
        runTask(exercises.getExercise(id, ExerciseType::swipe)).value.value_or(std::nullopt);
    EXPECT_FALSE(SwipeExercise::fromJson(contentOf(swipeData)).cards.isEmpty());
    const PhraseDrill drill = PhraseDrill::fromJson(contentOf(exercise(id, u"phraseDrill"_s)));
    EXPECT_GE(drill.phrases.size(), 3);

    // An unknown exercise and an unknown lesson give the same answer: data with a null member.
    EXPECT_EQ(exercise(id, u"crossword"_s), u"{\"getExerciseForScenario\":null}"_s);
    EXPECT_EQ(exercise(u"no-such-lesson"_s, u"swipe"_s), u"{\"getExerciseForScenario\":null}"_s);
}

TEST_F(LessonContentLocalCloudTest, RefusesCallsWithoutAUserOrVariables) {
    // Built by hand because the repository fills in the id itself. The query declares $id as
    // required, but the variables are empty.
    const QByteArray body =
        QJsonDocument(
            QJsonObject{
                {u"query"_s, u"query GetScenario($id: ID!) { getScenario(id: $id) { id } }"_s},
                {u"variables"_s, QJsonObject{}},
                {u"operationName"_s, u"GetScenario"_s}})
            .toJson(QJsonDocument::Compact);
    const RawHttpAnswer missingId =
        fixture.post(u"/graphql"_s, body, fixture.tokenHeaders(u"user-1"_s));
    const QJsonObject error = missingId.json().value(u"errors").toArray().at(0).toObject();
    EXPECT_EQ(error.value(u"errorType").toString(), u"ValidationError");
    EXPECT_TRUE(missingId.json().value(u"data").isNull());

    // The same body without token headers is refused by the HTTP status, whereas the missing
    // variable came back as a GraphQL error.
    const RawHttpAnswer anonymous = fixture.post(u"/graphql"_s, body);
    EXPECT_NE(anonymous.status, 200);

    // With an empty sub there is no user behind the client's calls. The load then finds no lesson,
    // and again without an error.
    fixture.setSub({});
    EXPECT_FALSE(load(LessonCorpus::scenarioIdFor(u"fr"_s, u"A1"_s, 0)));
}

TEST_F(LessonContentLocalCloudTest, AStepsGeneratedLessonIsTheCorpusLessonOfItsRoadmap) {
    FixedCurrentUser user(u"user-1"_s);
    AmplifyRoadmapRepository roadmaps(*client, user);
    Roadmap draft;
    draft.userId = u"user-1"_s;
    draft.targetLanguage = u"es"_s;
    draft.cefrLevel = u"A2"_s;
    // Two steps, so that step 1 exists when content is requested for it. The same 1 is the last
    // argument of the corpus id that the lesson is compared with below.
    draft.steps = {RoadmapStep{}, RoadmapStep{}};
    const auto saved = runTask(roadmaps.saveRoadmap(draft));
    ASSERT_TRUE(saved.ok()) << saved.errorText().toStdString();
    const QString roadmapId = saved.value->id.value_or(QString());

    auto job = runTask(roadmaps.ensureNodeContent(roadmapId, 1, u"en"_s));
    ASSERT_TRUE(job.ok() && job.value->has_value());
    std::optional<ContentGenerationJob> current = *job.value;
    // At most five polls, so a job that never gets ready ends at the assertion after the loop
    // instead of hanging the test.
    for (int poll = 0; poll < 5 && !current->isScenarioReady(); ++poll) {
        auto next = runTask(roadmaps.getContentJob(current->id));
        ASSERT_TRUE(next.ok() && next.value->has_value());
        current = *next.value;
    }
    ASSERT_TRUE(current->isScenarioReady());
    const QString scenarioId = current->scenarioContentId.value_or(QString());

    const auto lesson = load(scenarioId);
    ASSERT_TRUE(lesson.has_value()) << "the learner would see \"Scenario not found\"";
    EXPECT_EQ(lesson->id, scenarioId);
    EXPECT_EQ(lesson->targetLanguage, u"es");
    const auto corpus = LessonCorpus::find(LessonCorpus::scenarioIdFor(u"es"_s, u"A2"_s, 1));
    ASSERT_NE(corpus, nullptr);
    // The lesson carries the id of the roadmap's content, not that of the corpus entry, so the two
    // scenarios cannot be compared whole.
    EXPECT_EQ(lesson->sentences.size(), corpus->scenario.sentences.size());
    EXPECT_TRUE(exercise(scenarioId, u"fillInBlank"_s).has_value());
    EXPECT_FALSE(load(u"scenario-roadmap-999-1"_s).has_value());

    // The lesson follows the roadmap's record as it stands, whoever wrote it and however.
    const auto write = [&](const char *sql) {
        SqliteStatement statement = fixture.cloud().store().database().prepare(sql);
        statement.bind(1, roadmapId);
        statement.run();
    };
    // The first target line tells which lesson was served; an empty string means no lesson or one
    // without sentences.
    const auto firstLine = [&](const QString &id) {
        const auto lesson = load(id);
        return lesson && !lesson->sentences.isEmpty() ? lesson->sentences.first().target.text
                                                      : QString();
    };
    const auto b1 = LessonCorpus::find(LessonCorpus::scenarioIdFor(u"es"_s, u"B1"_s, 1));
    ASSERT_NE(b1, nullptr);
    const QString a2Line = corpus->scenario.sentences.first().target.text;
    const QString b1Line = b1->scenario.sentences.first().target.text;
    // If both levels began with the same line, the checks below could not tell them apart.
    ASSERT_NE(a2Line, b1Line);
    write(
        "UPDATE roadmap_records SET record = json_set(record, '$.cefrLevel', 'B1') WHERE id = ?1");
    // The scenario id is the same as before and only the level in the record changed, so the
    // lesson is chosen when it is read, not fixed when the job finished.
    EXPECT_EQ(firstLine(scenarioId), b1Line);
    write("UPDATE roadmap_records SET record = 'not a record' WHERE id = ?1");
    EXPECT_FALSE(load(scenarioId).has_value()) << "a record that is not JSON names no lesson";
    // As the cloud stores a record: an insert that updates the one already there.
    write(
        "INSERT INTO roadmap_records (id, owner, record) VALUES (?1, 'user-1', "
        "json_object('targetLanguage', 'es', 'cefrLevel', 'A2')) "
        "ON CONFLICT(id) DO UPDATE SET record = excluded.record");
    // The broken record leaves no trace: once the row is valid again, the A2 lesson is back.
    EXPECT_EQ(firstLine(scenarioId), a2Line);
    write("DELETE FROM roadmap_records WHERE id = ?1");
    // Without its roadmap row the id names no lesson, even though the content job had finished.
    EXPECT_FALSE(load(scenarioId).has_value());
}
