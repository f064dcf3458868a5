/*
 * Sends mouse presses and drags to a real scrubber and checks which step indexes its callback
 * reports. Positions are taken from trackRect, so the tests hold whatever room the texts beside
 * the track need. A press counts only when it starts on the track, while a drag begun there goes
 * on beyond its ends.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "roadmap/ui/roadmap_overview.h"

namespace {

// Ten steps, the focus on step 2: where a press lands decides what it focuses.
class UnitProgressScrubberTest : public ::testing::Test {
protected:
    UnitProgressScrubberTest() {
        scrubber.setModel({.total = 10, .currentIndex = 4, .focusedIndex = 2, .percent = 40});
        scrubber.resize(600, 28);
        scrubber.show();
    }

    void pressAt(qreal x) {
        // 14 is the middle of the scrubber's height of 28.
        QTest::mousePress(&scrubber, Qt::LeftButton, {}, QPoint(qRound(x), 14));
        QTest::mouseRelease(&scrubber, Qt::LeftButton, {}, QPoint(qRound(x), 14));
    }

    QList<int> focused;
    // The callback writes to focused, which is declared first and so outlives the scrubber.
    UnitProgressScrubber scrubber{[this](int index) { focused.append(index); }};
};

TEST_F(UnitProgressScrubberTest, ThePressesOnTheLabelAndThePercentMoveNothing) {
    const QRectF track = scrubber.trackRect();
    ASSERT_GT(track.left(), 40);
    pressAt(4);                     // on "UNIT PROGRESS"
    pressAt(scrubber.width() - 4);  // on "40%"
    EXPECT_TRUE(focused.isEmpty());
}

TEST_F(UnitProgressScrubberTest, APressOnTheTrackFocusesTheStepUnderIt) {
    const QRectF track = scrubber.trackRect();
    pressAt(track.left() + 1);
    // 0.55 of ten steps is 5.5, which lies in step 5; the right edge gives the last step, 9.
    pressAt(track.left() + track.width() * 0.55);
    pressAt(track.right());
    EXPECT_EQ(focused, (QList<int>{0, 5, 9}));
}

TEST_F(UnitProgressScrubberTest, ADragFromTheTrackFollowsThePointerPastItsEnds) {
    const QRectF track = scrubber.trackRect();
    const QPoint start(qRound(track.center().x()), 14);
    QTest::mousePress(&scrubber, Qt::LeftButton, {}, start);
    // The event itself states that the left button is held. From step 5 at the centre, x = 2 lies
    // left of the track and is held at step 0.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 14), scrubber.mapToGlobal(QPointF(2, 14)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&scrubber, &move);
    QTest::mouseRelease(&scrubber, Qt::LeftButton, {}, QPoint(2, 14));
    EXPECT_EQ(focused, (QList<int>{5, 0}));

    // A drag that starts beside the track is no drag.
    focused.clear();
    QTest::mousePress(&scrubber, Qt::LeftButton, {}, QPoint(2, 14));
    QMouseEvent over(QEvent::MouseMove, track.center(), scrubber.mapToGlobal(track.center()),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&scrubber, &over);
    EXPECT_TRUE(focused.isEmpty());
}

}  // namespace
