/*
 * Exercises the reading step, which speaks a lesson's sentences singly, as a chain that reads on,
 * or all in a row, and reports the time spent when it is left. openStep() loads a lesson and opens
 * the step on it with a scripted TTS and a manual clock; the tests then tap, stop or leave and
 * compare what was spoken with the published state. Pauses between sentences pass only when the
 * clock is advanced, and playback can be held to look at the state while a sentence is active.
 */
#include "lesson/reading_step_cubit.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/exceptions.h"
#include "lesson_flow_fixture.h"
#include "vocabulary/vocabulary_fakes.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class ReadingStepTest : public LessonFlowFixture {
protected:
    ReadingStepTest() { scenarios.scenarios.insert(u"five"_s, germanLesson(5, 2, u"five"_s)); }
    // Leaving comes before destruction so that the step can end what it has running. A test may
    // have reset the step already, hence the check.
    ~ReadingStepTest() override {
        if (step) step->leave();
        step.reset();
    }

    ReadingStepCubit &openStep(const QString &scenarioId = u"five"_s) {
        LessonFlowCubit &lesson = load(scenarioId);
        const LessonFlowServices s = services(nullptr);
        // Captures the services by value, because the step keeps this factory and may call it
        // after openStep() has returned.
        auto makeLookup = [s] {
            return std::make_unique<DefineWordCubit>(s.vocabulary, s.localVocabulary, s.tts,
                                                     s.clock);
        };
        step = std::make_unique<ReadingStepCubit>(
            ReadingStepCubit::Services{speech, sleeper, time, makeLookup}, lesson,
            active().scenario);
        step->open();
        // Lets the work that opening starts finish, so a test begins from a quiet step.
        settle();
        return *step;
    }

    // Lets the step's pauses pass until it speaks no more.
    void runOut() {
        // Settling first lets a sentence end and its pause begin before the clock moves. Five
        // sentences have at most four pauses between them, so 20 rounds leave ample room and the
        // loop still ends if playback is held.
        for (int i = 0; i < 20; ++i) {
            settle();
            time.advance(ReadingStepCubit::kSentencePause);
        }
        settle();
    }

    [[nodiscard]] QStringList spoken() const { return speech.spokenTexts(); }

    ScriptedTts speech;
    std::unique_ptr<ReadingStepCubit> step;
};

