/*
 * Follows one new learner from sign-up through a profile, a roadmap, a generated lesson, its
 * progress, the completed roadmap step, XP and history, with the in-process cloud behind every
 * repository. Each helper writes through the app's own services and reads the result back, and the
 * lesson progress is also read from a second installation. The scenario id of the generated
 * content links the parts: it loads the lesson and its games, keys the progress, and is stored on
 * the roadmap step and in the history. The order matters where a helper expects untouched counters
 * or a first award.
 */
#include <functional>
#include <utility>

#include "account/user_profile_service.h"
#include "data/history/history_repository.h"
#include "data/lesson/exercise_repository.h"
#include "data/lesson/scenario_repository.h"
#include "data/lesson_progress/amplify_lesson_progress_api.h"
#include "data/lesson_progress/amplify_lesson_progress_repository.h"
#include "data/lesson_progress/lesson_progress_repository.h"
#include "data/lesson_progress/local_lesson_progress_repository.h"
#include "data/progress/progress_repository.h"
#include "domain/exercise.h"
#include "domain/phrase_card.h"
#include "journey/journey_fixture.h"
#include "roadmap/learning/learning_progress_service.h"

using namespace Qt::StringLiterals;

namespace {

// The content object the lesson games read out of the repository's data text.
QJsonObject contentOf(const QString &data) {
    // The data text is JSON that holds JSON: the member's value is itself a string to be parsed
    // again. For example, {"getExerciseForScenario": "{\"a\":1}"} gives the object {"a":1}.
    const QJsonValue member =
        QJsonDocument::fromJson(data.toUtf8()).object().value(u"getExerciseForScenario");
    // A missing member or one that is not a string becomes empty text, which parses to an empty
    // object instead of stopping the test here.
    return QJsonDocument::fromJson(member.toString().toUtf8()).object();
}

// Each game of a lesson, read by the game's own reader: how many items it found.
const std::pair<QString, std::function<qsizetype(const QJsonObject &)>> kExerciseReaders[] = {
    {u"sentenceScramble"_s,
     [](const QJsonObject &json) {
         return SentenceScrambleExercises::fromJson(json).exercises.size();
     }},
    {u"fillInBlank"_s,
     [](const QJsonObject &json) { return FillInBlankExercises::fromJson(json).exercises.size(); }},
    {u"matchingPairs"_s,
     [](const QJsonObject &json) {
         return MatchingPairsExercise::fromJson(json).correctPairs.size();
     }},
    {u"swipe"_s,
     [](const QJsonObject &json) { return SwipeExercise::fromJson(json).cards.size(); }},
    {u"phraseDrill"_s,
     [](const QJsonObject &json) { return PhraseDrill::fromJson(json).phrases.size(); }},
};

// Helpers that return nothing use ASSERT, which ends just that helper. Those that return a value
// use EXPECT and hand back an empty object on failure, because ASSERT needs a void function.
class LessonJourneyTest : public JourneyTest {
protected:
    // Onboarding's profile goes to the cloud, is read back whole, then changed once.
    static void createProfile(JourneyApp &app) {
        ProfileSyncInput input;
        input.nativeLanguageCode = u"en"_s;
        input.targetLanguageCode = u"de"_s;
        input.cefrLevel = u"A1"_s;
        input.motivation = u"travel"_s;
        input.dailyGoalMinutes = 15;
        input.interests = {u"music"_s, u"travel"_s};
        input.hobbies = {u"chess"_s};
        // The spaces around the word are deliberate input: the profile must come back with
        // "Engineer", so they have to be trimmed on the way.
        input.profession = u" Engineer "_s;
        input.preferredTopics = {u"food"_s};
        input.displayName = u"Ada"_s;
        input.avatarId = u"fox"_s;
        input.ageGroup = u"25-34"_s;
        input.gender = u"female"_s;
        input.correctionStyle = u"gentle"_s;
        input.tutorPersonality = u"friendly"_s;
        input.onboardingCompletedAt = DateTime::utc(2026, 12, 1);
        ASSERT_TRUE(*runTask(app.get<UserProfileService>().syncProfile(input)).value);
        // The result is an optional within an optional. value_or() folds a failed call and an
        // absent profile into one empty value, so a single assertion covers both.
        const auto read =
            runTask(app.get<UserProfileService>().fetchUserProfile()).value.value_or(std::nullopt);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->nativeLanguage, u"en"_s);
        // The display name sent above comes back under another field name, nickname.
        EXPECT_EQ(read->nickname, u"Ada"_s);
        EXPECT_EQ(read->avatarId, u"fox"_s);
        EXPECT_EQ(read->ageGroup, u"25-34"_s);
        EXPECT_EQ(read->gender, u"female"_s);
        EXPECT_EQ(read->profession, u"Engineer"_s);
        EXPECT_EQ(read->interests, (QStringList{u"music"_s, u"travel"_s}));
        EXPECT_EQ(read->hobbies, QStringList{u"chess"_s});
        // The one motivation sent is expected in two places, as the single learning objective and
        // as the motivation itself.
        EXPECT_EQ(read->learningObjectives, QStringList{u"travel"_s});
        EXPECT_EQ(read->motivation, u"travel"_s);
        EXPECT_EQ(read->preferredTopics, QStringList{u"food"_s});
        EXPECT_EQ(read->dailyGoalMinutes, 15);
        EXPECT_EQ(read->correctionStyle, u"gentle"_s);
        EXPECT_EQ(read->tutorPersonality, u"friendly"_s);
        // The input carries no such time, so its presence is checked and not its value.
        EXPECT_TRUE(read->updatedAt);

