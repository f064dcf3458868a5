/*
 * Drives the practice screen for one sentence through its real buttons and checks what the learner
 * sees and what the lesson is told. A press goes from the body to the practice cubit, which
 * records through a fake recogniser, gets its score from a fake assessor and moves the sentence
 * through imprint, fade and mastery; completions and activities come back through callbacks into
 * lists. Two separate hand-moved clocks are involved: one for the cubit's waits, one for the
 * screen's animations and automatic advance. A test opens a sentence first, then sets the
 * assessor's answer before the recording is stopped.
 */
#include "lesson/ui/practice_step_body.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScopeGuard>
#include <QTest>

#include "frame/i18n/transloco.h"
#include "practice/practice_cubit.h"
#include "practice/stt_service.h"
#include "practice/ui/practice_controls.h"
#include "speech/sound_service.h"
#include "support/practice_fakes.h"
#include "support/test_time.h"
#include "ui/cross_fade_area.h"
#include "ui/cross_fade_label.h"
#include "ui/motion.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The target text is what the screen splits into words, so the two words given by open() become
// two word views.
Sentence sentencePracticeStepBody(const QString &id, const QString &target) {
    Sentence made;
    made.id = id;
    made.target.text = target;
    made.source.text = u"Hello friend"_s;
    return made;
}

// One practice sentence on its own window, over a recogniser and a producer the test steers,
// with the holder's waits and the screen's timers on hand-moved clocks.
struct PracticeBodyTest : ::testing::Test {
    PracticeBodyTest() {
        Motion::setClockForTesting(&motion);
        window.resize(900, 900);
    }
    // The body uses the cubit by reference, so it goes first. Left to the members' own order, the
    // cubit would be destroyed before the window deletes its child. Deleting the body by hand also
    // takes it out of the window's children, so it is not freed twice.
    ~PracticeBodyTest() override {
        delete body;
        practice.reset();
        Motion::setClockForTesting(nullptr);
    }

    // The sleeper and the assessor belong to the fixture and have to outlive the cubit. Activities
    // are kept by type alone; their payload is dropped.
    std::unique_ptr<PracticeCubit> makePractice(ISpeechRecognitionService &recognition) {
        return std::make_unique<PracticeCubit>(PracticeCubit::Services{
            .recognition = recognition,
            .sounds = std::make_unique<SoundService>(std::make_unique<SilentSoundPlayer>()),
            .sleeper = sleeper,
            .recordActivity = [this](QString type, QJsonObject) { activities.append(type); },
            .assessor = &assessor,
        });
    }

    // The last sentence of a lesson of `total` with `others` already assessed.
    void open(int total = 1, int others = 0,
              ISpeechRecognitionService *recognitionService = nullptr, bool vocabulary = false) {
        practice = makePractice(recognitionService ? *recognitionService : recognition);
        PracticeStepInputs inputs;
        // Ids run from s0, so the last of 3 sentences is s2 at index 2.
        inputs.sentence = sentencePracticeStepBody(u"s%1"_s.arg(total - 1), u"Hola amigo"_s);
        inputs.targetLanguage = u"es"_s;
        inputs.onComplete = [this](std::optional<SpeechAssessment> assessment) {
            completions.append(assessment);
        };
        // A previous callback is given but no next one, which is why the next arrow is expected to
        // be disabled.
        inputs.onPrevious = [] {};
        inputs.totalSentences = total;
        inputs.currentIndex = total - 1;
        for (int i = 0; i < total; ++i) inputs.sentenceIds.append(u"s%1"_s.arg(i));
        // The finished ones are taken from the front: with 10 sentences and 2 others, s0 and s1
        // are done, s9 is on screen and 7 remain untried.
        for (int i = 0; i < others; ++i) inputs.completedSentenceIds.insert(u"s%1"_s.arg(i));
        inputs.vocabularyMode = vocabulary;
        // The window becomes the parent, while the fixture keeps a plain pointer to reach the
        // controls.
        body = new PracticeStepBody(
            std::move(inputs),
            PracticeStepServices{*practice, nullptr, &marks, nullptr, AudioInputSource{[] {
                                     return std::make_unique<FakeAudioInput>(false);
                                 }}},
            false, &window);
        body->resize(window.size());
        window.show();
    }

    // One button serves the whole cycle, so the effect depends on the state: it starts or stops a
    // recording, retries, continues or completes.
    void press() { QTest::mouseClick(body->recordButton(), Qt::LeftButton); }

    // Records, is judged `score`, and sees the results.
    void attempt(qint64 score) {
        // Set before recording, because the second press yields the assessment at once and the
        // checks after it do not wait.
        assessor.answer(score);
        press();
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_EQ(practice->state().recordingState, RecordingState::recording);
        ASSERT_EQ(body->recordButton()->glyph(), PulseRippleButton::Glyph::stop);
        press();
        ASSERT_TRUE(practice->state().assessment);
        ASSERT_EQ(body->sentenceFace(), u"result"_s);
    }

