/*
 * Runs the tutor screen's state holder, and the view holder above it, over the real audio engine
 * with a fake repository, connection, audio device and progress store. Tests start a session
 * through the fake connection, then either deliver server messages or emit the engine's own
 * signals, and check the published state, the recorded activities and the recap. Engine and holder
 * share one manual clock, so pauses and caps pass only when a test moves the time. Work queued on
 * the event loop needs a separate push, which is why advancing the time is often followed by
 * processing events. A holder has to be closed before it is deleted, and several tests close it in
 * the middle of a start or stop to check that nothing is published afterwards.
 */
#include "tutor/tutor_cubit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <functional>

#include "core/diagnostics.h"
#include "frame/router/app_router.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/roadmap_learner_fixture.h"
#include "support/frame_fakes.h"
#include "support/run_task.h"
#include "support/state_recorder.h"
#include "support/wait_until.h"
#include "tutor/screen_wake_lock.h"
#include "tutor/tutor_audio_service.h"
#include "tutor/tutor_view_cubit.h"
#include "tutor_fakes.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The server's answer to the setup message; the engine counts as connected only after it has been
// delivered.
const QString kTutorCubitSetupComplete = uR"({"setupComplete":{}})"_s;

// Strengths and target words are filled in, so a session that ends with this verdict has something
// to recap. Tests that need an empty recap build their own verdict.
SessionOutcome outcome(SessionGoalMet goal, QStringList areas = {}) {
    return {.goalMet = goal,
            .reason = u"talked"_s,
            .strengths = {u"clear questions"_s},
            .areasToImprove = std::move(areas),
            .usedTargetWords = {u"Bahnhof"_s}};
}

// Fluency stays at 50 while pronunciation varies. The expected averages follow pronunciation
// alone, so a fluency value that slipped into them would show.
SpeechScore score(qint64 pronunciation) {
    return {
        .pronunciationScore = pronunciation, .fluencyScore = 50, .feedback = {}, .timestamp = {}};
}

TutorTip tip(const QString &original) {
    return {.category = TipCategory::Grammar,
            .originalSentence = original,
            .correctedSentence = original + u'!',
            .explanation = {},
            .recordedAt = {}};
}

// The order of the fields matters: the expected values in the turn table are written as bare
// braces of listening, speaking, thinking and user turn.
struct Flags {
    bool listening, speaking, thinking, userTurn;
    bool operator==(const Flags &) const = default;
};

Flags flags(const TutorState &state) {
    return {state.isListening, state.isSpeaking, state.isThinking, state.isUserTurn};
}

// Holds one engine and its fakes for a whole test, while the holder is made on demand so that a
// test can first prepare the user's settings or make several holders in turn.
class TutorCubitTest : public RoadmapLearnerFixture {
protected:
    // The stored total of 100 XP is the base of the totals expected below, for example 105 after
    // an award of 5.
    TutorCubitTest() : RoadmapLearnerFixture(u"de"_s) {
        LearningProgress stored;
        stored.totalXp = 100;
        progress.current = stored;
    }
    // Closing is a task and is run to its end here, while the engine and the fakes still exist.
    // Tests that already reset the holder leave nothing to close.
    ~TutorCubitTest() override {
        if (cubit) runTask(cubit->close());
    }

    // The new holder is built before the assignment deletes an earlier one, and both would listen
    // to the same engine. Tests that make several therefore close and reset the old one first.
    TutorCubit &make() {
        cubit = std::make_unique<TutorCubit>(TutorCubit::Services{.engine = engine,
                                                                  .celebrations = celebrations,
                                                                  .userContext = *userContext,
                                                                  .progress = progress,
                                                                  .roadmapRepository = roadmaps,
                                                                  .clock = time,
                                                                  .timers = time});
        return *cubit;
    }

    // Runs the event loop, moving the manual time on in small steps, until `done`. Each step
    // runs only the work queued so far, without waiting: a pause of a second in the holder
    // passes in a hundred steps rather than a second of the test's time.
    bool advanceUntil(const std::function<bool()> &done) {
        // This limit is real time, ten seconds, so a condition that is never met fails the test
        // instead of hanging it.
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < 10'000) {
            QCoreApplication::processEvents();
            // Processing events does not run deferred deletions outside a running event loop, so
            // they are sent explicitly.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The check comes before the clock moves. A condition that already holds costs no
            // manual time, which lets a test stop inside a pause without running it out.
            if (done()) return true;
            time.advance(10ms);
        }
        return done();
    }

    // Starts a session and lets the link become ready; answers the running start.
    StartedTask<void> startConnected() {
        // The fake keeps its messages across sessions, so a second start in the same test must
        // wait for one more message than before, not just for any.
        const qsizetype sent = connection.sent.size();
        auto started = startTask(cubit->startTalking());
        EXPECT_TRUE(advanceUntil([&] { return connection.sent.size() > sent; }));
        connection.deliver(kTutorCubitSetupComplete);
        // The manual time stands still here, so a start that pauses before it opens the microphone
        // is still in that pause when this returns.
        EXPECT_TRUE(
            waitUntil([&] { return engine.connectionState() == ConnectionState::Connected; }));
        return started;
    }

    // A session whose microphone is on.
    void talk() {
        auto started = startConnected();
        // Moving the time runs out the pause between the connection and the microphone; without it
        // the start would not finish.
        EXPECT_TRUE(advanceUntil([&] { return started.finished(); }));
        EXPECT_TRUE(started.outcome->ok()) << started.outcome->errorText().toStdString();
    }

    // Emits the engine's signals directly, past the connection. The learner must come first,
    // because a tutor line only completes an utterance that is already pending.
    void exchange(const QString &learner, const QString &tutor) {
        Q_EMIT engine.userTranscriptReceived(learner);
        Q_EMIT engine.transcriptReceived(tutor);
    }

    // Five learner words and four tutor words are above the minimum of four and three, so each
    // round adds exactly one meaningful exchange.
    void setExchanges(int count) {
        for (int i = 0; i < count; ++i)
            exchange(u"ich gehe heute zum Bahnhof"_s, u"Das ist sehr gut"_s);
    }

    // True means that the stop recorded a complete or partial session; false means that there was
    // nothing to record. A stop that fails also gives false, after failing the test.
    bool stop() {
        const auto stopped = runTask(cubit->stopConversation());
        EXPECT_TRUE(stopped.ok()) << stopped.errorText().toStdString();
        return stopped.ok() && *stopped.value;
    }

    // The engine and the holder work on these fakes by reference, so they are declared first and
    // destroyed last. A test can change a fake after the engine has been built and still steer it.
    FakeTutorRepository repository;
    FakeLearningProgressService progress;
    FakeTutorAudio audio;
    FakeTutorConnection connection;
    FixedRandom random;
    TutorAudioService engine{{.repository = repository,
                              .progress = progress,
                              .userEmail = [] { return std::optional<QString>(); },
                              .audio = audio,
                              .connection = connection,
                              .liveService = QUrl(u"wss://live.example.com"_s),
                              .clock = time,
                              .timers = time,
                              .random = &random}};
    StepCelebrationService celebrations;
    // Declared last so that it is destroyed before the engine and the services it listens to.
    // Empty until a test makes a holder.
    std::unique_ptr<TutorCubit> cubit;
};

}  // namespace

