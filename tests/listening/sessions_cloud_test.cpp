/*
 * Plays whole listening and reading sessions with the real cubits and repositories, which send
 * their GraphQL requests to a local cloud, while a fake player stands in for sound. The fixture
 * first loads a Spanish A1 roadmap and the learner's progress, since a finished session marks a
 * satellite step in that roadmap and adds XP to that progress. A test then opens a cubit, waits
 * until its state is ready, answers the questions and compares the cubit, the local roadmap and
 * what the cloud has stored. Other tests follow loads that end in an error state, because content
 * is unfinished or a quota refuses it. On the way out the cubits close before the services they
 * refer to are destroyed.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "core/documents_directory.h"
#include "data/history/amplify_history_repository.h"
#include "data/listening/amplify_listening_repository.h"
#include "data/listening/listening_cache_service.h"
#include "data/progress/amplify_progress_repository.h"
#include "data/quota/quota_signal.h"
#include "data/reading/amplify_reading_repository.h"
#include "data/roadmap/amplify_roadmap_generation_repository.h"
#include "data/roadmap/amplify_roadmap_repository.h"
#include "frame/analytics_service.h"
#include "listening/listening_cubit.h"
#include "listening/reading_cubit.h"
#include "localcloud/media/media_service.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/gen_ui_service.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/roadmap_cubit.h"
#include "roadmap/roadmap_learner_fixture.h"
#include "support/fake_audio_player.h"
#include "support/local_cloud_fixture.h"
#include "support/run_task.h"
#include "support/test_time.h"
#include "support/wait_until.h"

using namespace Qt::StringLiterals;

namespace {

// A learner of Spanish with a generated roadmap, whose listening and reading sessions come
// from the stand-in: the real repositories, progress service and roadmap holder.
class SessionsCloudTest : public RoadmapLearnerFixture {
protected:
    // The order follows the references: the service needs the generation repository, and the
    // roadmap cubit needs the service. A failed assertion here keeps the test body from running,
    // but TearDown still runs, so both objects it touches without a null check are built before
    // the first assertion.
    void SetUp() override {
        generation = std::make_unique<AmplifyRoadmapGenerationRepository>(*http);
        genUi = std::make_unique<GenUiService>(progress, history, *userContext, roadmaps,
                                               *generation, QuotaSignal::instance(), fast, fast);
        roadmapCubit = std::make_unique<RoadmapCubit>(*genUi, *userContext, roadmaps, celebrations,
                                                      storage, currentUser, fast, fast);
        QObject::connect(&celebrations, &StepCelebrationService::events,
                         [this](const CelebrationEvent &event) { celebrated.append(event); });
        // The roadmap has to be loaded first, because the session ids and the satellite checks in
        // the tests are built from it.
        ASSERT_TRUE(runTask(roadmapCubit->loadAndRefresh(u"A1"_s, u"es"_s)).ok());
        ASSERT_TRUE(roadmapCubit->state().roadmap.has_value());
        roadmapId = roadmapCubit->state().roadmap->id.value_or(QString());
        // Progress is loaded up front so that the XP a test notes at its start is the stored total
        // and not the 0 that totalXp gives without progress.
        ASSERT_TRUE(runTask(progress.loadProgress(u"es"_s)).ok());
    }
    // Closes the session cubits first, then waits for generation jobs still in flight, which use
    // the fixture's members, and drops the roadmap cubit last. The null checks are for a test that
    // opened just one kind of session.
    void TearDown() override {
        if (listening) (void)runTask(listening->close());
        if (reading) reading->close();
        waitUntil([&] { return genUi->jobsInFlight() == 0; });
        roadmapCubit.reset();
    }

    // The cubit takes ownership of the player, so the raw pointer is saved before the move and is
    // valid only as long as that cubit keeps its player. Playbacks finish at once, which brings a
    // part to its questions without the test driving any sound.
    void openListening(SessionArgs args) {
        auto owned = std::make_unique<FakeAudioPlayer>();
        player = owned.get();
        player->finishEachPlaybackAtOnce();
        listening = std::make_unique<ListeningCubit>(
            ListeningCubit::Services{listeningRepository, audioCache, progress, roadmaps,
                                     roadmapCubit.get(), celebrations},
            std::move(args), std::move(owned));
    }
    // Takes the same roadmap, progress and celebrations as the listening side, so both kinds of
    // session report to one learner.
    void openReading(SessionArgs args) {
        reading = std::make_unique<ReadingCubit>(
            ReadingCubit::Services{readingRepository, roadmaps, roadmapCubit.get(), progress,
                                   analytics, celebrations},
            std::move(args));
    }
    // The result holds an optional inside an optional: the outer one is empty when the request
    // failed, the inner one when no roadmap is stored. Both cases come out as nullopt.
    std::optional<Roadmap> cloudRoadmap() {
        return runTask(roadmaps.getRoadmap(u"es"_s, u"learner-1"_s)).value.value_or(std::nullopt);
    }
    // Looks at the first step alone. For example, 1 asks for that step's second satellite, the
    // reading one in these tests.
    bool satelliteDoneInCloud(int satellite) {
        const std::optional<Roadmap> stored = cloudRoadmap();
        return stored && stored->steps.at(0).satelliteSteps->at(satellite).status == u"completed";
    }
    [[nodiscard]] qint64 totalXp() const {
        return progress.currentProgress() ? progress.currentProgress()->totalXp : 0;
    }

    LocalCloudFixture lc;
    // Members are built in the order they are declared, so the local cloud has to stand above this
    // client, and the client above the repositories that refer to it.
    std::unique_ptr<HttpGraphQLClient> http = lc.makeClient(u"learner-1"_s);
    FastTime fast{25};
    AmplifyRoadmapRepository roadmaps{*http, currentUser};
    AmplifyProgressRepository progressRepository{*http};
    LearningProgressService progress{progressRepository};
    AmplifyHistoryRepository history{*http, currentUser};
    // These are pointers because they are built in SetUp, not with the fixture.
    std::unique_ptr<AmplifyRoadmapGenerationRepository> generation;
    std::unique_ptr<GenUiService> genUi;
    StepCelebrationService celebrations;
    std::unique_ptr<RoadmapCubit> roadmapCubit;
    QString roadmapId;
    QList<CelebrationEvent> celebrated;

    QTemporaryDir documentsRoot;
    FixedDocumentsDirectory documents{documentsRoot.path()};
    // Two cache services work on the same documents folder, one for the repository and one for the
    // cubit, so they share files but no object.
    ListeningCacheService sessionCache{documents};
    ListeningCacheService audioCache{documents};
    AmplifyListeningRepository listeningRepository{*http, sessionCache, lc.network(), fast, fast};
    AmplifyReadingRepository readingRepository{*http, currentUser};
    FirebaseAnalyticsService analytics;
    // Not owned; the listening cubit holds the player.
    FakeAudioPlayer *player = nullptr;
    std::unique_ptr<ListeningCubit> listening;
    std::unique_ptr<ReadingCubit> reading;
};

TEST_F(SessionsCloudTest, AListeningSessionRunsFromLoadToACompletedSatellite) {
    // The first download of the audio is refused; the repository asks again.
    lc.inject({.operation = localcloud::MediaService::kFaultName.toString(),
               .count = 1,
               .kind = localcloud::FaultKind::HttpStatus,
               .status = 403});
    // XP is compared with this starting value, so the test doesn't depend on how much a session
    // earns.
    const qint64 xpBefore = totalXp();
    // The id ends in the number of the step, and the last two values choose step 0 and its
    // satellite 0, the one checked at the end.
    openListening({u"listening-"_s + roadmapId + u"-0", roadmapId, 0, 0});
    ASSERT_TRUE(waitUntil([&] { return listening->state().is<ListeningReady>(); }))
        << listening->state().toString().toStdString();
    // A copy, because the ready state that holds the session is replaced as soon as playback
    // starts.
    const ListeningSession session = listening->state().as<ListeningReady>()->session;
    // With two parts or more, the loop below also covers the move from one part to the next.
    ASSERT_GE(session.sections.size(), 2);

    ASSERT_TRUE(runTask(listening->start()).ok());
    for (qsizetype i = 0; i < session.sections.size(); ++i) {
        SCOPED_TRACE(i);
        // Waiting for the index as well as the state keeps the questions of an earlier part from
        // being taken for those of this one.
        ASSERT_TRUE(waitUntil([&] {
            const auto *asked = listening->state().as<ListeningQuestions>();
            return asked && asked->currentSectionIndex == i;
        })) << listening->state().toString().toStdString();
        const QList<ListeningQuestion> &questions = session.sections.at(i).questions;
        for (qsizetype q = 0; q < questions.size(); ++q)
            listening->selectAnswer(q, questions.at(q).correctIndex);
        // The feedback is read on the next line without a wait, so the test relies on scoring
        // being done when this call returns.
        listening->submitAnswers();
        ASSERT_EQ(listening->state().as<ListeningFeedback>()->scorePercent, 100);
        listening->nextSection();
    }
    // After the last part, nextSection ends the session and the cubit is back in its initial
    // state.
    EXPECT_TRUE(listening->state().is<ListeningInitial>());

    // Every section's audio was spoken, stored as a file and played from it.
    ASSERT_EQ(player->played().size(), session.sections.size());
    for (qsizetype i = 0; i < session.sections.size(); ++i) {
        // The outer optional tells whether the call succeeded, the inner one whether a file exists
        // for this part, so both are tested before the path is used.
        const auto file = runTask(audioCache.getAudioFilePath(session.id, i)).value;
        ASSERT_TRUE(file && *file);
        EXPECT_TRUE(file->value().endsWith(u".wav"));
        // A plain WAV header takes 44 bytes, so this size can't be reached by a header alone.
        EXPECT_GT(QFileInfo(file->value()).size(), 10'000);
        EXPECT_EQ(player->played().at(i), QUrl::fromLocalFile(file->value()));
    }
    // The local roadmap is already marked here, while the cloud copy and the XP may arrive later
    // and are waited for.
    EXPECT_EQ(roadmapCubit->state().roadmap->steps.at(0).satelliteSteps->at(0).status,
              u"completed"_s);
    EXPECT_TRUE(waitUntil([&] { return satelliteDoneInCloud(0); }));
    EXPECT_TRUE(waitUntil([&] { return totalXp() > xpBefore; }));
    QCoreApplication::processEvents();
    ASSERT_FALSE(celebrated.isEmpty());
    EXPECT_EQ(celebrated.last().params->value(u"type"_s), u"listening"_s);
}

TEST_F(SessionsCloudTest, AReadingSessionRunsFromLoadToACompletedSatellite) {
    const qint64 xpBefore = totalXp();
    // The id again ends in step 0, but the satellite is index 1, because reading is the second
    // satellite of the step.
    openReading({u"reading-"_s + roadmapId + u"-0", roadmapId, 0, 1});
    ASSERT_TRUE(waitUntil([&] { return reading->state().is<ReadingReady>(); }))
        << reading->state().toString().toStdString();
    const ReadingSession session = reading->state().as<ReadingReady>()->session;
    EXPECT_EQ(session.targetLanguage, u"es"_s);
    reading->startReading();
    reading->skipToQuestions();
    for (qsizetype q = 0; q < session.questions.size(); ++q)
        reading->selectAnswer(q, session.questions.at(q).correctIndex);
    // The task is run to its end, so the checks on the cloud and the XP below need no waiting,
    // unlike in the listening test.
    ASSERT_TRUE(runTask(reading->submitAnswers()).ok());
    EXPECT_EQ(reading->state().as<ReadingFeedback>()->scorePercent, 100);

    EXPECT_EQ(roadmapCubit->state().roadmap->steps.at(0).satelliteSteps->at(1).status,
              u"completed"_s);
    EXPECT_TRUE(satelliteDoneInCloud(1));
    EXPECT_GT(totalXp(), xpBefore);
    // Reads the table itself, which proves that the result was stored and not just held by the
    // client. The owner matches the user the client was made for.
    auto rows = lc.cloud().store().database().prepare(
        "SELECT content_id, score FROM activity_history WHERE owner = 'learner-1'");
    ASSERT_TRUE(rows.step());
    EXPECT_EQ(rows.text(0), session.id);
    EXPECT_EQ(rows.integer(1), 100);
}

// Without roadmap values the sessions stand alone. Whole states are compared, so the kind of state
// and its message must both match.
TEST_F(SessionsCloudTest, ContentStillBeingMadeIsNotReady) {
    openListening({u"listening-es-a1-generating-1"_s, {}, {}, {}});
    openReading({u"reading-es-a1-generating-1"_s, {}, {}, {}});
    const ListeningState listeningNotReady{
        ListeningError{u"Content is not ready yet. Please try again."_s}};
    const ReadingState readingNotReady{
        ReadingError{u"Content is not ready yet. Please try again."_s}};
    EXPECT_TRUE(waitUntil([&] { return listening->state() == listeningNotReady; }))
        << listening->state().toString().toStdString();
    EXPECT_TRUE(waitUntil([&] { return reading->state() == readingNotReady; }))
        << reading->state().toString().toStdString();

    // A session whose last part has no audio yet plays the parts before it.
    (void)runTask(listening->close());
    openListening({u"listening-es-a1-pending-1"_s, {}, {}, {}});
    ASSERT_TRUE(waitUntil([&] { return listening->state().is<ListeningReady>(); }));
    const ListeningSession session = listening->state().as<ListeningReady>()->session;
    ASSERT_TRUE(runTask(listening->start()).ok());
    // Stops one part short of the end: with three parts it runs for 0 and 1, and part 2 is the one
    // without audio.
    for (qsizetype i = 0; i + 1 < session.sections.size(); ++i) {
        ASSERT_TRUE(waitUntil([&] {
            const auto *asked = listening->state().as<ListeningQuestions>();
            return asked && asked->currentSectionIndex == i;
        })) << listening->state().toString().toStdString();
        // No answers are chosen, since the score doesn't matter here; the wait in the next round
        // shows that the session moved on.
        listening->submitAnswers();
        listening->nextSection();
    }
    const ListeningState partNotReady{
        ListeningError{u"This part is not ready yet. Please try again."_s}};
    EXPECT_TRUE(waitUntil([&] { return listening->state() == partNotReady; }))
        << listening->state().toString().toStdString();
}

// The refusal arrives as a GraphQL error, not as an HTTP status. Both cubits end in the same state
// as for an id that has no session.
TEST_F(SessionsCloudTest, AQuotaRefusalEndsTheLoadWithoutASession) {
    for (const QString &operation : {u"FetchListeningContentById"_s, u"GetReadingContentById"_s})
        lc.inject({.operation = operation,
                   .kind = localcloud::FaultKind::Errors,
                   .errors = {{u"Monthly AI quota exceeded"_s, u"QuotaExceededError"_s}}});
    openListening({u"listening-pt-b1-3"_s, {}, {}, {}});
    openReading({u"reading-pt-b1-3"_s, {}, {}, {}});
    const ListeningState listeningMissing{ListeningError{u"Session not found"_s}};
    const ReadingState readingMissing{ReadingError{u"Session not found"_s}};
    EXPECT_TRUE(waitUntil([&] { return listening->state() == listeningMissing; }))
        << listening->state().toString().toStdString();
    EXPECT_TRUE(waitUntil([&] { return reading->state() == readingMissing; }))
        << reading->state().toString().toStdString();
}

}  // namespace
