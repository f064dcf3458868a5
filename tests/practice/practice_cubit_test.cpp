#include "practice/practice_cubit.h"

#include <gtest/gtest.h>

#include "speech/sound_service.h"
#include "support/practice_fakes.h"
#include "support/run_task.h"
#include "support/state_recorder.h"
#include "support/test_time.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

void PrintTo(const PracticeState &state, std::ostream *os) {
    *os << state.toString().toStdString();
}

namespace {

class RecordingSoundPlayer final : public ISoundPlayer {
public:
    explicit RecordingSoundPlayer(QStringList *played) : _played(played) {}
    QCoro::Task<> play(QString assetName) override {
        _played->append(assetName);
        co_return;
    }
    QCoro::Task<> dispose() override {
        _played->append(u"disposed"_s);
        co_return;
    }

private:
    QStringList *_played;
};

struct Activity {
    QString type;
    QJsonObject metadata;
};

// A holder over fakes, with its waits on hand-moved time.
struct PracticeWorld {
    ManualTime time;
    ManualSleeper sleeper{time};
    FakeSpeechRecognitionService recognition{true};
    FakeSpeechAssessor assessor;
    QStringList sounds;
    QList<Activity> activities;
    std::unique_ptr<PracticeCubit> cubit = make(&assessor);

    std::unique_ptr<PracticeCubit> make(ISpeechAssessor *producer) {
        return std::make_unique<PracticeCubit>(PracticeCubit::Services{
            .recognition = recognition,
            .sounds =
                std::make_unique<SoundService>(std::make_unique<RecordingSoundPlayer>(&sounds)),
            .sleeper = sleeper,
            .recordActivity =
                [this](QString type, QJsonObject metadata) {
                    activities.append({std::move(type), std::move(metadata)});
                },
            .assessor = producer,
        });
    }

    // Records and has the producer answer with `score`.
    void attempt(qint64 score) {
        assessor.answer(score);
        runTask(cubit->startRecording(u"es"_s));
        runTask(cubit->stopRecording(u"es"_s, u"Hola amigo"_s));
    }

    // Moves the test's time on, letting every wait that falls due resume on the way.
    void elapse(std::chrono::milliseconds total) {
        for (auto left = total; left > 0ms;) {
            const auto step = std::min(left, std::chrono::milliseconds(5ms));
            time.advance(step);
            QCoreApplication::processEvents();
            left -= step;
        }
    }