TEST(TutorStateTest, ValuesCompareFieldByFieldAndNameEveryField) {
    const DateTime at = DateTime::local(2026, 3, 7, 10, 0);
    TutorState state;
    state.transcripts = {{u"ai"_s, u" Hallo "_s, at}};
    TutorState same = state;
    EXPECT_EQ(state, same);
    EXPECT_EQ(qHash(state), qHash(same));
    same.transcripts.append({u"user"_s, u"Hi"_s, at});
    EXPECT_NE(state, same);
    // Starts again from the equal copy, so that the reconnect status is the only difference being
    // compared.
    same = state;
    same.reconnectStatus = u"tutor.reconnectFailed"_s;
    EXPECT_NE(state, same);

    // The text form prints a transcript untrimmed, here with its outer blanks, and writes an unset
    // status as null.
    const QString text = state.toString();
    EXPECT_TRUE(text.startsWith(u"TutorState(connectionState: ConnectionState.idle, "_s));
    EXPECT_TRUE(text.contains(u"transcripts: [TranscriptMessage(speaker: ai, text:  Hallo , "_s));
    EXPECT_TRUE(text.endsWith(u", reconnectStatus: null, isQuotaExceeded: false)"_s));
}

TEST_F(TutorCubitTest, FirstStateComesFromTheServicesAndFollowsTheEngine) {
    userContext->updateCorrectionMode(false);
    userContext->setSelectedVoice(tutorVoices().at(2));
    TutorCubit &holder = make();
    EXPECT_FALSE(holder.state().correctionMode);
    EXPECT_EQ(holder.state().selectedVoice, tutorVoices().at(2));
    EXPECT_EQ(holder.state().totalXp, 100);
    EXPECT_EQ(holder.state().connectionState, ConnectionState::Idle);

    // A later holder starts from the engine's current values, but not from the last words
    // of an earlier conversation.
    talk();
    connection.deliver(
        uR"({"serverContent":{"outputTranscription":{"text":"Tschüss"},"modelTurn":{"parts":[{"inlineData":{"data":"AAAA"}}]}}})"_s);
    connection.deliver(uR"({"serverContent":{"turnComplete":true}})"_s);
    // The turn is over once its audio has been played out.
    time.advance(1s);
    // Makes sure that the engine still remembers the last words; otherwise the empty transcript of
    // the next holder would prove nothing.
    ASSERT_EQ(engine.lastTranscript(), u"Tschüss"_s);
    // After the reset the first reference is dangling, so only the new holder is used from here
    // on.
    runTask(holder.close());
    cubit.reset();
    TutorCubit &next = make();
    EXPECT_TRUE(next.state().transcripts.isEmpty());
    EXPECT_FALSE(next.state().isSpeaking);
}

TEST_F(TutorCubitTest, TurnFlagsFollowTheEngineThroughAConversation) {
    TutorCubit &holder = make();
    talk();
    struct Step {
        const char *name;
        std::function<void()> event;
        Flags expected;
    };
    // The rows build on each other: an event acts on the flags left by the row before, so they
    // cannot be reordered or run alone. When the voice goes, for instance, listening ends but the
    // turn stays with the learner until the turn is complete.
    const Step steps[] = {
        {"microphone on after connect", [] {}, {true, false, false, true}},
        {"tutor speaks",
         [&] { Q_EMIT engine.speakingStatusChanged(true); },
         {true, true, false, false}},
        {"microphone handed over",
         [&] { Q_EMIT engine.microphoneEnabledChanged(true); },
         {true, false, false, true}},
        {"voice heard",
         [&] { Q_EMIT engine.voiceActivityChanged(true); },
         {true, false, false, true}},
        {"voice gone",
         [&] { Q_EMIT engine.voiceActivityChanged(false); },
         {false, false, false, true}},
        {"turn complete", [&] { Q_EMIT engine.userTurnCompleted(); }, {false, false, true, false}},
        {"tutor transcript",
         [&] { Q_EMIT engine.transcriptReceived(u"Gut gemacht"_s); },
         {false, true, false, false}},
        {"speaking ends",
         [&] { Q_EMIT engine.speakingStatusChanged(false); },
         {false, false, false, false}},
        {"microphone off",
         [&] { Q_EMIT engine.microphoneEnabledChanged(false); },
         {false, false, false, false}},
    };
    for (const Step &step : steps) {
        step.event();
        EXPECT_EQ(flags(holder.state()), step.expected) << step.name;
    }

    Q_EMIT engine.suggestionsReceived({u"Ja"_s, u"Nein"_s});
    EXPECT_EQ(holder.state().suggestions, (QStringList{u"Ja"_s, u"Nein"_s}));
    Q_EMIT engine.tutorTipsChanged({tip(u"ich bin gegangen"_s)});
    EXPECT_EQ(holder.state().tutorTips.size(), 1);
    Q_EMIT engine.reconnectStatusChanged(u"tutor.reconnectingAttempt|1|5"_s);
    EXPECT_EQ(holder.state().reconnectStatus, u"tutor.reconnectingAttempt|1|5"_s);
    // An empty status is how the engine takes its message back; the state holds no value then,
    // rather than an empty text.
    Q_EMIT engine.reconnectStatusChanged(u""_s);
    EXPECT_EQ(holder.state().reconnectStatus, std::nullopt);
    Q_EMIT engine.speechScoreReceived(score(80));
    // A missing score is skipped: the list keeps its one entry and is not emptied.
    Q_EMIT engine.speechScoreReceived(std::nullopt);
    EXPECT_EQ(holder.state().speechScores, QList<SpeechScore>{score(80)});
    // The engine's emptied tips empty the state's.
    Q_EMIT engine.tutorTipsChanged({});
    EXPECT_TRUE(holder.state().tutorTips.isEmpty());
}