    // Moves the holder's time on, letting every wait that falls due resume on the way.
    void elapse(std::chrono::milliseconds total) {
        // Time moves in steps of at most 5 ms, so 12 ms becomes 5, 5 and 2. A wait that resumes
        // can then start its next one close to the moment it fell due; a single jump would start
        // that next wait only at the end of the whole span.
        for (auto left = total; left > 0ms;) {
            const auto step = std::min(left, std::chrono::milliseconds(5ms));
            time.advance(step);
            QCoreApplication::processEvents();
            left -= step;
        }
    }

    // Presses the green button and lets the holder's rewards run out.
    void advance() {
        press();
        elapse(2s);
    }

    // Declared before the sleeper, which is built on it.
    ManualTime time;
    ManualSleeper sleeper{time};
    // Moving this clock does not move `time`: a path that crosses an animation or automatic
    // advance and a cubit wait needs both advanced.
    Motion::ManualClock motion;
    FakeSpeechRecognitionService recognition{true};
    SttService desktop{std::make_unique<UnavailableSpeechRecognizer>()};
    FakeSpeechAssessor assessor;
    FakeCoachMarks marks;
    QStringList activities;
    // Gets one entry per call, even for an empty assessment, so its size is the number of times
    // the step completed.
    QList<std::optional<SpeechAssessment>> completions;
    QWidget window;
    std::unique_ptr<PracticeCubit> practice;
    PracticeStepBody *body = nullptr;
};

TEST_F(PracticeBodyTest, OnThisDeviceTheMicrophoneTapShowsTheHonestNotice) {
    open(3, 0, &desktop);
    EXPECT_EQ(body->sentenceFace(), u"prompt-imprint"_s);
    EXPECT_TRUE(body->listenPill()->isVisible());
    EXPECT_EQ(body->recordButton()->glyph(), PulseRippleButton::Glyph::mic);
    // The unavailable recogniser turns the tap into a message: the phase stays at imprint and the
    // button goes back to, or stays on, the microphone.
    press();
    EXPECT_EQ(body->errorText(), u"Speech practice is not available on this device yet."_s);
    EXPECT_EQ(practice->state().masteryPhase, MasteryPhase::imprint);
    EXPECT_EQ(body->recordButton()->glyph(), PulseRippleButton::Glyph::mic);
    EXPECT_TRUE(body->previousArrow()->isEnabled());
    EXPECT_FALSE(body->nextArrow()->isEnabled()) << "no next callback given";
}

TEST_F(PracticeBodyTest, ASentencePassesThroughItsPhasesAndTheStepCompletesOnce) {
    open();
    // 65 is not enough to move on: the button offers a retry, and pressing it returns to the same
    // imprint prompt with no phase gained.
    attempt(65);
    EXPECT_EQ(body->controlLabel()->text(), Transloco::tr("practice.controls.try_again"));
    EXPECT_EQ(body->recordButton()->glyph(), PulseRippleButton::Glyph::retry);
    press();
    EXPECT_EQ(body->sentenceFace(), u"prompt-imprint"_s);

    attempt(80);
    EXPECT_EQ(body->controlLabel()->text(), Transloco::tr("common.continue"));
    advance();
    EXPECT_EQ(body->sentenceFace(), u"prompt-fade"_s);
    // The stars read 1/6 after imprint, 3/6 after fade and 6/6 at the end, so the phases add 1, 2
    // and 3.
    EXPECT_EQ(body->header()->starsText(), u"1/6"_s);
    EXPECT_FALSE(body->listenPill()->isVisible());
    attempt(85);
    advance();
    EXPECT_EQ(body->sentenceFace(), u"prompt-mastery"_s);
    EXPECT_EQ(body->header()->starsText(), u"3/6"_s);
    EXPECT_NE(body->findChild<QLabel *>(u"practiceTranslateInstruction"_s), nullptr);

    attempt(95);
    EXPECT_EQ(body->controlLabel()->text(), Transloco::tr("practice.controls.complete"));
    EXPECT_TRUE(body->isAutoAdvancePending()) << "the last sentence moves on by itself";
    // The learner presses complete first: the automatic advance is dropped.
    press();
    EXPECT_FALSE(body->isAutoAdvancePending());
    // An extra press while the completion is under way; it must not produce a second one.
    press();
    // Both clocks move on, so that a leftover automatic advance or the extra press would have its
    // chance to add a second completion.
    motion.advance(2s);
    elapse(2s);
    motion.advance(2s);
    ASSERT_EQ(completions.size(), 1);
    EXPECT_EQ(completions.first()->score, 95);
    EXPECT_EQ(activities, QStringList{u"practice_step"_s});
    EXPECT_EQ(body->header()->starsText(), u"6/6"_s);
}