    // Runs a whole advance on the test clock.
    void advance(PracticeCubit::OnComplete onComplete = {}) {
        StartedTask<void> running = startTask(cubit->advancePhase(std::move(onComplete)));
        elapse(2s);
        ASSERT_TRUE(running.finished());
    }
};

struct PracticeFixture : ::testing::Test, PracticeWorld {};

SpeechAssessment assessmentOf(qint64 score) {
    return SpeechAssessment{u"Clear and steady."_s, score, score, {}};
}

TEST_F(PracticeFixture, SetSentenceStartsAgainFromTheInitialState) {
    cubit->setSentence(u"Hola"_s);
    cubit->setAiEvaluation(true);
    runTask(cubit->stopRecording(u"es"_s, u"Hola"_s));
    recognition.setAvailable(false);
    runTask(cubit->startRecording(u"es"_s));
    ASSERT_TRUE(cubit->state().error);
    cubit->setSentence(u"Adiós"_s);
    EXPECT_EQ(cubit->state(), PracticeState{});
}

TEST_F(PracticeFixture, WithoutARecogniserTheNoticeLeavesThePhaseAsItWas) {
    cubit->setSentence(u"Hola amigo"_s);
    attempt(90);
    advance();
    recognition.setAvailable(false);
    PracticeState expected = cubit->state();
    runTask(cubit->startRecordingWithDelay(u"es"_s));
    expected.error = PracticeCubit::kNotAvailable;
    EXPECT_EQ(cubit->state(), expected);
    EXPECT_EQ(cubit->state().masteryPhase, MasteryPhase::fade);
    EXPECT_EQ(recognition.starts(), QStringList{u"es"_s});
    EXPECT_EQ(sounds.last(), u"ping.mp3"_s);
}

TEST_F(PracticeFixture, WithoutASentenceRecordingIsIgnored) {
    StateRecorder<PracticeState> states(*cubit, &PracticeCubit::stateChanged);
    runTask(cubit->startRecording(u"es"_s));
    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(recognition.starts().isEmpty());
}

TEST_F(PracticeFixture, AnAttemptEndsInItsAssessmentOrInItsFailure) {
    struct Row {
        const char *why;
        std::function<void(PracticeWorld &)> arrange;
        std::optional<QString> error;
        std::optional<qint64> score;
        bool failureSound;
    };
    const Row rows[] = {
        {"the producer judges it", [](PracticeWorld &f) { f.assessor.answer(75); }, std::nullopt,
         75, false},
        {"nothing to judge", [](PracticeWorld &) {}, PracticeCubit::kNoSpeech, std::nullopt, false},
        {"the stop fails", [](PracticeWorld &f) { f.recognition.failStopWith(u"gone"_s); },
         u"Error assessing pronunciation: gone"_s, std::nullopt, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        PracticeWorld f;
        f.cubit->setSentence(u"Hola amigo"_s);
        row.arrange(f);
        StateRecorder<PracticeState> states(*f.cubit, &PracticeCubit::stateChanged);
        runTask(f.cubit->startRecording(u"es"_s));
        f.recognition.hear(u"hola amigo"_s);
        runTask(f.cubit->stopRecording(u"es"_s, u"Hola amigo"_s));
        ASSERT_EQ(states.size(), 3);
        EXPECT_EQ(states.states()[0].recordingState, RecordingState::recording);
        EXPECT_EQ(states.states()[1].recordingState, RecordingState::processing);
        const PracticeState &done = states.last();
        EXPECT_EQ(done.recordingState, RecordingState::idle);
        EXPECT_EQ(done.error, row.error);
        EXPECT_EQ(done.assessment ? std::optional(done.assessment->score) : std::nullopt,
                  row.score);
        EXPECT_EQ(f.sounds.contains(u"chime-failure.mp3"_s), row.failureSound);
        // Stopping again while idle does nothing.
        runTask(f.cubit->stopRecording(u"es"_s, u"Hola amigo"_s));
        EXPECT_EQ(states.size(), 3);
    }
}

TEST_F(PracticeFixture, TheProducerHearsWhatTheRecogniserHeard) {
    cubit->setSentence(u"Hola amigo"_s);
    cubit->setAiEvaluation(true);
    runTask(cubit->startRecording(u"es"_s));
    recognition.hear(u"hola amigo"_s);
    runTask(cubit->stopRecording(u"es"_s, u"Hola amigo"_s));
    ASSERT_EQ(assessor.requests().size(), 1);
    const AssessmentRequest &request = assessor.requests().first();
    EXPECT_EQ(request.recognizedText, u"hola amigo"_s);
    EXPECT_EQ(request.targetText, u"Hola amigo"_s);
    EXPECT_EQ(request.languageCode, u"es"_s);
    EXPECT_TRUE(request.aiEvaluation);
}

TEST_F(PracticeFixture, StartFailuresAndMicrophoneErrorsBecomeTheirTexts) {
    cubit->setSentence(u"Hola"_s);
    recognition.failStartWith(u"boom"_s);
    runTask(cubit->startRecording(u"es"_s));
    EXPECT_EQ(cubit->state().recordingState, RecordingState::idle);
    EXPECT_EQ(cubit->state().error, PracticeCubit::kStartFailed);

    PracticeWorld other;
    other.cubit->setSentence(u"Hola"_s);
    runTask(other.cubit->startRecording(u"es"_s));
    other.recognition.fail(u"The microphone is still busy."_s);
    EXPECT_EQ(other.cubit->state().recordingState, RecordingState::idle);
    EXPECT_EQ(other.cubit->state().error, u"Microphone error: The microphone is still busy."_s);
}

TEST_F(PracticeFixture, AnAdvanceFliesLandsAndMovesToTheNextPhaseOnTheClock) {
    cubit->setSentence(u"Hola amigo"_s);
    attempt(90);
    const PracticeState start = cubit->state();
    StateRecorder<PracticeState> states(*cubit, &PracticeCubit::stateChanged);
    StartedTask<void> running = startTask(cubit->advancePhase());

    PracticeState flying = start;
    flying.flyStarsCount = 1;
    EXPECT_EQ(states.states(), QList<PracticeState>{flying});
    elapse(399ms);
    EXPECT_EQ(states.size(), 1);
    elapse(1ms);
    PracticeState landed = start;
    landed.phaseStars = 1;
    landed.isAwardingStars = true;
    landed.lastAwardedStarIndex = 0;
    EXPECT_EQ(states.last(), landed);
    elapse(500ms);
    PracticeState settled = start;
    settled.phaseStars = 1;
    PracticeState faded = settled;
    faded.masteryPhase = MasteryPhase::fade;
    faded.assessment.reset();
    EXPECT_EQ(states.states(), (QList<PracticeState>{flying, landed, settled, faded}));
    EXPECT_TRUE(running.finished());
    EXPECT_EQ(sounds.last(), u"cling.mp3"_s);
    EXPECT_TRUE(activities.isEmpty());
    EXPECT_EQ(sleeper.waits(), (std::vector{400ms, 500ms}));
}

TEST_F(PracticeFixture, ASecondAdvanceDuringASequenceChangesNothing) {
    cubit->setSentence(u"Hola amigo"_s);
    attempt(90);
    StateRecorder<PracticeState> states(*cubit, &PracticeCubit::stateChanged);
    StartedTask<void> first = startTask(cubit->advancePhase());
    EXPECT_TRUE(cubit->isAdvancing());
    StartedTask<void> second = startTask(cubit->advancePhase());
    EXPECT_TRUE(second.finished());
    EXPECT_EQ(states.size(), 1);
    elapse(2s);
    EXPECT_TRUE(first.finished());
    EXPECT_EQ(states.size(), 4);
    EXPECT_EQ(cubit->state().phaseStars, 1);
    EXPECT_EQ(cubit->state().masteryPhase, MasteryPhase::fade);
    EXPECT_FALSE(cubit->isAdvancing());
}

TEST_F(PracticeFixture, ASentenceRunsThroughItsPhasesToMasteryAndCompletesOnce) {
    cubit->setSentence(u"Hola amigo"_s);
    QList<int> stars;
    QList<int> starIndexes;
    QObject::connect(cubit.get(), &PracticeCubit::stateChanged, [&](const PracticeState &s) {
        if (s.lastAwardedStarIndex) {
            stars.append(s.phaseStars);
            starIndexes.append(*s.lastAwardedStarIndex);
        }
    });
    attempt(80);
    advance();
    attempt(85);
    advance();
    EXPECT_EQ(cubit->state().masteryPhase, MasteryPhase::mastery);
    attempt(92);
    QList<std::optional<SpeechAssessment>> completed;
    StartedTask<void> last = startTask(cubit->advancePhase(
        [&](std::optional<SpeechAssessment> assessment) { completed.append(assessment); }));
    // The complete button pressed again while the sequence runs.
    StartedTask<void> again = startTask(cubit->advancePhase(
        [&](std::optional<SpeechAssessment> assessment) { completed.append(assessment); }));
    elapse(900ms);
    EXPECT_EQ(cubit->state().flyXpAmount, PracticeCubit::kXpFlown);
    ASSERT_EQ(activities.size(), 1);
    EXPECT_EQ(activities[0].type, u"practice_step"_s);
    EXPECT_EQ(activities[0].metadata, (QJsonObject{{u"score"_s, 92}}));
    elapse(600ms);
    EXPECT_TRUE(last.finished());
    EXPECT_EQ(completed, QList<std::optional<SpeechAssessment>>{assessmentOf(92)});
    EXPECT_EQ(stars, (QList<int>{1, 3, 6}));
    EXPECT_EQ(starIndexes, (QList<int>{0, 2, 5}));
    EXPECT_EQ(cubit->state().masteryPhase, MasteryPhase::mastery);
    EXPECT_EQ(cubit->state().assessment, assessmentOf(92));
    EXPECT_EQ(cubit->state().flyXpAmount, std::nullopt);
    EXPECT_EQ(activities.size(), 1);
    EXPECT_EQ(sounds.count(u"xp.mp3"_s), 1);
}

TEST_F(PracticeFixture, MasteryWithoutACallerStartsOverAndScoresEightyWithoutAnAssessment) {
    cubit->setSentence(u"Hola amigo"_s);
    attempt(90);
    advance();
    attempt(90);
    advance();
    cubit->resetForNewSentence();
    // Straight to mastery without an attempt: reset keeps nothing, so walk the phases again.
    advance();
    advance();
    EXPECT_EQ(cubit->state().masteryPhase, MasteryPhase::mastery);
    advance();
    ASSERT_EQ(activities.size(), 1);
    EXPECT_EQ(activities[0].metadata, (QJsonObject{{u"score"_s, 80}}));
    EXPECT_EQ(cubit->state().masteryPhase, MasteryPhase::imprint);
    EXPECT_EQ(cubit->state().phaseStars, 0);
}

TEST_F(PracticeFixture, ClosingDuringAnyWaitPublishesNothingMore) {
    for (const auto waited : {100ms, 450ms, 1000ms}) {
        SCOPED_TRACE(waited.count());
        PracticeWorld f;
        f.cubit->setSentence(u"Hola"_s);
        f.advance();
        f.advance();
        StateRecorder<PracticeState> states(*f.cubit, &PracticeCubit::stateChanged);
        bool completed = false;
        StartedTask<void> running =
            startTask(f.cubit->advancePhase([&](auto) { completed = true; }));
        f.elapse(waited);
        const qsizetype published = states.size();
        f.cubit->close();
        f.elapse(2s);
        EXPECT_TRUE(running.finished());
        EXPECT_EQ(states.size(), published);
        EXPECT_FALSE(completed);
        EXPECT_EQ(f.activities.size(), waited < 900ms ? 0 : 1);
        EXPECT_TRUE(f.sounds.contains(u"disposed"_s));
    }
}

TEST_F(PracticeFixture, ANewSentenceEndsTheAdvanceOfTheOneBefore) {
    cubit->setSentence(u"Hola"_s);
    StartedTask<void> running = startTask(cubit->advancePhase());
    cubit->setSentence(u"Adiós"_s);
    elapse(2s);
    EXPECT_TRUE(running.finished());
    EXPECT_EQ(cubit->state(), PracticeState{});
}

TEST_F(PracticeFixture, EndSessionReturnsARecordingToIdleOnly) {
    cubit->setSentence(u"Hola"_s);
    StateRecorder<PracticeState> states(*cubit, &PracticeCubit::stateChanged);
    runTask(cubit->endSession());
    EXPECT_TRUE(states.isEmpty());
    runTask(cubit->startRecording(u"es"_s));
    runTask(cubit->endSession());
    EXPECT_EQ(cubit->state().recordingState, RecordingState::idle);
    EXPECT_EQ(recognition.stops(), 2);
    runTask(cubit->startRecording(u"es"_s));
    cubit->close();
    states.clear();
    runTask(cubit->endSession());
    EXPECT_TRUE(states.isEmpty());
}

}  // namespace