TEST_F(TutorCubitTest, EmptyTranscriptsChangeNothing) {
    TutorCubit &holder = make();
    talk();
    StateRecorder<TutorState> states(holder, &TutorCubit::stateChanged);
    // Four words leave an utterance pending. The empty lines that follow must neither publish a
    // state nor use that utterance up, so the three tutor words at the end still complete one
    // exchange.
    Q_EMIT engine.userTranscriptReceived(u"eins zwei drei vier"_s);
    states.clear();
    Q_EMIT engine.transcriptReceived(u""_s);
    Q_EMIT engine.userTranscriptReceived(u""_s);
    EXPECT_TRUE(states.isEmpty());
    Q_EMIT engine.transcriptReceived(u"eins zwei drei"_s);
    EXPECT_EQ(holder.meaningfulExchanges(), 1);
}

// An exchange is counted when a tutor line of at least three words follows a learner line of at
// least four. The pending utterance is a flag and not a count: two learner lines before one answer
// give 1, and a two-word answer leaves the flag set for the next line.
TEST_F(TutorCubitTest, MeaningfulExchangesNeedFourLearnerWordsThenThreeTutorWords) {
    struct Case {
        const char *name;
        QList<std::pair<QString, QString>> lines;  // speaker, text
        qint64 exchanges;
    };
    const Case cases[] = {
        {"three learner words", {{u"user"_s, u"ich bin hier"_s}, {u"ai"_s, u"Das ist gut"_s}}, 0},
        {"four words between runs of blanks",
         {{u"user"_s, u"  ich   bin \t hier  heute "_s}, {u"ai"_s, u"Das ist gut"_s}},
         1},
        {"a short answer keeps the utterance pending",
         {{u"user"_s, u"ich bin hier heute"_s},
          {u"ai"_s, u"Sehr gut"_s},
          {u"ai"_s, u"Erzähl mir mehr"_s}},
         1},
        {"two utterances, one answer",
         {{u"user"_s, u"ich bin hier heute"_s},
          {u"user"_s, u"und morgen bin ich dort"_s},
          {u"ai"_s, u"Das ist gut"_s}},
         1},
        {"two full exchanges",
         {{u"user"_s, u"ich bin hier heute"_s},
          {u"ai"_s, u"Das ist gut"_s},
          {u"user"_s, u"und morgen bin ich dort"_s},
          {u"ai"_s, u"Das ist noch besser"_s}},
         2},
    };
    TutorCubit &holder = make();
    for (const Case &test : cases) {
        talk();
        for (const auto &[speaker, text] : test.lines) {
            if (speaker == u"user")
                Q_EMIT engine.userTranscriptReceived(text);
            else
                Q_EMIT engine.transcriptReceived(text);
        }
        EXPECT_EQ(holder.meaningfulExchanges(), test.exchanges) << test.name;
        const QList<TranscriptMessage> &lines = holder.state().transcripts;
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last().text, test.lines.last().second) << test.name;
        // Stopping and cleaning up lets the next row count from zero on the same holder. The
        // stop's answer is ignored because the rows are about the count only.
        stop();
        runTask(holder.cleanup());
    }
}

TEST_F(TutorCubitTest, AiXpIsCappedPerSessionAndIgnoredBeforeConnected) {
    TutorCubit &holder = make();
    QSignalSpy granted(&holder, &TutorCubit::xpGranted);
    // No session is connected yet, so the award is dropped: no signal and no change of the total.
    Q_EMIT engine.xpAwardReceived({.amount = 5, .reason = {}, .timestamp = {}});
    EXPECT_TRUE(granted.isEmpty());
    EXPECT_EQ(holder.state().totalXp, 100);

    talk();
    diag::ScopedCapture log;
    // The first five awards make 23, which leaves 2 of the 25 allowed. The next 5 is therefore cut
    // to 2, and the final 1 is dropped with a log line. The total ends at 100 + 25 = 125.
    for (const qint64 amount : {5, 5, 5, 5, 3, 5, 1})
        Q_EMIT engine.xpAwardReceived({.amount = amount, .reason = {}, .timestamp = {}});
    QList<qint64> amounts;
    for (const QList<QVariant> &call : granted) amounts.append(call.at(0).toLongLong());
    EXPECT_EQ(amounts, (QList<qint64>{5, 5, 5, 5, 3, 2}));
    EXPECT_EQ(holder.state().totalXp, 125);
    EXPECT_TRUE(log.contains(u"[TutorCubit] 🛑 awardXp dropped — session cap reached (25/25)"));
}

TEST_F(TutorCubitTest, TheTotalFollowsProgressUpwardsAndSurvivesAReconnection) {
    TutorCubit &holder = make();
    talk();
    Q_EMIT engine.xpAwardReceived({.amount = 5, .reason = {}, .timestamp = {}});
    EXPECT_EQ(holder.state().totalXp, 105);
    // A stored total below the one on screen is ignored: 103 arrives while 105 is shown. Only a
    // higher one, like 140 below, replaces it.
    progress.publish(103);
    EXPECT_EQ(holder.state().totalXp, 105);
    progress.publish(140);
    EXPECT_EQ(holder.state().totalXp, 140);

    // A reconnection never takes back XP shown but not yet stored.
    Q_EMIT engine.xpAwardReceived({.amount = 5, .reason = {}, .timestamp = {}});
    EXPECT_EQ(holder.state().totalXp, 145);
    Q_EMIT engine.connectionStateChanged(ConnectionState::Connecting);
    Q_EMIT engine.connectionStateChanged(ConnectionState::Connected);
    EXPECT_EQ(holder.state().totalXp, 145);
    // Changes the stored total without announcing it, so the 150 can only come from the holder
    // reading it again on connecting.
    progress.current->totalXp = 150;
    Q_EMIT engine.connectionStateChanged(ConnectionState::Connected);
    EXPECT_EQ(holder.state().totalXp, 150);
    // The session's allowance is not renewed by the reconnection.
    EXPECT_EQ(holder.sessionXp(), 10);

    // A new session starts from the stored total.
    stop();
    // Lower than the 150 on screen. A new session takes the stored total even downwards, unlike a
    // reconnection.
    progress.current->totalXp = 120;
    talk();
    EXPECT_EQ(holder.state().totalXp, 120);
}