        // The same input is sent again with one field changed. The nickname is read once more
        // below to show that the second write updated the profile without losing it.
        input.dailyGoalMinutes = 20;
        ASSERT_TRUE(*runTask(app.get<UserProfileService>().syncProfile(input)).value);
        const auto changed =
            runTask(app.get<UserProfileService>().fetchUserProfile()).value.value_or(std::nullopt);
        ASSERT_TRUE(changed);
        EXPECT_EQ(changed->dailyGoalMinutes, 20);
        EXPECT_EQ(changed->nickname, u"Ada"_s);
    }

    // Gives the lesson that the history entry is later built from. An empty Scenario is returned
    // if it cannot be read.
    static Scenario loadLesson(JourneyApp &app, const QString &scenarioId) {
        const auto scenario = runTask(app.get<IScenarioRepository>().getScenario(scenarioId)).value;
        EXPECT_TRUE(scenario && *scenario) << scenarioId.toStdString();
        // EXPECT does not stop the function, so this guard is needed before the value is
        // dereferenced. The outer optional is empty when the call failed, the inner one when there
        // is no such scenario.
        if (!scenario || !*scenario) return {};
        EXPECT_EQ((*scenario)->id, scenarioId);
        EXPECT_EQ((*scenario)->targetLanguage, u"de"_s);
        EXPECT_EQ((*scenario)->cefrLevel, u"A1"_s) << "the roadmap's level";
        EXPECT_FALSE((*scenario)->sentences.isEmpty());
        playEveryGame(app, scenarioId);
        return **scenario;
    }

    // Plays no moves: a game passes when its own reader finds at least one item in the stored
    // content.
    static void playEveryGame(JourneyApp &app, const QString &scenarioId) {
        for (const auto &[name, count] : kExerciseReaders) {
            // Adds the game's name to a failure message, since all games share the assertions
            // below.
            SCOPED_TRACE(name.toStdString());
            const auto data =
                runTask(app.get<IExerciseRepository>().getExerciseByName(scenarioId, name)).value;
            // A game without data ends the loop, so the games after it in the table are not tried.
            ASSERT_TRUE(data && *data);
            EXPECT_GT(count(contentOf(**data)), 0);
        }
    }