TEST_F(PracticeBodyTest, TheLastSentenceAdvancesByItselfAndTheUnfinishedPanelStays) {
    open(10, 2);
    // Three passing attempts take the sentence through its phases; no advance() follows the last
    // one, because the step has to move on by itself.
    attempt(90);
    advance();
    attempt(90);
    advance();
    attempt(90);
    ASSERT_NE(body->unfinishedPanel(), nullptr);
    EXPECT_TRUE(body->unfinishedPanel()->isVisible());
    // With the panel up there is no button to press, so the pending automatic advance is the way
    // on.
    EXPECT_FALSE(body->recordButton()->isVisible());
    auto *text = body->findChild<QLabel *>(u"practiceUnfinishedText"_s);
    // 10 sentences less the 2 already assessed and the one just finished leave 7.
    EXPECT_EQ(text->text(), u"7 "_s + Transloco::tr("practice.incomplete.sentences_not_tried"));
    EXPECT_TRUE(body->isAutoAdvancePending());
    // The screen's timer has to fire first; the cubit's waits that follow it then run on the other
    // clock.
    motion.advance(1500ms);
    elapse(2s);
    ASSERT_EQ(completions.size(), 1);
    EXPECT_TRUE(body->unfinishedPanel()->isVisible());
    motion.advance(3s);
    EXPECT_EQ(completions.size(), 1);
}

TEST_F(PracticeBodyTest, TheWordsOfTheSentenceStandEightApart) {
    open();
    // Positions mean something only after the window has been shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const QList<PracticeWordDisplay *> &words = body->wordViews();
    ASSERT_EQ(words.size(), 2);
    for (const PracticeWordDisplay *word : words) {
        QFont font;
        font.setPixelSize(18);
        // A word is exactly as wide as its text at 18 pixels, with no padding of its own, so the 8
        // measured below is the whole visible gap.
        EXPECT_EQ(word->width(), QFontMetrics(font).horizontalAdvance(word->word()))
            << word->word().toStdString();
    }
    // Both words must share a line for the horizontal distance to be a gap.
    EXPECT_EQ(words[0]->y(), words[1]->y());
    EXPECT_EQ(words[1]->x() - (words[0]->x() + words[0]->width()), 8);
}

TEST_F(PracticeBodyTest, TheSentenceAreaCrossFadesToANewFaceAndMovesToItsHeight) {
    open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CrossFadeArea *area = body->sentenceArea();
    // Asks for the height the area wants right now; its real height follows later, when the layout
    // runs.
    const auto shownHeight = [&] { return area->heightForWidth(area->width()); };
    const int promptHeight = shownHeight();
    EXPECT_GE(promptHeight, 220);
    // Turned on after opening, so the first prompt is already settled. The guard switches reduced
    // motion back on even if an ASSERT leaves the test early.
    Motion::setReduced(false);
    const auto reduced = qScopeGuard([] { Motion::setReduced(true); });
    // Results with suggestions stand taller than the prompt.
    assessor.answer(
        ProducedAssessment{SpeechAssessment{u"Clear and steady."_s,
                                            80,
                                            80,
                                            {u"Open the vowels."_s, u"Stress the second word."_s,
                                             u"Keep a steady pace."_s, u"Link the two words."_s}},
                           false,
                           {}});
    press();
    press();
    ASSERT_EQ(body->sentenceFace(), u"result"_s);
    const QWidget *results = area->view();
    // The area does not go below 220, so shorter results would still be given that height.
    const int resultsHeight = std::max(220, results->heightForWidth(area->width()));
    // Equal heights would leave no room for the strict in-between checks below.
    ASSERT_GT(resultsHeight, promptHeight) << "the faces must differ in height";
    // Start: the results are invisible over the prompt's picture, at the prompt's height.
    EXPECT_EQ(area->incomingOpacity(), 0.0);
    EXPECT_EQ(area->outgoingOpacity(), 1.0);
    EXPECT_EQ(shownHeight(), promptHeight);
    // Middle of the fade (linear, 220 ms), the height on its way (250 ms).
    motion.advance(110ms);
    EXPECT_NEAR(area->incomingOpacity(), 0.5, 0.01);
    EXPECT_NEAR(area->outgoingOpacity(), 0.5, 0.01);
    // The height is only bounded, not pinned to a midpoint as the opacities are.
    EXPECT_GT(shownHeight(), std::min(promptHeight, resultsHeight));
    EXPECT_LT(shownHeight(), std::max(promptHeight, resultsHeight));
    // End of each.
    motion.advance(110ms);
    EXPECT_EQ(area->incomingOpacity(), 1.0);
    EXPECT_EQ(area->outgoingOpacity(), 0.0);
    // 110 + 110 + 30 = 250 ms: the height finishes 30 ms after the fade.
    motion.advance(30ms);
    EXPECT_EQ(shownHeight(), resultsHeight);
    // The card's layout gives the area that height once the layout requests have run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return area->height() == resultsHeight; }, 1000))
        << area->height();
}