// A verdict overrides the numbers both ways: a met goal completes a lesson after 10 s with no
// exchange, and a missed one records nothing after ten exchanges in 300 s. Without a verdict, two
// exchanges and 30 s make a partial session, and five exchanges become a complete lesson at 90 s,
// not one millisecond earlier.
TEST(TutorOutcomeTest, TheAiVerdictDecidesAloneOtherwiseExchangesAndDuration) {
    using D = TutorCubit::Decision;
    struct Case {
        std::optional<SessionGoalMet> goal;
        qint64 exchanges;
        std::chrono::milliseconds duration;
        D decision;
    };
    const Case cases[] = {
        {std::nullopt, 5, 89'999ms, D::PartialSession},
        {std::nullopt, 5, 90s, D::LessonComplete},
        {std::nullopt, 1, 600s, D::None},
        {std::nullopt, 2, 29s, D::None},
        {std::nullopt, 2, 30s, D::PartialSession},
        {SessionGoalMet::No, 10, 300s, D::None},
        {SessionGoalMet::Yes, 0, 10s, D::LessonComplete},
        {SessionGoalMet::Partial, 0, 0s, D::PartialSession},
    };
    for (const Case &test : cases) {
        // No goal means no verdict at all, which is not the same as a verdict of a missed goal.
        const std::optional<SessionOutcome> verdict =
            test.goal ? std::optional(outcome(*test.goal)) : std::nullopt;
        EXPECT_EQ(TutorCubit::decideOutcome(verdict, test.exchanges, test.duration), test.decision)
            << test.exchanges << " exchanges in " << test.duration.count() << " ms";
    }
}

// The top-up is the session's target less what the tutor already gave. A complete lesson aims at
// 15 and a partial one at 5, so 10 given leaves 5, and 18 given leaves nothing to add. Scores add
// a bonus to a complete lesson: an average of 99 gives 4, and 100 gives 5.
TEST_F(TutorCubitTest, TheEndRecordsTheDecisionAndTopsUpTheXp) {
    struct Case {
        const char *name;
        QList<qint64> scores;
        qint64 aiXp;
        SessionGoalMet goal;
        QString activity;
        std::optional<qint64> topUp;
    };
    const Case cases[] = {
        {"complete, no scores", {}, 0, SessionGoalMet::Yes, u"lesson_complete"_s, 15},
        {"complete, average 99", {99, 100, 98}, 0, SessionGoalMet::Yes, u"lesson_complete"_s, 19},
        {"complete, average 100", {100}, 0, SessionGoalMet::Yes, u"lesson_complete"_s, 20},
        {"complete, 10 already", {}, 10, SessionGoalMet::Yes, u"lesson_complete"_s, 5},
        {"complete, 18 already", {}, 18, SessionGoalMet::Yes, u"lesson_complete"_s, std::nullopt},
        {"partial", {}, 0, SessionGoalMet::Partial, u"partial_session"_s, 5},
        {"partial, 5 already", {}, 5, SessionGoalMet::Partial, u"partial_session"_s, std::nullopt},
    };
    TutorCubit &holder = make();
    for (const Case &test : cases) {
        // The progress fake lives through all rows; clearing it lets the single activity found
        // below belong to this row.
        progress.activities.clear();
        talk();
        QSignalSpy granted(&holder, &TutorCubit::xpGranted);
        // Splits the amount into awards of at most five: 18 goes out as 5, 5, 5 and 3.
        for (qint64 xp = test.aiXp; xp > 0; xp -= 5)
            Q_EMIT engine.xpAwardReceived(
                {.amount = std::min<qint64>(xp, 5), .reason = {}, .timestamp = {}});
        for (const qint64 value : test.scores) Q_EMIT engine.speechScoreReceived(score(value));
        Q_EMIT engine.sessionOutcomeReceived(outcome(test.goal));
        // Read after the tutor's awards, and the signals of those awards are cleared next, so that
        // only the top-up of the stop is measured.
        const qint64 before = holder.state().totalXp;
        granted.clear();
        EXPECT_TRUE(stop()) << test.name;
        ASSERT_EQ(progress.activities.size(), 1) << test.name;
        EXPECT_EQ(progress.activities.at(0).type, test.activity) << test.name;
        if (test.topUp) {
            ASSERT_EQ(granted.size(), 1) << test.name;
            EXPECT_EQ(granted.at(0).at(0).toLongLong(), *test.topUp) << test.name;
        } else {
            // With nothing to add there is no signal at all, not one with an amount of zero.
            EXPECT_TRUE(granted.isEmpty()) << test.name;
        }
        EXPECT_EQ(holder.state().totalXp, before + test.topUp.value_or(0)) << test.name;
        runTask(holder.cleanup());
    }
    // A free conversation touches no roadmap.
    EXPECT_TRUE(roadmaps.progressWrites.isEmpty());
}

TEST_F(TutorCubitTest, MetadataCarriesTheTallyAndTheVerdict) {
    TutorCubit &holder = make();
    talk();
    // 93 + 94 + 94 = 281, and a third of that is 93.67. The average is cut and not rounded, so 93
    // is expected.
    Q_EMIT engine.speechScoreReceived(score(93));
    Q_EMIT engine.speechScoreReceived(score(94));
    Q_EMIT engine.speechScoreReceived(score(94));
    setExchanges(2);
    // Half a second over, to show that the duration is cut to whole seconds as well: 42, not 43.
    time.advance(42'500ms);
    Q_EMIT engine.sessionOutcomeReceived(outcome(SessionGoalMet::Partial, {u"articles"_s}));
    diag::ScopedCapture log;
    EXPECT_TRUE(stop());
    ASSERT_EQ(progress.activities.size(), 1);
    const QJsonObject metadata = progress.activities.at(0).metadata;
    EXPECT_EQ(metadata.value(u"score").toInteger(), 93);
    EXPECT_EQ(metadata.value(u"meaningfulExchanges").toInteger(), 2);
    EXPECT_EQ(metadata.value(u"durationSec").toInteger(), 42);
    EXPECT_EQ(metadata.value(u"mode").toString(), u"free"_s);
    EXPECT_EQ(metadata.value(u"aiOutcome").toObject().value(u"goalMet").toString(), u"partial"_s);
    EXPECT_TRUE(
        log.contains(u"[TutorCubit] Session tally — exchanges=2 duration=42s avgScore=93 "
                     u"aiOutcome=partial decision=partial_session"));
    ASSERT_TRUE(holder.lastRecap().has_value());
    EXPECT_EQ(holder.lastRecap()->topFocusArea, u"articles"_s);
    EXPECT_EQ(holder.lastRecap()->goalMet, SessionGoalMet::Partial);
}

TEST_F(TutorCubitTest, AStopBeforeConnectedRecordsNothing) {
    TutorCubit &holder = make();
    repository.failure = u"Tutor session response is null"_s;
    // The failed request does not fail the start itself. It shows only in the connection state, so
    // callers have to look there.
    EXPECT_TRUE(runTask(holder.startTalking()).ok());
    EXPECT_EQ(holder.state().connectionState, ConnectionState::Error);
    EXPECT_FALSE(stop());
    EXPECT_TRUE(progress.activities.isEmpty());
    EXPECT_FALSE(holder.lastRecap().has_value());
    // A stop with nothing to record must still clear the stopping flag, or the screen would stay
    // in that state.
    EXPECT_FALSE(holder.state().isStopping);
}

TEST_F(TutorCubitTest, AQuotaFailureShowsAndTheNextStartClearsIt) {
    TutorCubit &holder = make();
    // The quota flag comes from the failure's text, which carries the marker inside a longer
    // message.
    repository.failure = u"Tutor session request failed: QUOTA_EXCEEDED"_s;
    EXPECT_TRUE(runTask(holder.startTalking()).ok());
    EXPECT_TRUE(holder.state().isQuotaExceeded);
    repository.failure.reset();
    talk();
    EXPECT_FALSE(holder.state().isQuotaExceeded);
}

TEST_F(TutorCubitTest, ACompletedRoadmapLessonCompletesItsStepOrSatellite) {
    struct Case {
        const char *name;
        std::optional<int> satellite;
        QString write;
        CelebrationEvent celebration;
    };
    const Case cases[] = {
        {"main step",
         std::nullopt,
         u"node rm-1 3 completed"_s,
         {CelebrationKind::main, u"celebration.main_done"_s, std::nullopt}},
        {"satellite",
         1,
         u"satellite rm-1 3 1 completed"_s,
         {CelebrationKind::satellite, u"celebration.satellite_done"_s,
          QMap<QString, QString>{{u"type"_s, u"conversation"_s}}}},
    };
    for (const Case &test : cases) {
        roadmaps.progressWrites.clear();
        QList<CelebrationEvent> events;
        // The handler refers to a list that lives for one row only, so the connection is kept and
        // cut before the row ends.
        const auto listening =
            QObject::connect(&celebrations, &StepCelebrationService::events,
                             [&](const CelebrationEvent &event) { events.append(event); });
        TutorCubit &holder = make();
        holder.setRoadmapContext(u"rm-1"_s, 3, test.satellite);
        talk();
        // A roadmap context also changes the request: the session is asked for as a guided lesson.
        EXPECT_TRUE(repository.started.last().fields().guidedLesson) << test.name;
        Q_EMIT engine.sessionOutcomeReceived(outcome(SessionGoalMet::Yes));
        EXPECT_TRUE(stop()) << test.name;
        EXPECT_EQ(roadmaps.progressWrites, QStringList{test.write}) << test.name;
        // The celebration may arrive through the event loop after the stop has returned, so the
        // row waits for it.
        ASSERT_TRUE(waitUntil([&] { return !events.isEmpty(); })) << test.name;
        EXPECT_EQ(events.first().kind, test.celebration.kind) << test.name;
        EXPECT_EQ(events.first().params, test.celebration.params) << test.name;
        QObject::disconnect(listening);
        runTask(holder.close());
        cubit.reset();
    }
}

// The roadmap write comes after the activity and may fail by itself: the stop still answers true
// and keeps its recap, the error is logged, and no step is celebrated.
TEST_F(TutorCubitTest, AFailingRoadmapWriteCelebratesNothingButKeepsTheRecap) {
    int events = 0;
    QObject::connect(&celebrations, &StepCelebrationService::events, [&] { ++events; });
    roadmaps.progressFailure = std::make_exception_ptr(Exception(u"conflict"_s));
    TutorCubit &holder = make();
    holder.setRoadmapContext(u"rm-1"_s, 3, std::nullopt);
    talk();
    Q_EMIT engine.tutorTipsChanged({tip(u"ich habe gegeht"_s)});
    Q_EMIT engine.sessionOutcomeReceived(outcome(SessionGoalMet::Yes));
    diag::ScopedCapture log;
    EXPECT_TRUE(stop());
    EXPECT_TRUE(log.contains(u"[TutorCubit] Failed to update roadmap progress: "));
    // Gives a celebration that was queued by mistake the chance to arrive before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 0);
    // The recap holds the tips of the moment the stop began, which the engine has emptied
    // since.
    EXPECT_TRUE(holder.state().tutorTips.isEmpty());
    ASSERT_TRUE(holder.lastRecap().has_value());
    EXPECT_EQ(holder.lastRecap()->tips, QList<TutorTip>{tip(u"ich habe gegeht"_s)});
}

// There is no verdict, no exchange and hardly any duration, so the decision is to record nothing,
// and an empty recap is not kept.
TEST_F(TutorCubitTest, ASessionWithNothingToShowKeepsNoRecap) {
    TutorCubit &holder = make();
    talk();
    EXPECT_FALSE(stop());
    EXPECT_FALSE(holder.lastRecap().has_value());
}

TEST_F(TutorCubitTest, AMetGoalAutoCompletesARoadmapConversationOnceTheTutorIsQuiet) {
    TutorCubit &holder = make();
    QSignalSpy completed(&holder, &TutorCubit::sessionAutoComplete);
    talk();
    // Without a roadmap no goal completes anything.
    Q_EMIT engine.sessionOutcomeReceived(outcome(SessionGoalMet::Yes));
    Q_EMIT engine.speakingStatusChanged(false);
    EXPECT_TRUE(completed.isEmpty());

    // The met goal from before the roadmap was set is not remembered: the partial verdict and the
    // silence after it still complete nothing.
    holder.setRoadmapContext(u"rm-1"_s, 0, std::nullopt);
    Q_EMIT engine.sessionOutcomeReceived(outcome(SessionGoalMet::Partial));
    Q_EMIT engine.speakingStatusChanged(false);
    EXPECT_TRUE(completed.isEmpty());

    Q_EMIT engine.speakingStatusChanged(true);
    // The goal is met while the tutor is speaking, so completion is held back. The microphone
    // being handed over counts as the tutor being quiet and releases it; the later end of speaking
    // must not release it again.
    Q_EMIT engine.sessionOutcomeReceived(outcome(SessionGoalMet::Yes));
    EXPECT_TRUE(completed.isEmpty());
    Q_EMIT engine.microphoneEnabledChanged(true);
    EXPECT_EQ(completed.size(), 1);
    Q_EMIT engine.speakingStatusChanged(false);
    EXPECT_EQ(completed.size(), 1);
}

// Each row stops the start at one of its waits, closes the holder there and then lets the start
// run on. A resumed start has to notice the close: it may not publish a state, reconnect or open
// the microphone.
TEST_F(TutorCubitTest, ClosingDuringEachWaitOfAStartPublishesNothingAndLeavesNoMicrophone) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
        std::function<bool()> reached;
    };
    TestGate loading;
    TestGate requesting;
    const Case cases[] = {
        {"progress load", [&] { progress.loadGate = &loading; },
         [&] { return !progress.loaded.isEmpty(); }},
        {"session request", [&] { repository.startGate = &requesting; },
         [&] { return !repository.started.isEmpty(); }},
        {"setup wait", [] {}, [&] { return !connection.sent.isEmpty(); }},
        {"microphone pause", [] {},
         [&] {
             // This check also acts: once the setup has been sent it delivers the answer, and the
             // connected state keeps it from doing so twice. It then holds at once, before the
             // time moves on, so the start is caught in its pause before the microphone.
             if (!connection.sent.isEmpty() &&
                 engine.connectionState() != ConnectionState::Connected)
                 connection.deliver(kTutorCubitSetupComplete);
             return engine.connectionState() == ConnectionState::Connected;
         }},
    };
    for (const Case &test : cases) {
        // The fakes outlive the rows, and the checks ask whether their records are non-empty. An
        // old entry would make a row close too early.
        connection.sent.clear();
        progress.loaded.clear();
        repository.started.clear();
        test.arrange();
        TutorCubit &holder = make();
        StateRecorder<TutorState> states(holder, &TutorCubit::stateChanged);
        QSignalSpy microphone(&engine, &TutorAudioService::microphoneEnabledChanged);
        auto started = startTask(holder.startTalking());
        ASSERT_TRUE(advanceUntil(test.reached)) << test.name;
        // States published up to here are legitimate; the recorder is emptied so that only those
        // after the close count.
        states.clear();
        const auto closed = runTask(holder.close());
        EXPECT_TRUE(closed.ok()) << test.name;
        // Releases a start that is held at a gate, so that it resumes on a closed holder.
        loading.open();
        requesting.open();
        EXPECT_TRUE(advanceUntil([&] { return started.finished(); })) << test.name;
        // Runs out timers that the start may have left behind, such as the pause before the
        // microphone.
        time.advance(2s);
        // The last state is read only when the check fails, which means that the list has an
        // entry.
        EXPECT_TRUE(states.isEmpty())
            << test.name << ": " << states.last().toString().toStdString();
        EXPECT_NE(engine.connectionState(), ConnectionState::Connected) << test.name;
        // Switching the microphone off while closing is allowed; only a signal that it went on is
        // an error.
        for (const QList<QVariant> &call : microphone)
            EXPECT_FALSE(call.at(0).toBool()) << test.name;
        EXPECT_FALSE(audio.capture) << test.name;
        cubit.reset();
    }
}

