/*
 * Drives the focus drill step through real mouse clicks and checks its animations and what becomes
 * of a running recording. The fixture loads a lesson, builds a practice holder on fakes, and
 * open() then puts the step on a visible window. Animation tests create a MovingClock after
 * opening and before the click that starts the motion, then advance it by hand to exact points.
 * The body works on the fixture's practice holder, so what a click did is read from the widgets,
 * the holder's state and the fake recogniser.
 */
#include "lesson/ui/focus_drill_step_body.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "frame/i18n/transloco.h"
#include "lesson/lesson_flow_fixture.h"
#include "practice/practice_cubit.h"
#include "practice/ui/practice_controls.h"
#include "speech/sound_player.h"
#include "speech/sound_service.h"
#include "support/practice_fakes.h"
#include "support/test_time.h"
#include "ui/cross_fade_area.h"
#include "ui/cross_fade_label.h"
#include "ui/ui_test_support.h"
#include "ui/vamu_button.h"
#include "vocabulary/ui/scramble_board.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The first sentence of a drill on its own window, over the lesson's holder on fakes and a
// practice holder whose recogniser and producer the test steers.
class FocusDrillBodyTest : public LessonFlowFixture {
protected:
    // The scenario must be stored under its id before load asks for it.
    FocusDrillBodyTest() {
        Scenario scenario = germanLesson(3, 0, u"drill"_s);
        scenario.sentences[0].target.text = u"Ich kaufe heute ein frisches Brot beim Bäcker"_s;
        scenarios.scenarios.insert(u"drill"_s, scenario);
        load(u"drill"_s);
        practice = std::make_unique<PracticeCubit>(PracticeCubit::Services{
            .recognition = recognition,
            .sounds = std::make_unique<SoundService>(std::make_unique<SilentSoundPlayer>()),
            .sleeper = practiceSleeper,
            .recordActivity = [](QString, QJsonObject) {},
            .assessor = &assessor,
        });
    }
    ~FocusDrillBodyTest() override {
        // The window is the body's parent and, as a member declared before practice, is destroyed
        // after it. Left to the window, the body would outlive the practice holder it points to.
        // Deleting null does nothing, so a test may have deleted the body itself if it cleared the
        // pointer.
        delete body;
        practice.reset();
    }

    // Overwrites body without deleting the old one, so a test that opens twice must delete the
    // first body before the second call.
    void open(QSize size = {700, 900}) {
        auto drill = std::make_unique<FocusDrillCubit>(
            FocusDrillCubit::Services{*cubit, practice.get(), nullptr, &random}, active().scenario,
            0, std::nullopt);
        body = new FocusDrillStepBody(
            std::move(drill), {practice.get(), nullptr, &marks, AudioInputSource{[] {
                                   return std::make_unique<FakeAudioInput>(false);
                               }}},
            {}, false, [] {}, &window);
        window.resize(size);
        body->resize(size);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
    }

    void press() { QTest::mouseClick(body->recordButton(), Qt::LeftButton); }

    ManualTime practiceTime;
    ManualSleeper practiceSleeper{practiceTime};
    FakeSpeechRecognitionService recognition{true};
    FakeSpeechAssessor assessor;
    FakeCoachMarks marks;
    SeededRandomSource random{3};
    QWidget window;
    std::unique_ptr<PracticeCubit> practice;
    FocusDrillStepBody *body = nullptr;
};

TEST_F(FocusDrillBodyTest, TheOriginalSentenceCrossFadesOver180Ms) {
    open();
    ASSERT_NE(body->showOriginalButton(), nullptr);
    EXPECT_EQ(body->originalPanel(), nullptr);
    MovingClock motion;
    CrossFadeArea *area = body->originalArea();
    QTest::mouseClick(body->showOriginalButton(), Qt::LeftButton);
    ASSERT_NE(body->originalPanel(), nullptr);
    EXPECT_EQ(body->showOriginalButton(), nullptr);
    // Right after the click the accessors already describe the new view, while on screen the old
    // one is still fully opaque. The fade is linear: 90 of 180 ms gives 0.5 on both sides.
    EXPECT_EQ(area->incomingOpacity(), 0.0);
    EXPECT_EQ(area->outgoingOpacity(), 1.0);
    motion.advance(90);
    EXPECT_NEAR(area->incomingOpacity(), 0.5, 0.01);
    EXPECT_NEAR(area->outgoingOpacity(), 0.5, 0.01);
    motion.advance(90);
    EXPECT_EQ(area->incomingOpacity(), 1.0);
    EXPECT_EQ(area->outgoingOpacity(), 0.0);
    // And back.
    QTest::mouseClick(body->hideOriginalButton(), Qt::LeftButton);
    ASSERT_NE(body->showOriginalButton(), nullptr);
    EXPECT_EQ(area->outgoingOpacity(), 1.0);
    motion.advance(180);
    EXPECT_EQ(area->outgoingOpacity(), 0.0);
}

