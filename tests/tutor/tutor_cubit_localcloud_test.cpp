#include <gtest/gtest.h>

#include <QSignalSpy>

#include "data/progress/amplify_progress_repository.h"
#include "data/tutor/amplify_tutor_repository.h"
#include "localcloud/live/live_tutor_endpoint.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/roadmap_learner_fixture.h"
#include "support/local_cloud_fixture.h"
#include "support/run_task.h"
#include "support/wait_until.h"
#include "tutor/tutor_audio_service.h"
#include "tutor/tutor_connection.h"
#include "tutor/tutor_cubit.h"
#include "tutor_fakes.h"

using namespace Qt::StringLiterals;

namespace {

// The tutor screen's holder over the real engine, localcloud's live socket and the real
// progress service on localcloud's XP, with the microphone played by the test.
class TutorCubitLocalCloudTest : public RoadmapLearnerFixture {
protected:
    TutorCubitLocalCloudTest() : RoadmapLearnerFixture(u"de"_s) {}
    ~TutorCubitLocalCloudTest() override { runTask(cubit.close()); }

    bool hasLine(QStringView speaker, const QString &text) const {
        for (const TranscriptMessage &line : cubit.state().transcripts)
            if (line.speaker == speaker && line.text == text) return true;
        return false;
    }

    // The stand-in's scripted tutor judges the conversation at the first spoken turn.
    void judgeAtFirstTurn() { cloud.hook(u"liveTutor"_s, {{u"outcomeTurn"_s, 1}}); }

    // One second of learner speech, then the end of the learner's turn.
    void speak() {
        // The microphone comes back once the tutor's words have been heard.
        ASSERT_TRUE(waitUntil([&] {
            return cubit.state().isUserTurn && bool(audio.capture) && !engine.modelResponding();
        }));
        for (int chunk = 0; chunk < 10; ++chunk) audio.capture(QByteArray(3200, '\x20'));
        ASSERT_TRUE(runTask(engine.stopMicrophone()).ok());
    }

    LocalCloudFixture cloud;
    std::unique_ptr<HttpGraphQLClient> client = cloud.makeClient(u"learner-1"_s);
    AmplifyTutorRepository repository{*client};
    AmplifyProgressRepository progressRepository{*client};
    LearningProgressService progress{progressRepository};
    FakeTutorAudio audio;
    WebSocketTutorConnection connection;
    TutorAudioService engine{{.repository = repository,
                              .progress = progress,
                              .userEmail = [] { return std::optional<QString>(); },
                              .audio = audio,
                              .connection = connection,
                              .liveService = cloud.configuration().tutorUrl}};
    StepCelebrationService celebrations;
    TutorCubit cubit{{.engine = engine,
                      .celebrations = celebrations,
                      .userContext = *userContext,
                      .progress = progress,
                      .roadmapRepository = roadmaps}};
};

}  // namespace

TEST_F(TutorCubitLocalCloudTest, ARoadmapConversationTalksStopsAndCompletesItsStep) {
    judgeAtFirstTurn();
    cubit.setRoadmapContext(u"rm-1"_s, 2, std::nullopt);
    QSignalSpy autoComplete(&cubit, &TutorCubit::sessionAutoComplete);
    ASSERT_TRUE(runTask(cubit.startTalking()).ok());
    ASSERT_EQ(cubit.state().connectionState, ConnectionState::Connected);
    ASSERT_TRUE(waitUntil([&] {
        return hasLine(TranscriptMessage::kAi, localcloud::LiveTutorEndpoint::greeting(u"de"_s));
    }));

    speak();
    ASSERT_TRUE(waitUntil([&] {
        return hasLine(TranscriptMessage::kAi, localcloud::LiveTutorEndpoint::reply(u"de"_s));
    }));
    // The goal reported met ends the conversation once the reply has been spoken.
    ASSERT_TRUE(waitUntil([&] { return autoComplete.size() == 1; }));
    EXPECT_EQ(cubit.sessionXp(), 2);

    const auto stopped = runTask(cubit.stopConversation());
    ASSERT_TRUE(stopped.ok()) << stopped.errorText().toStdString();
    EXPECT_TRUE(*stopped.value);
    EXPECT_EQ(cubit.state().connectionState, ConnectionState::Disconnected);
    // The cloud recorded one completed lesson: its fifty XP, no high-score bonus at 81.
    const LearningProgress stored = runTask(progress.getProgress(u"de"_s)).value.value();
    EXPECT_EQ(stored.totalXp, 50);
    EXPECT_EQ(roadmaps.progressWrites, QStringList{u"node rm-1 2 completed"_s});
    ASSERT_TRUE(cubit.lastRecap().has_value());
    EXPECT_EQ(cubit.lastRecap()->goalMet, SessionGoalMet::Yes);
    EXPECT_EQ(cubit.lastRecap()->strengths, QStringList{u"pronunciation"_s});
    // Two from the tutor, topped up to a completed lesson's fifteen and the bonus of the
    // average score (81: four more).
    EXPECT_EQ(cubit.lastRecap()->totalXp, 19);
    // The total shown then catches up with the stored one and never falls below it.
    EXPECT_TRUE(waitUntil([&] { return cubit.state().totalXp >= stored.totalXp; }));
}

TEST_F(TutorCubitLocalCloudTest, AGuestWelcomeConversationRunsToTheHandOff) {
    judgeAtFirstTurn();
    const QJsonObject issued = cloud.hook(u"guestSession"_s, {});
    cubit.setGuestWelcome(issued.value(u"guestId").toString(),
                          issued.value(u"guestToken").toString(), u"welcome"_s, u"en"_s, u"es"_s);
    QSignalSpy handoffs(&cubit, &TutorCubit::handoffToSignup);
    ASSERT_TRUE(runTask(cubit.startTalking()).ok());
    ASSERT_EQ(cubit.state().connectionState, ConnectionState::Connected);
    ASSERT_TRUE(waitUntil([&] {
        return hasLine(TranscriptMessage::kAi, localcloud::LiveTutorEndpoint::greeting(u"es"_s));
    }));
    speak();
    ASSERT_TRUE(waitUntil([&] { return handoffs.size() == 1; }));
    EXPECT_TRUE(hasLine(TranscriptMessage::kAi, localcloud::LiveTutorEndpoint::reply(u"es"_s)));
}