// The counterpart for the stop, which logs usage, records the activity and writes the roadmap. A
// close during one of these must also suppress the XP signal of the top-up.
TEST_F(TutorCubitTest, ClosingDuringEachWaitOfAStopPublishesNothing) {
    TestGate recording;
    TestGate completing;
    TestGate logging;
    struct Case {
        const char *name;
        std::function<void()> arrange;
        std::function<bool()> reached;
    };
    const Case cases[] = {
        {"usage log", [&] { repository.usageGate = &logging; },
         [&] { return !repository.usages.isEmpty(); }},
        {"activity", [&] { progress.gate = &recording; },
         [&] { return !progress.activities.isEmpty(); }},
        {"roadmap write", [&] { roadmaps.progressGate = &completing; },
         [&] { return !roadmaps.progressWrites.isEmpty(); }},
    };
    for (const Case &test : cases) {
        progress.activities.clear();
        roadmaps.progressWrites.clear();
        repository.usages.clear();
        test.arrange();
        TutorCubit &holder = make();
        // Without a roadmap context and the met goal below, the stop would make no roadmap write
        // and the third row would never reach its wait.
        holder.setRoadmapContext(u"rm-1"_s, 2, std::nullopt);
        QSignalSpy granted(&holder, &TutorCubit::xpGranted);
        talk();
        // Counted tokens, so that the stop logs the session's usage.
        connection.deliver(
            uR"({"serverContent":{"usageMetadata":{"promptTokenCount":12,"candidatesTokenCount":7}}})"_s);
        Q_EMIT engine.sessionOutcomeReceived(outcome(SessionGoalMet::Yes));
        StateRecorder<TutorState> states(holder, &TutorCubit::stateChanged);
        auto stopping = startTask(holder.stopConversation());
        // These waits hang on gates and not on timers, so the manual time need not move.
        ASSERT_TRUE(waitUntil(test.reached)) << test.name;
        // The stop has already published its first states by now, and only what follows the close
        // is of interest.
        states.clear();
        granted.clear();
        EXPECT_TRUE(runTask(holder.close()).ok());
        recording.open();
        completing.open();
        logging.open();
        ASSERT_TRUE(waitUntil([&] { return stopping.finished(); })) << test.name;
        EXPECT_TRUE(states.isEmpty()) << test.name;
        EXPECT_TRUE(granted.isEmpty()) << test.name;
        cubit.reset();
    }
}