    // Not static like the other helpers, because it needs the fixture's cloud to start a second
    // installation.
    void saveAndReadLessonProgress(JourneyApp &app, const QString &scenarioId) {
        // The values mix a whole number, a fraction, a boolean, a list with a non-ASCII word and a
        // nested map, so the comparisons below show that each kind survives storage and the cloud.
        // The deepDive entry has progress but is not passed as a completed step, so completedSteps
        // must still hold reading alone.
        const StepProgress steps{
            {u"reading"_s, QVariantMap{{u"score"_s, 8},
                                       {u"secondsRead"_s, 31.5},
                                       {u"finished"_s, true},
                                       {u"attempted"_s, QVariantList{u"hallo"_s, u"tschüss"_s}}}},
            {u"deepDive"_s, QVariantMap{{u"opened"_s, QVariantMap{{u"phrase-1"_s, 2}}}}}};
        ASSERT_TRUE(runTask(app.get<LessonProgressRepository>().saveProgress({u"reading"_s},
                                                                             scenarioId, steps))
                        .ok());
        // Marks the lesson as complete although one step is listed as done: the flag is kept apart
        // from the list of steps.
        ASSERT_TRUE(runTask(app.get<LessonProgressRepository>().markCompleted(scenarioId)).ok());
        // The cloud is read directly next, so the pending writes must have arrived by then.
        ASSERT_TRUE(runTask(app.get<LessonProgressRepository>().cloudWritesSettled()).ok());
        // This repository is built straight on the GraphQL client, so the answer shows what the
        // cloud holds and cannot come from the device's own copy.
        AmplifyLessonProgressApi api(app.graphql());
        AmplifyLessonProgressRepository cloudCopy(
            api, AmplifyLessonProgressRepository::defaultUserId(app.currentUser()));
        const auto cloudRecord = runTask(cloudCopy.getProgress(scenarioId)).value;
        ASSERT_TRUE(cloudRecord && *cloudRecord);
        EXPECT_EQ((*cloudRecord)->completedSteps, QStringList{u"reading"_s});
        EXPECT_TRUE((*cloudRecord)->isFullyCompleted);
        const auto read =
            runTask(app.get<LessonProgressRepository>().getProgress(scenarioId)).value;
        ASSERT_TRUE(read && *read);
        EXPECT_EQ((*read)->completedSteps, QStringList{u"reading"_s});
        EXPECT_EQ((*read)->stepProgress, steps);
        EXPECT_TRUE((*read)->isFullyCompleted);

        const QString userId = runTask(app.currentUser().sub()).value.value_or(QString());
        // The same learner on a new installation with an empty folder: a record found there has
        // come from the cloud.
        JourneyApp other(cloud, userId);
        const auto elsewhere =
            runTask(other.get<LessonProgressRepository>().getProgress(scenarioId)).value;
        ASSERT_TRUE(elsewhere && *elsewhere);
        EXPECT_EQ((*elsewhere)->completedSteps, QStringList{u"reading"_s});
        EXPECT_EQ((*elsewhere)->stepProgress, steps);
        EXPECT_TRUE((*elsewhere)->isFullyCompleted);
        EXPECT_TRUE(*runTask(other.get<LessonProgressRepository>().isCompleted(scenarioId)).value);
        // This has to follow the reads above. The new device's own store starts empty, so the
        // record is there because those reads brought it in.
        const auto mirrored =
            runTask(other.get<LocalLessonProgressRepository>().getProgress(scenarioId)).value;
        ASSERT_TRUE(mirrored && *mirrored) << "the cloud copy is kept on the new device";
        EXPECT_TRUE((*mirrored)->isFullyCompleted);
        // The local record keeps its step progress in a form that has to be parsed before it can
        // be compared with the original map.
        EXPECT_EQ(LocalLessonProgressRepository::parseStepProgress(**mirrored), steps);
    }