TEST_F(FocusDrillBodyTest, TheLabelCrossFadesOver180MsAndTheResultGrowsOver220Ms) {
    open();
    CrossFadeLabel *label = body->speakLabel();
    EXPECT_EQ(label->text(), Transloco::tr("focus_drill.start_recording"));
    EXPECT_EQ(label->outgoingOpacity(), 0.0) << "the first label does not fade";
    MovingClock motion;
    // The first press starts the recording, the next one ends it.
    press();
    ASSERT_EQ(practice->state().recordingState, RecordingState::recording);
    EXPECT_EQ(label->text(), Transloco::tr("focus_drill.stop_recording"));
    EXPECT_EQ(label->outgoingText(), Transloco::tr("focus_drill.start_recording"));
    EXPECT_EQ(label->incomingOpacity(), 0.0);
    EXPECT_EQ(label->outgoingOpacity(), 1.0);
    motion.advance(90);
    EXPECT_NEAR(label->incomingOpacity(), 0.5, 0.01);
    EXPECT_NEAR(label->outgoingOpacity(), 0.5, 0.01);
    motion.advance(90);
    EXPECT_EQ(label->incomingOpacity(), 1.0);
    EXPECT_EQ(label->outgoingOpacity(), 0.0);

    CrossFadeArea *result = body->resultArea();
    // Asks the area for its height anew at each call, so it follows the animation without waiting
    // for a layout pass.
    const auto shownHeight = [&] { return result->heightForWidth(result->width()); };
    EXPECT_EQ(shownHeight(), 0) << "no result, no room";
    // Scripted before the press that stops the recording, because the assessment is expected
    // directly after that press.
    assessor.answer(82);
    press();
    ASSERT_TRUE(practice->state().assessment);
    EXPECT_EQ(label->text(), Transloco::tr("common.continue"));
    // The full height comes from the view inside, since the area itself still reports 0 at the
    // start of the growth.
    const int panelHeight = result->view()->heightForWidth(result->width());
    ASSERT_GT(panelHeight, 0);
    EXPECT_EQ(shownHeight(), 0);
    motion.advance(110);
    // Half way in time only a height strictly between none and full is required, so this test does
    // not fix the curve.
    EXPECT_GT(shownHeight(), 0);
    EXPECT_LT(shownHeight(), panelHeight);
    motion.advance(110);
    EXPECT_EQ(shownHeight(), panelHeight);
}

TEST_F(FocusDrillBodyTest, LeavingSpeakModeOrClosingEndsTheRecording) {
    const struct {
        const char *why;
        bool close;
    } rows[] = {
        {"the scramble mode chosen", false},
        {"the step closed", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        open();
        // The recogniser lives as long as the fixture and keeps counting over both rows, so each
        // row compares with its own starting count.
        const int stopsBefore = recognition.stops();
        press();
        ASSERT_EQ(practice->state().recordingState, RecordingState::recording);
        if (row.close) {
            delete body;
            // Cleared so that the fixture's destructor does not delete the body a second time.
            body = nullptr;
        } else {
            QTest::mouseClick(body->scrambleSegment(), Qt::LeftButton);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(recognition.stops(), stopsBefore + 1);
        EXPECT_EQ(practice->state().recordingState, RecordingState::idle);
        if (!row.close) {
            // Back in speak mode the controls start again from idle.
            QTest::mouseClick(body->speakSegment(), Qt::LeftButton);
            EXPECT_EQ(body->speakLabel()->text(), Transloco::tr("focus_drill.start_recording"));
            EXPECT_EQ(recognition.stops(), stopsBefore + 1) << "only leaving speak ends it";
            delete body;
            body = nullptr;
        }
    }
}

TEST_F(FocusDrillBodyTest, TheLastWordPlacedScrollsTheActionsInViewOver220Ms) {
    // A low window, so that the content is taller than the view and there is something to scroll.
    open({700, 420});
    QTest::mouseClick(body->scrambleSegment(), Qt::LeftButton);
    ScrambleBoard *board = body->board();
    QScrollBar *bar = body->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the window must be short enough to scroll";
    // Places every word but the last. The chips are fetched again in each pass, as a click takes
    // one out of the bank.
    while (board->bankChips().size() > 1) {
        QTest::mouseClick(board->bankChips().first(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Created only now, so that the clock covers just the scroll set off by the last word.
    MovingClock motion;
    const int start = bar->value();
    QTest::mouseClick(board->bankChips().first(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), start) << "the move starts after the next frame";
    motion.advance(110);
    const int middle = bar->value();
    motion.advance(110);
    const int end = bar->value();
    ASSERT_GT(end, start);
    // Half way in time the ease-out cubic curve has gone seven eighths of the way.
    EXPECT_NEAR(middle, start + (end - start) * 0.875, 1.0);
    motion.advance(50);
    EXPECT_EQ(bar->value(), end) << "it has arrived";
    const QWidget *row = body->checkButton();
    // The button's lower edge in the viewport's coordinates: at most the viewport's height means
    // that it is not cut off at the bottom.
    const int bottom = row->mapTo(body->scrollArea()->viewport(), QPoint(0, row->height())).y();
    EXPECT_LE(bottom, body->scrollArea()->viewport()->height());
}

}  // namespace