TEST_F(TutorCubitTest, CleanupEmptiesTheScreenButKeepsTheSettings) {
    TutorCubit &holder = make();
    // Correction is on by default, so the toggle turns it off. That makes the later check
    // meaningful: a cleanup that restored defaults would bring it back on.
    holder.toggleCorrectionMode();
    EXPECT_FALSE(userContext->config().correctionMode);
    holder.selectVoice(tutorVoices().at(1));
    EXPECT_EQ(userContext->selectedVoice(), tutorVoices().at(1));
    talk();
    setExchanges(1);
    Q_EMIT engine.speechScoreReceived(score(70));
    Q_EMIT engine.sessionOutcomeReceived(outcome(SessionGoalMet::Yes));
    stop();
    ASSERT_TRUE(holder.lastRecap().has_value());
    EXPECT_FALSE(holder.state().transcripts.isEmpty());

    // Clearing the conversation removes the transcripts only; scores and the recap stay until the
    // cleanup.
    holder.clearConversation();
    EXPECT_TRUE(holder.state().transcripts.isEmpty());
    EXPECT_FALSE(holder.state().speechScores.isEmpty());

    EXPECT_TRUE(runTask(holder.cleanup()).ok());
    const TutorState &state = holder.state();
    EXPECT_TRUE(state.speechScores.isEmpty());
    // The cleaned screen shows 0 and not the stored 100; the next connection reads the stored
    // total again.
    EXPECT_EQ(state.totalXp, 0);
    EXPECT_FALSE(state.correctionMode);
    EXPECT_EQ(state.selectedVoice, tutorVoices().at(1));
    EXPECT_FALSE(holder.lastRecap().has_value());
    // The settings are not just kept in the state: the session requested after the changes carried
    // them too.
    EXPECT_EQ(repository.started.last().fields().voiceName, tutorVoices().at(1).name);
    EXPECT_FALSE(repository.started.last().fields().correctionMode);
}