TEST_F(ReadingStepTest, ASentenceSpeaksAndAutoplayReadsOnToTheEnd) {
    struct Case {
        const char *name;
        bool autoplay;
        int tapped;
        QStringList spoken;
    };
    const QList<Case> cases = {
        {"autoplay from the third of five", true, 2, {u"Satz 2"_s, u"Satz 3"_s, u"Satz 4"_s}},
        {"autoplay off speaks one", false, 2, {u"Satz 2"_s}},
        {"the last sentence ends the chain", true, 4, {u"Satz 4"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The TTS is shared by all rows while the step is opened anew for each, so its record has
        // to be emptied here.
        speech.spoken.clear();
        ReadingStepCubit &reading = openStep();
        // A newly opened step has autoplay on, so one toggle turns it off.
        if (!c.autoplay) reading.toggleAutoplay();
        reading.tapSpeaker(c.tapped);
        runOut();
        EXPECT_EQ(spoken(), c.spoken);
        // Both indexes go back to -1 when nothing is active, whether the chain ran to the end or
        // was a single sentence.
        EXPECT_EQ(reading.state().activeSentence, -1);
        EXPECT_EQ(reading.state().chainIndex, -1);
        // Speaking leaves a sentence cached: a tap on 2 that reads three sentences marks 2, 3 and
        // 4.
        for (int i = c.tapped; i < c.tapped + c.spoken.size(); ++i)
            EXPECT_TRUE(reading.state().cached[i]) << i;
    }
}

TEST_F(ReadingStepTest, AnUncachedSentenceIsPreparingUntilItPlays) {
    // Holding playback keeps sentence 1 active, so the state during speech can be examined.
    speech.holdPlayback = true;
    ReadingStepCubit &reading = openStep();
    QList<std::pair<bool, bool>> marks;  // preparing, loading of sentence 1, per state
    QObject::connect(&reading, &ReadingStepCubit::stateChanged,
                     [&marks](const ReadingStepState &s) {
                         if (s.activeSentence == 1) marks.append({s.preparing, s.loading[1]});
                     });
    reading.tapSpeaker(1);
    settle();
    ASSERT_TRUE(speech.isPlaying());
    EXPECT_FALSE(reading.state().preparing);
    ASSERT_FALSE(marks.isEmpty());
    // The first state that names sentence 1 as active carries both marks already, so the wait is
    // visible from the tap on.
    EXPECT_EQ(marks.first(), std::make_pair(true, true));
    // The two sentences after the active one are requested while it is still playing.
    EXPECT_TRUE(speech.preloads.contains(u"+Satz 2"_s));
    EXPECT_TRUE(speech.preloads.contains(u"+Satz 3"_s));
    // Releases the held sentence so that its task can go on before the fixture is torn down.
    speech.finishPlayback();
    settle();
}

TEST_F(ReadingStepTest, AStopEndsTheChainAndTapsOnAnotherSentenceTakeOver) {
    speech.holdPlayback = true;
    ReadingStepCubit &reading = openStep();
    reading.tapSpeaker(0);
    settle();
    EXPECT_EQ(reading.state().activeSentence, 0);
    // Another sentence takes over: the playing one stops, 100 ms pass, the new one speaks.
    reading.tapSpeaker(3);
    // The stop has to be worked through before the clock moves, since only then does the pause
    // begin that the next line lets pass.
    settle();
    time.advance(ReadingStepCubit::kTakeOverPause);
    settle();
    EXPECT_EQ(spoken(), (QStringList{u"Satz 0"_s, u"Satz 3"_s}));
    EXPECT_EQ(reading.state().activeSentence, 3);
    // Taking over starts a new chain at the tapped sentence; the chain from sentence 0 does not go
    // on.
    EXPECT_EQ(reading.state().chainIndex, 3);
    // The stop icon ends it: nothing further starts.
    reading.stopAll();
    // A chain still alive would go on to sentence 4 in this time.
    runOut();
    EXPECT_EQ(spoken(), (QStringList{u"Satz 0"_s, u"Satz 3"_s}));
    EXPECT_EQ(reading.state().activeSentence, -1);
    EXPECT_TRUE(reading.state().stopRequested);
}

TEST_F(ReadingStepTest, PlayAllReadsEverySentenceInOrderUntilStopped) {
    Scenario lesson = germanLesson(5, 0, u"gap"_s);
    // A sentence without text is passed over and does not end the run, so 0 is followed by 2.
    lesson.sentences[1].target.text.clear();
    scenarios.scenarios.insert(u"gap"_s, lesson);
    ReadingStepCubit &reading = openStep(u"gap"_s);
    reading.playAll();
    EXPECT_TRUE(reading.state().playingAll);
    runOut();
    EXPECT_EQ(spoken(), (QStringList{u"Satz 0"_s, u"Satz 2"_s, u"Satz 3"_s, u"Satz 4"_s}));
    EXPECT_FALSE(reading.state().playingAll);
    EXPECT_EQ(reading.state().activeSentence, -1);

    speech.spoken.clear();
    // With playback held the run stays on its first sentence, so the second call arrives while it
    // is under way and nothing after sentence 0 may follow.
    speech.holdPlayback = true;
    reading.playAll();
    settle();
    EXPECT_EQ(spoken(), QStringList{u"Satz 0"_s});
    reading.playAll();  // the play button shows stop while playing all
    runOut();
    EXPECT_EQ(spoken(), QStringList{u"Satz 0"_s});
    EXPECT_FALSE(reading.state().playingAll);
}

TEST_F(ReadingStepTest, AQuotaRefusalEndsPlayAllAndIsTold) {
    ReadingStepCubit &reading = openStep();
    // This failure and the later one are of the same exception type and differ only in their
    // message, so the message decides which is counted as a quota refusal.
    speech.speakFailure = std::make_exception_ptr(Exception(u"Monthly AI quota exceeded"_s));
    reading.playAll();
    runOut();
    // A failed attempt is recorded as spoken too. One entry therefore means that the run stopped
    // at the first refusal and did not try the other four sentences.
    EXPECT_EQ(spoken(), QStringList{u"Satz 0"_s});
    EXPECT_EQ(reading.state().quotaRefusals, 1);
    EXPECT_FALSE(reading.state().playingAll);
    // Any other failure of a sentence's own speech is quiet.
    speech.speakFailure = std::make_exception_ptr(Exception(u"no audio"_s));
    reading.tapSpeaker(2);
    runOut();
    EXPECT_EQ(reading.state().quotaRefusals, 1);
    EXPECT_EQ(reading.state().activeSentence, -1);
}

TEST_F(ReadingStepTest, LeavingReportsTheWholeSecondsOnScreen) {
    struct Case {
        const char *name;
        std::chrono::milliseconds shown;
        std::optional<int> reported;
    };
    const QList<Case> cases = {
        // First: the lesson's saved progress carries over to the next case.
        {"within the first second nothing", 900ms, std::nullopt},
        {"45.9 seconds report 45", 45'900ms, 45},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReadingStepCubit &reading = openStep();
        // Only full seconds count: 900 ms gives none and writes no entry at all, while 45,900 ms
        // is cut to 45, not rounded to 46.
        time.advance(c.shown);
        reading.leave();
        settle();
        // Read from the lesson, not from the step, because leaving hands the duration over to the
        // lesson's progress.
        const QVariantMap progress = active().progressOf(LessonStep::Reading);
        if (c.reported)
            EXPECT_EQ(progress.value(u"durationInSeconds"_s).toInt(), *c.reported);
        else
            EXPECT_FALSE(progress.contains(u"durationInSeconds"_s));
        step.reset();
    }
}

TEST_F(ReadingStepTest, LookedUpWordsJoinTheLessonOncePerWord) {
    ReadingStepCubit &reading = openStep();
    VocabularyWord casa;
    casa.id = u"w-casa"_s;
    casa.word = u"Casa"_s;
    casa.translation = u"house"_s;
    // Same id and meaning, and the word differs only in its capital letter, so the second one must
    // add nothing.
    VocabularyWord again = casa;
    again.word = u"casa"_s;
    // The lesson can bring vocabulary of its own, so growth is measured instead of a fixed size.
    const qsizetype before = active().vocabulary.size();
    reading.dictionaryWordResolved(casa);
    reading.dictionaryWordResolved(again);
    EXPECT_EQ(reading.state().definedWords.size(), 1);
    EXPECT_EQ(active().vocabulary.size(), before + 1);
    reading.defineInPanel(u"Brot"_s);
    // Asking for a definition also brings the panel's tab 1 to the front.
    EXPECT_EQ(reading.state().sidePanelTab, 1);
    EXPECT_TRUE(reading.hasDictionary());
    // Lets the lookup that was just started come to rest before the fixture goes.
    settle();
}

}  // namespace