TEST_F(PracticeBodyTest, TheLabelAboveTheRecordButtonCrossFadesOver180Ms) {
    open();
    CrossFadeLabel *label = body->controlLabel();
    EXPECT_TRUE(label->text().isEmpty());
    Motion::setReduced(false);
    const auto reduced = qScopeGuard([] { Motion::setReduced(true); });
    // The attempt leaves the motion clock alone, so the new label is still at the very start of
    // its fade.
    attempt(50);
    // A label appears out of nothing.
    EXPECT_EQ(label->text(), Transloco::tr("practice.controls.try_again"));
    EXPECT_EQ(label->incomingOpacity(), 0.0);
    motion.advance(90ms);
    EXPECT_NEAR(label->incomingOpacity(), 0.5, 0.01);
    motion.advance(90ms);
    EXPECT_EQ(label->incomingOpacity(), 1.0);
    // And goes again in its own colour.
    press();
    // The text is empty at once, while the old wording lives on as the outgoing text until its
    // fade ends.
    EXPECT_TRUE(label->text().isEmpty());
    EXPECT_EQ(label->outgoingText(), Transloco::tr("practice.controls.try_again"));
    EXPECT_EQ(label->outgoingOpacity(), 1.0);
    motion.advance(90ms);
    EXPECT_NEAR(label->outgoingOpacity(), 0.5, 0.01);
    motion.advance(90ms);
    EXPECT_EQ(label->outgoingOpacity(), 0.0);
}

TEST_F(PracticeBodyTest, AVocabularyDrillHasTheControlsUnderTheCardAndNoTopBar) {
    // A drill moves the controls out of the card and drops the top bar; its progress bar depends
    // on the total, absent for 1 word and present for 2.
    const struct {
        const char *why;
        int total;
        bool vocabulary;
        bool controlsInCard;
        bool topBar;
        bool progressBar;
    } rows[] = {
        {"a lesson sentence", 3, false, true, true, true},
        {"a drill word", 1, true, false, false, false},
        {"drill words with more to come", 2, true, false, false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        open(row.total, 0, nullptr, row.vocabulary);
        const QWidget *card = body->findChild<QWidget *>(u"practiceCard"_s);
        ASSERT_NE(card, nullptr);
        for (const QWidget *control :
             {static_cast<QWidget *>(body->recordButton()), static_cast<QWidget *>(body->aiPill()),
              static_cast<QWidget *>(body->nextArrow())}) {
            // Ancestry is checked rather than position, so the result does not depend on layout.
            EXPECT_EQ(card->isAncestorOf(control), row.controlsInCard)
                << control->objectName().toStdString();
        }
        EXPECT_EQ(body->findChild<QLabel *>(u"practiceProgressLabel"_s) != nullptr, row.topBar);
        EXPECT_EQ(body->progressBar() != nullptr, row.progressBar);
        if (body->progressBar()) {
            EXPECT_FALSE(card->isAncestorOf(body->progressBar()));
        }
        // The next row opens a new body and cubit, so the old pair is released in the destructor's
        // order. Clearing the pointer keeps the destructor from deleting the last body again.
        delete body;
        body = nullptr;
        practice.reset();
    }
}

TEST_F(PracticeBodyTest, TheAiPillSwitchesAndTheKeyboardReachesTheControls) {
    open(3);
    EXPECT_EQ(body->aiPill()->text(), u"AI Evaluation OFF"_s);
    // The pill is a toggle: one click turns evaluation on and the next turns it off again.
    QTest::mouseClick(body->aiPill(), Qt::LeftButton);
    EXPECT_EQ(body->aiPill()->text(), u"AI Evaluation ON"_s);
    QTest::mouseClick(body->aiPill(), Qt::LeftButton);
    EXPECT_EQ(body->aiPill()->text(), u"AI Evaluation OFF"_s);
    for (QWidget *control :
         {static_cast<QWidget *>(body->recordButton()), static_cast<QWidget *>(body->aiPill()),
          static_cast<QWidget *>(body->previousArrow())}) {
        // The policy is a set of bits, so it is masked: a control with strong focus also accepts
        // Tab and passes.
        EXPECT_NE(control->focusPolicy() & Qt::TabFocus, 0);
    }
    EXPECT_FALSE(body->recordButton()->accessibleName().isEmpty());
    body->recordButton()->setFocus();
    // Space has to act like a click, so from the idle microphone state it starts a recording.
    QTest::keyClick(body->recordButton(), Qt::Key_Space);
    EXPECT_EQ(practice->state().recordingState, RecordingState::recording);
}

}  // namespace