TEST_F(TutorCubitTest, ToggleTalkStopsWhileConnectedAndStartsOtherwise) {
    TutorCubit &holder = make();
    // The start is driven by hand here because the shared helper calls the start directly and
    // would bypass the toggle.
    auto started = startTask(holder.toggleTalk());
    ASSERT_TRUE(advanceUntil([&] { return !connection.sent.isEmpty(); }));
    connection.deliver(kTutorCubitSetupComplete);
    ASSERT_TRUE(advanceUntil([&] { return started.finished(); }));
    EXPECT_TRUE(holder.state().isListening);
    EXPECT_TRUE(runTask(holder.toggleTalk()).ok());
    EXPECT_EQ(holder.state().connectionState, ConnectionState::Disconnected);
}

TEST_F(TutorCubitTest, AGuestConversationUsesFixedSettingsAndKeepsNoRecap) {
    TutorCubit &holder = make();
    // The arguments are the guest's id, token, intent, source language and target language. The
    // empty intent is replaced by the welcome one, as the request below shows.
    holder.setGuestWelcome(u"g-1"_s, u"gt-1"_s, u""_s, u"en"_s, u"es"_s);
    EXPECT_TRUE(holder.isGuestWelcome());
    talk();
    const TutorSessionArguments::Fields &fields = repository.started.last().fields();
    EXPECT_EQ(fields.intent, u"welcome"_s);
    EXPECT_EQ(fields.guestToken, u"gt-1"_s);
    EXPECT_EQ(fields.cefrLevel, u"A1"_s);
    EXPECT_FALSE(fields.correctionMode);
    EXPECT_EQ(fields.targetLanguage, u"es"_s);
    EXPECT_EQ(fields.sourceLanguage, u"en"_s);
    EXPECT_TRUE(holder.state().isListening);
    // This verdict would give a signed-in learner a recap. For a guest the stop still records the
    // session but keeps none.
    Q_EMIT engine.sessionOutcomeReceived(outcome(SessionGoalMet::Yes));
    EXPECT_TRUE(stop());
    EXPECT_FALSE(holder.lastRecap().has_value());
}

TEST_F(TutorCubitTest, AGuestStartWithoutConfigurationHandsOffAfterTheCap) {
    TutorCubit &holder = make();
    // The empty token makes the configuration incomplete. No session is requested, yet the start
    // succeeds, and the cap alone brings the guest to the sign-up.
    holder.setGuestWelcome(u"g-1"_s, u""_s, u"welcome"_s, u"en"_s, u"es"_s);
    // Notes the engine's state at the moment of the signal, to show that the conversation was
    // stopped before the hand-off and not after it.
    QList<ConnectionState> atHandoff;
    QObject::connect(&holder, &TutorCubit::handoffToSignup,
                     [&] { atHandoff.append(engine.connectionState()); });
    diag::ScopedCapture log;
    EXPECT_TRUE(runTask(holder.startTalking()).ok());
    EXPECT_TRUE(repository.started.isEmpty());
    EXPECT_TRUE(
        log.contains(u"[TutorCubit] Guest welcome: missing config — target=es source=en "
                     u"guestId=g-1 tokenSet=false"));
    // Stops one millisecond short of the cap, and the next step lands exactly on it.
    time.advance(TutorCubit::kGuestHardCap - 1ms);
    EXPECT_TRUE(atHandoff.isEmpty());
    time.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return !atHandoff.isEmpty(); }));
    EXPECT_EQ(atHandoff, QList{ConnectionState::Disconnected});
}