    // Completes step 0's main activity, then its two mandatory satellites; only the last
    // write counts the step and moves the learner on.
    static void completeStep(JourneyApp &app, const Roadmap &roadmap, const QString &contentId) {
        // Both values go with the first write alone. They are checked after the satellite writes,
        // which must leave them in place.
        NodeProgressOptions options;
        options.accuracy = 90;
        options.generatedContentId = contentId;
        const auto main = runTask(app.get<IRoadmapRepository>().updateNodeProgress(
            *roadmap.id, 0, u"completed"_s, options));
        ASSERT_TRUE(main.ok()) << main.errorText().toStdString();
        // The main activity is done, but two satellites are still open, so no step is counted and
        // the learner stays at index 0.
        expectTotals(app, *roadmap.id, 0, 0);
        // Matches the listening and reading satellites that the draft roadmap gives its first
        // step.
        for (int satellite = 0; satellite < 2; ++satellite) {
            const auto done = runTask(app.get<IRoadmapRepository>().updateSatelliteProgress(
                *roadmap.id, 0, satellite, u"completed"_s));
            ASSERT_TRUE(done.ok()) << done.errorText().toStdString();
        }
        // With the second satellite done, the completed count goes from 0 to 1 and the current
        // index moves from step 0 to step 1.
        const Roadmap read = expectTotals(app, *roadmap.id, 1, 1);
        // A failed read gives an empty roadmap, so the list is checked before its first step is
        // used.
        ASSERT_FALSE(read.steps.isEmpty());
        EXPECT_EQ(read.steps[0].status, u"completed"_s);
        EXPECT_EQ(read.steps[0].accuracy, 90);
        EXPECT_EQ(read.steps[0].generatedContentId, contentId);
        EXPECT_TRUE(read.steps[0].completedAt);
    }

    // The roadmap as the cloud now has it, with its counters checked.
    static Roadmap expectTotals(JourneyApp &app, const QString &roadmapId, qint64 completed,
                                qint64 current) {
        // Reads the roadmap afresh by its id, so the counters are those stored after the latest
        // write and not the ones in the caller's copy.
        const auto read = runTask(app.get<IRoadmapRepository>().getRoadmapById(roadmapId)).value;
        EXPECT_TRUE(read && *read);
        if (!read || !*read) return {};
        EXPECT_EQ((*read)->totalNodesCompleted, completed);
        EXPECT_EQ((*read)->currentNodeIndex, current);
        return **read;
    }

    // The home screen finds the roadmap by language, by level and in the learner's list.
    static void findRoadmap(JourneyApp &app, const Roadmap &roadmap, const QString &userId) {
        // The three lookups take different keys but must all lead to the same roadmap id.
        const auto byLanguage =
            runTask(app.get<IRoadmapRepository>().getRoadmap(u"de"_s, userId)).value;
        ASSERT_TRUE(byLanguage && *byLanguage);
        EXPECT_EQ((*byLanguage)->id, roadmap.id);
        const auto byLevel =
            runTask(app.get<IRoadmapRepository>().getRoadmapByLevel(u"A1"_s, u"de"_s, userId))
                .value;
        ASSERT_TRUE(byLevel && *byLevel);
        EXPECT_EQ((*byLevel)->id, roadmap.id);
        // The next level and the step count are those of the draft: they are sent with the roadmap
        // and must survive saving.
        EXPECT_EQ((*byLevel)->nextLevel, u"A2"_s);
        EXPECT_EQ((*byLevel)->totalStepsInLevel, 3);
        const auto listed = runTask(app.get<IRoadmapRepository>().listByUser(userId)).value;
        ASSERT_TRUE(listed);
        // The learner saved one roadmap in this journey. The assertion also protects the call to
        // front() below.
        ASSERT_EQ(listed->size(), 1);
        EXPECT_EQ(listed->front().id, roadmap.id);
        EXPECT_EQ(listed->front().userId, userId);
    }

    static void awardLessonXp(JourneyApp &app, const QString &scenarioId) {
        // The progress of the language is loaded first, because recordActivity() is given no
        // language of its own.
        ASSERT_TRUE(runTask(app.get<ILearningProgressService>().loadProgress(u"de"_s)).ok());
        const QJsonObject metadata{{u"scenarioId"_s, scenarioId},
                                   {u"completionPolicy"_s, u"core_gates"_s}};
        ASSERT_TRUE(runTask(app.get<ILearningProgressService>().recordActivity(u"lesson_complete"_s,
                                                                               metadata))
                        .ok());
        ASSERT_TRUE(app.get<ILearningProgressService>().currentProgress());
        // The amount itself is left open. It must be above zero, and the stored record must agree
        // with what the service shows.
        const qint64 awarded = app.get<ILearningProgressService>().currentProgress()->totalXp;
        EXPECT_GT(awarded, 0);
        const auto read = runTask(app.get<IProgressRepository>().getProgress(u"de"_s)).value;
        ASSERT_TRUE(read && *read);
        EXPECT_EQ((*read)->totalXp, awarded);
        // Today's XP equals the total because the learner is new and has earned nothing on an
        // earlier day; for the same reason the streak is 1.
        EXPECT_EQ((*read)->todayXp, awarded);
        EXPECT_EQ((*read)->currentStreak, 1);
        EXPECT_EQ((*read)->level, app.get<ILearningProgressService>().currentProgress()->level);
    }