TEST_F(TutorCubitTest, AGuestHandOffWaitsForTheTutorsLastWordsAndTheirPlayback) {
    TutorCubit &holder = make();
    holder.setGuestWelcome(u"g-1"_s, u"gt-1"_s, u"welcome"_s, u"en"_s, u"es"_s);
    QSignalSpy handoffs(&holder, &TutorCubit::handoffToSignup);
    talk();
    // Two seconds of speech queued for playback.
    connection.deliver(uR"({"serverContent":{"modelTurn":{"parts":[{"inlineData":{"data":")"_s +
                       QString::fromLatin1(QByteArray(96'000, '\0').toBase64()) + u"\"}}]}}}"_s);
    EXPECT_TRUE(holder.state().isSpeaking);
    // The request comes in the middle of the tutor's speech. It must wait for the end of speaking
    // and then for the audio still queued.
    Q_EMIT engine.handoffRequested();
    time.advance(1s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(handoffs.isEmpty());
    // Once the request passes, the cap is cancelled, so it cannot fire during the wait for
    // the queued audio.
    Q_EMIT engine.speakingStatusChanged(false);
    // Two seconds have now passed, the length of the queued audio, but the drain margin is still
    // to come.
    time.advance(1s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(handoffs.isEmpty());
    time.advance(TutorAudioService::kDrainMargin);
    ASSERT_TRUE(waitUntil([&] { return handoffs.size() == 1; }));
    // The hand-off leaves the conversation to the page, which closes the holder.
    EXPECT_EQ(engine.connectionState(), ConnectionState::Connected);
    // A full cap later the count is still one, so the cap was cancelled and not merely late.
    time.advance(TutorCubit::kGuestHardCap);
    QCoreApplication::processEvents();
    EXPECT_EQ(handoffs.size(), 1);
}

TEST_F(TutorCubitTest, EndingTheGuestConversationOutsideGuestModeDoesNothing) {
    TutorCubit &holder = make();
    talk();
    QSignalSpy handoffs(&holder, &TutorCubit::handoffToSignup);
    // Called in an ordinary conversation, the guest ending succeeds without a hand-off and leaves
    // the connection alone.
    EXPECT_TRUE(runTask(holder.endGuestWelcomeToSignup()).ok());
    EXPECT_TRUE(handoffs.isEmpty());
    EXPECT_EQ(engine.connectionState(), ConnectionState::Connected);
}

// --- the screen's holder over it ------------------------------------------------------------

namespace {

// Records repeated calls too, so a test can tell one request to stay awake from two.
class RecordingWakeLock final : public IScreenWakeLock {
public:
    void setKeepAwake(bool keepAwake) override { calls.append(keepAwake); }
    QList<bool> calls;
};

// Adds the view holder and its router and wake lock on top of the tutor fixture, on the same
// manual clock.
class TutorViewCubitTest : public TutorCubitTest {
protected:
    // Runs before the base fixture's destructor, so the view is closed and deleted while the
    // holder it refers to still exists.
    ~TutorViewCubitTest() override {
        if (view) view->close();
    }

    // Makes a new tutor holder each time, since the view is bound to it. By default there is no
    // function to record a guest's consent.
    TutorViewCubit &makeView(std::function<QCoro::Task<>()> recordConsent = {}) {
        make();
        view = std::make_unique<TutorViewCubit>(
            TutorViewCubit::Services{.tutor = *cubit,
                                     .router = router,
                                     .wakeLock = wakeLock,
                                     .timers = time,
                                     .recordGuestConsent = std::move(recordConsent)});
        return *view;
    }

    AppRouter router{bloc, profile, locationOf(RoutePaths::kTutor)};
    RecordingWakeLock wakeLock;
    std::unique_ptr<TutorViewCubit> view;
};

}  // namespace

TEST_F(TutorViewCubitTest, AnOutcomeWithoutARecapLetsTheLastXpShowBeforeTheScreenIsEmptied) {
    makeView();
    talk();
    // The tutor judges the goal met but has nothing to recap: no words, strengths or tips.
    Q_EMIT engine.sessionOutcomeReceived(SessionOutcome{.goalMet = SessionGoalMet::Yes});
    // One learner word is no meaningful exchange; the activity below is recorded because of the
    // verdict alone.
    exchange(u"Hallo"_s, u"Guten Tag"_s);
    view->exit();
    ASSERT_TRUE(waitUntil([&] { return progress.activities.size() == 1; }));
    EXPECT_TRUE(view->state().isExiting);
    EXPECT_FALSE(view->state().showRecap);
    // Ten milliseconds short of the pause the transcripts must still be there; the remaining ten
    // let the screen be emptied.
    time.advance(TutorViewCubit::kExitPause - 10ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(cubit->state().transcripts.isEmpty()) << "still showing the final XP";
    time.advance(10ms);
    EXPECT_TRUE(waitUntil([&] { return cubit->state().transcripts.isEmpty(); }));
}

TEST_F(TutorViewCubitTest, ARecapHoldsTheExitUntilItIsClosedAndTwoTriggersRunOneExit) {
    makeView();
    talk();
    setExchanges(2);
    Q_EMIT engine.sessionOutcomeReceived(outcome(SessionGoalMet::Yes));
    view->exit();
    // A second trigger while the first exit is still stopping. Both this and the third call must
    // be ignored, or the outcome would be recorded more than once.
    Q_EMIT cubit->sessionAutoComplete();
    view->exit();
    ASSERT_TRUE(waitUntil([&] { return view->state().showRecap; }));
    EXPECT_EQ(progress.activities.size(), 1) << "one stop, one outcome";
    ASSERT_TRUE(view->recapToShow().has_value());
    EXPECT_EQ(view->recapToShow()->strengths, QStringList{u"clear questions"_s});
    EXPECT_FALSE(cubit->state().transcripts.isEmpty());
    // The exit waits here without a time limit: only closing the recap lets it go on to empty the
    // screen.
    view->recapClosed();
    EXPECT_FALSE(view->state().showRecap);
    EXPECT_TRUE(waitUntil([&] { return cubit->state().transcripts.isEmpty(); }));
    EXPECT_TRUE(view->state().isExiting) << "never reset";
}

TEST_F(TutorViewCubitTest, LeavingWithoutASessionNeitherWaitsNorRecaps) {
    makeView();
    // Puts a line on the screen without any session, so that there is something to see disappear.
    // The manual time is not moved afterwards, which shows that no exit pause applies.
    Q_EMIT engine.transcriptReceived(u"Hallo"_s);
    ASSERT_FALSE(cubit->state().transcripts.isEmpty());
    view->exit();
    EXPECT_TRUE(waitUntil([&] { return cubit->state().transcripts.isEmpty(); }));
    EXPECT_FALSE(view->state().showRecap);
    EXPECT_TRUE(progress.activities.isEmpty());
}

TEST_F(TutorViewCubitTest, TheWakeLockFollowsChangesOfTheConnectionOnly) {
    makeView();
    EXPECT_TRUE(wakeLock.calls.isEmpty()) << "the state found on arrival is no change";
    talk();
    // Changes the state but not the connection, so the two calls from the start must remain the
    // only ones.
    cubit->toggleCorrectionMode();
    EXPECT_EQ(wakeLock.calls, (QList<bool>{true, true}));  // connecting, connected
    (void)stop();                                          // a session that recorded nothing
    EXPECT_EQ(wakeLock.calls.last(), false);
    view->close();
    EXPECT_EQ(wakeLock.calls.last(), false) << "let go when the screen goes";
}

TEST_F(TutorViewCubitTest, TheStartShowsItsCardForFourSecondsAndRecordsAGuestsConsent) {
    int consents = 0;
    makeView([&consents]() -> QCoro::Task<> {
        ++consents;
        throw Exception(u"store refused"_s);
        // Not reached, but its presence makes the lambda a coroutine: the exception ends up in the
        // task and is not thrown at the caller.
        co_return;
    });
    cubit->setGuestWelcome(u"g-1"_s, u"token"_s, u"welcome"_s, u"en"_s, u"de"_s);
    view->startSession();
    // The card is up as soon as the call returns, before the connection has been made.
    EXPECT_TRUE(view->state().showStartNotification);
    EXPECT_EQ(consents, 1) << "a refused store only logs; the session starts all the same";
    EXPECT_TRUE(advanceUntil([&] { return !connection.sent.isEmpty(); }));
    // Some of the card's time has already passed while waiting for the setup, so a full card time
    // is enough to end it.
    time.advance(TutorViewCubit::kStartCardTime);
    EXPECT_TRUE(waitUntil([&] { return !view->state().showStartNotification; }));
}