    // Takes the lesson as it was loaded, so the history entry is compared with real generated
    // content. The item gets neither an id nor a user here.
    static void saveHistory(JourneyApp &app, const Scenario &lesson, const QString &scenarioId) {
        HistoryItem item;
        item.scenarioId = scenarioId;
        item.name = lesson.name;
        item.description = lesson.description;
        item.cefrLevel = lesson.cefrLevel;
        item.category = lesson.category;
        // The lesson's name serves as the topic too, so both fields must come back with the same
        // text.
        item.topic = lesson.name;
        item.sourceLang = lesson.sourceLanguage;
        item.targetLang = lesson.targetLanguage;
        ASSERT_TRUE(runTask(app.get<IHistoryRepository>().saveToHistory(item)).ok());
        const auto listed = runTask(app.get<IHistoryRepository>().loadHistory(u"de"_s)).value;
        ASSERT_TRUE(listed);
        // A first entry for this learner, so one item is expected, and front() is valid after this
        // check.
        ASSERT_EQ(listed->size(), 1);
        const HistoryItem &read = listed->front();
        EXPECT_EQ(read.scenarioId, scenarioId);
        EXPECT_EQ(read.name, lesson.name);
        EXPECT_EQ(read.description, lesson.description);
        EXPECT_EQ(read.cefrLevel, lesson.cefrLevel);
        EXPECT_EQ(read.category, lesson.category);
        EXPECT_EQ(read.topic, lesson.name);
        EXPECT_EQ(read.sourceLang, lesson.sourceLanguage);
        EXPECT_EQ(read.targetLang, u"de"_s);
        // The id was not set on the item, so it has to be given during saving; its value is not
        // foreseeable, just that it is not empty.
        EXPECT_FALSE(read.id.isEmpty());
        // The owner is filled in from the signed-in user. A failed lookup yields an empty
        // optional, which equals no string, so it would fail the check as well.
        EXPECT_EQ(read.userId, runTask(app.currentUser().sub()).value);
    }
};

}  // namespace

// Uses a real sign-up in place of a ready-made user, so the calls carry the tokens of that
// sign-in. A helper that fails does not stop those after it, so one fault can show up as several
// failures.
TEST_F(LessonJourneyTest, FromSignUpToACompletedLessonStep) {
    JourneyApp app(cloud);
    const QString userId = signUpAndSignIn(app, u"ada@example.com"_s);
    ASSERT_FALSE(userId.isEmpty());
    createProfile(app);

    const Roadmap roadmap = saveRoadmap(app.get<IRoadmapRepository>(), userId);
    ASSERT_TRUE(roadmap.id);
    // Content is made for step 0, the step with the two satellites that completeStep() works
    // through.
    const ContentGenerationJob job = readyContent(app.get<IRoadmapRepository>(), *roadmap.id, 0);
    ASSERT_TRUE(job.scenarioContentId);
    const QString scenarioId = *job.scenarioContentId;

    const Scenario lesson = loadLesson(app, scenarioId);
    saveAndReadLessonProgress(app, scenarioId);
    // Needs the roadmap with its counters still at zero, so nothing before this may complete a
    // step.
    completeStep(app, roadmap, scenarioId);
    findRoadmap(app, roadmap, userId);
    // Has to be the learner's first day of earning XP, since today's amount is compared with the
    // total.
    awardLessonXp(app, scenarioId);
    saveHistory(app, lesson, scenarioId);
}
