#include "frame/ui/coach_tour.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/ui/frame_view_fixture.h"
#include "frame/coach/coach_tour_gate.h"
#include "support/wait_until.h"
#include "ui/style/frame_tokens.h"
#include "ui/ui_test_support.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;

namespace {

struct PlacementCase {
    const char *why;
    CoachAlign asked;
    qreal spaceAbove;
    qreal spaceBelow;
    CoachPlacement expected;
};

// A 40-high control in a 1000-high window with the given room (margin 48 included).
CoachPlacement placeWith(CoachAlign asked, qreal spaceAbove, qreal spaceBelow) {
    const qreal top = spaceAbove + 48;
    const qreal height = 40;
    const CoachWindowMetrics window{top + height + spaceBelow + 48, 0, 0};
    return resolveCoachPlacement(asked, QRectF(100, top, 200, height), window);
}

TEST(CoachPlacement, TheAskedSideTheRoomierSideOrAcrossTheWindow) {
    const PlacementCase cases[] = {
        {"bottom asked, too little below: on top",
         CoachAlign::Bottom,
         250,
         100,
         {.align = CoachAlign::Top, .maxHeight = 250}},
        {"top asked and enough room above",
         CoachAlign::Top,
         200,
         190,
         {.align = CoachAlign::Top, .maxHeight = 200}},
        {"bottom asked and enough below",
         CoachAlign::Bottom,
         100,
         400,
         {.align = CoachAlign::Bottom, .maxHeight = 400}},
    };
    for (const PlacementCase &row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(placeWith(row.asked, row.spaceAbove, row.spaceBelow), row.expected);
    }
    // Less than 180 on both sides: across the window, 48 in from both safe edges.
    const CoachWindowMetrics window{500, 20, 10};
    const CoachPlacement across =
        resolveCoachPlacement(CoachAlign::Bottom, QRectF(0, 230, 100, 40), window);
    EXPECT_EQ(across, (CoachPlacement{.align = CoachAlign::Custom,
                                      .customTop = 68,
                                      .customBottom = 58,
                                      .maxHeight = 500 - 20 - 10 - 96}));
    EXPECT_EQ(resolveCoachPlacement(CoachAlign::Top, std::nullopt, window),
              CoachPlacement{.align = CoachAlign::Top});
}

// A screen with a two-stop tour.
class TourHost final : public QWidget, public CoachTourMixin {
public:
    TourHost(ICoachMarks &marks) : CoachTourMixin(*this, marks) {
        auto *column = new QVBoxLayout(this);
        first = new QLabel(u"first"_s);
        second = new QLabel(u"second"_s);
        column->addWidget(first);
        column->addStretch(1);
        column->addWidget(second);
    }
    void trigger(std::function<void()> afterTour = {}) {
        triggerCoachTour(CoachTours::kDashboard.toString(), std::move(afterTour));
    }
    QList<CoachTarget> buildCoachTargets() override {
        return {coachTarget(CoachAlign::Bottom, u"Body one"_s, u"first"_s, first,
                            CoachShape::RoundedRect, u"Title one"_s),
                coachTarget(CoachAlign::Top, u"Body two"_s, u"second"_s, second, CoachShape::Circle,
                            u"Title two"_s, true)};
    }
    QLabel *first;
    QLabel *second;
};

class CoachTourTest : public FrameViewFixture {
protected:
    CoachTourTest() { signIn(u"owner-1"_s); }

    // Opens a host as its screen would be and answers whether its tour came up.
    bool tourShowsFor(ICoachMarks &marks) {
        TourHost host(marks);
        host.resize(800, 900);
        host.show();
        host.trigger();
        // Half a second is the window in which a tour that is due comes up.
        const bool shown = waitUntil([] { return CoachTourMixin::currentTour() != nullptr; },
                                     std::chrono::milliseconds(500));
        if (shown) {
            CoachTourOverlay *tour = CoachTourMixin::currentTour();
            tour->card()->nextButton()->click();
            EXPECT_EQ(tour->card()->title(), u"Title two"_s);
            EXPECT_EQ(tour->card()->nextButton()->text(), u"Done"_s);
            tour->card()->nextButton()->click();
        }
        settle();
        return shown;
    }

    // Shows the host's screen, triggers its tour and waits for it to come up.
    static CoachTourOverlay *openTour(TourHost &host, std::function<void()> afterTour = {}) {
        host.resize(800, 900);
        host.show();
        host.trigger(std::move(afterTour));
        EXPECT_TRUE(waitUntil([] { return CoachTourMixin::currentTour() != nullptr; }));
        return CoachTourMixin::currentTour();
    }

    void settle() {
        QCoreApplication::processEvents();
        await(storage.flush());
    }
};

TEST_F(CoachTourTest, TheGateShowsAnUnseenTourAfterTwoFramesAndNothingOnceItIsGone) {
    QStringList calls;
    const auto decide = [&](CoachTourGate &gate, const QString &tourId) {
        gate.decide(
            tourId, [&calls, tourId] { calls.append(u"show "_s + tourId); },
            [&calls, tourId] { calls.append(u"skip "_s + tourId); });
    };
    CoachTourGate gate(coachMarks);
    decide(gate, u"first_v1"_s);
    EXPECT_TRUE(calls.isEmpty()) << "the screen settles for two frames first";
    ASSERT_TRUE(waitUntil([&] { return !calls.isEmpty(); }));
    EXPECT_EQ(calls, QStringList{u"show first_v1"_s});

    gate.markSeen(u"first_v1"_s);
    settle();
    calls.clear();
    decide(gate, u"first_v1"_s);
    ASSERT_TRUE(waitUntil([&] { return !calls.isEmpty(); }));
    EXPECT_EQ(calls, QStringList{u"skip first_v1"_s});

    calls.clear();
    auto gone = std::make_unique<CoachTourGate>(coachMarks);
    decide(*gone, u"gone_v1"_s);
    gone.reset();
    decide(gate, u"later_v1"_s);
    ASSERT_TRUE(waitUntil([&] { return !calls.isEmpty(); }));
    EXPECT_EQ(calls, QStringList{u"show later_v1"_s}) << "a gate that went decides nothing";
}

TEST_F(CoachTourTest, ATourShowsOncePerOwnerAndNeverAgainAfterARestart) {
    EXPECT_TRUE(tourShowsFor(coachMarks));
    EXPECT_FALSE(tourShowsFor(coachMarks));

    // A restart: a new store on the same file, new flags service.
    LocalStorageService reloaded(dir.filePath(u"prefs.json"_s));
    await(reloaded.load());
    StoredCoachMarks restarted(currentUser, reloaded.store());
    EXPECT_FALSE(tourShowsFor(restarted));

    // Another learner, and a guest, have not seen it.
    currentUser.setSub(u"owner-2"_s);
    EXPECT_TRUE(tourShowsFor(restarted));
    currentUser.setSub(QString());
    EXPECT_TRUE(tourShowsFor(restarted));
}

TEST_F(CoachTourTest, ClosingTheScreenEndsItsTourAsSeenWithoutTheAfterAction) {
    int after = 0;
    {
        TourHost host(coachMarks);
        ASSERT_NE(openTour(host, [&] { ++after; }), nullptr);
        // A second trigger on the same screen does nothing but the after action.
        host.trigger([&] { ++after; });
        EXPECT_EQ(after, 1);
    }
    EXPECT_EQ(CoachTourMixin::currentTour(), nullptr);
    settle();
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(await(coachMarks.hasSeen(CoachTours::kDashboard.toString())));
}

TEST_F(CoachTourTest, TappingTheControlAdvancesAndSkipEndsAsSeen) {
    int after = 0;
    TourHost host(coachMarks);
    CoachTourOverlay *tour = openTour(host, [&] { ++after; });
    ASSERT_NE(tour, nullptr);
    EXPECT_EQ(after, 0);  // deferred to the end of the tour
    const QPoint onControl = tour->highlight().center().toPoint();
    QTest::mouseClick(tour, Qt::LeftButton, {}, QPoint(5, 450));  // the dimmed area
    EXPECT_EQ(tour->currentIndex(), 0);
    QTest::mouseClick(tour, Qt::LeftButton, {}, onControl);
    EXPECT_EQ(tour->currentIndex(), 1);
    tour->card()->skipButton()->click();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(CoachTourMixin::currentTour(), nullptr);
    settle();
    EXPECT_TRUE(await(coachMarks.hasSeen(CoachTours::kDashboard.toString())));
}

TEST_F(CoachTourTest, TheHighlightFadesOutOver750MsAndLetsClicksThrough) {
    TourHost host(coachMarks);
    CoachTourOverlay *tour = openTour(host);
    ASSERT_NE(tour, nullptr);
    const QPointer<CoachTourOverlay> fading = tour;
    MovingClock clock;
    EXPECT_DOUBLE_EQ(tour->reveal(), 1.0);
    tour->card()->skipButton()->click();
    EXPECT_EQ(CoachTourMixin::currentTour(), nullptr);
    ASSERT_FALSE(fading.isNull());
    EXPECT_EQ(fading->card(), nullptr) << "the card goes at once";
    EXPECT_TRUE(fading->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_DOUBLE_EQ(fading->reveal(), 1.0);
    clock.advance(375);
    EXPECT_NEAR(fading->reveal(), 0.125, 0.01) << "ease-out cubic at half time";
    EXPECT_TRUE(fading->isVisible());
    clock.advance(375);
    EXPECT_DOUBLE_EQ(fading->reveal(), 0.0);
    EXPECT_FALSE(fading->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fading.isNull());
}

// What a tour paints on its pulse frames, in the overlay's coordinates: the overlay's own paints
// and its ring pane's.
class RingPaints final : public QObject {
public:
    explicit RingPaints(CoachTourOverlay *tour) : _tour(tour) { qApp->installEventFilter(this); }
    ~RingPaints() override { qApp->removeEventFilter(this); }
    RingPaints(const RingPaints &) = delete;
    RingPaints &operator=(const RingPaints &) = delete;

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        auto *widget = static_cast<QWidget *>(watched);
        const QRegion painted = static_cast<QPaintEvent *>(event)->region();
        if (widget == _tour) {
            region += painted;
        } else if (widget->parentWidget() == _tour && widget->objectName() == u"coachRingPane"_s) {
            region += painted.translated(widget->pos());
            ++panePaints;
        }
        return false;
    }

    QRegion region;
    int panePaints = 0;

private:
    CoachTourOverlay *_tour;
};

QList<QWidget *> ringPanes(CoachTourOverlay *tour) {
    return tour->findChildren<QWidget *>(u"coachRingPane"_s, Qt::FindDirectChildrenOnly);
}

// Moves the tour on to its second stop, which pulses on the moving clock, and lets one frame
// go by: whether the ring's pane stands.
bool pulseAtTheSecondStop(CoachTourOverlay *tour, MovingClock &clock) {
    tour->next();
    QCoreApplication::processEvents();
    clock.advance(FrameTokens::Coach::kPulseFrame.count());
    QCoreApplication::processEvents();
    return !ringPanes(tour).isEmpty();
}

// Between the fades a frame repaints the pane over the ring's band alone: neither the screen
// beneath nor the control in the cut-out paints again.
TEST_F(CoachTourTest, APulseFrameRepaintsTheRingAroundTheControlAloneNotTheScreenBeneath) {
    TourHost host(coachMarks);
    CoachTourOverlay *tour = openTour(host);
    ASSERT_NE(tour, nullptr);
    MovingClock clock;
    ASSERT_TRUE(pulseAtTheSecondStop(tour, clock));
    const PaintCounter beneath(host.first);
    const PaintCounter ringed(host.second);
    const RingPaints paints(tour);
    for (int frame = 0; frame < 5; ++frame) {
        clock.advance(FrameTokens::Coach::kPulseFrame.count());
        QCoreApplication::processEvents();
    }
    EXPECT_GE(paints.panePaints, 4);
    EXPECT_EQ(ringed.count, 0);
    EXPECT_EQ(beneath.count, 0);
}

// Near either end of its breath the ring moves less than the pane can show between two frames:
// those frames repaint nothing, and the others paint the pane's pictures of the pulse. A frame
// paints within its timer's own wake-up, not through a posted repaint that would wake the event
// loop a second time: as many paints whether the loop runs between the frames or not.
TEST_F(CoachTourTest, APulseFrameRepaintsThePaneOnlyWhenTheRingHasMoved) {
    TourHost host(coachMarks);
    CoachTourOverlay *tour = openTour(host);
    ASSERT_NE(tour, nullptr);
    MovingClock clock;
    ASSERT_TRUE(pulseAtTheSecondStop(tour, clock));
    const PaintCounter beneath(host.first);
    const int frames =
        static_cast<int>(FrameTokens::Coach::kPulse / FrameTokens::Coach::kPulseFrame);
    // One whole breath each.
    for (const bool loopRuns : {true, false}) {
        SCOPED_TRACE(loopRuns ? "the event loop runs between frames" : "no event loop");
        const RingPaints paints(tour);
        for (int frame = 0; frame < frames; ++frame) {
            clock.advance(FrameTokens::Coach::kPulseFrame.count());
            if (loopRuns) QCoreApplication::processEvents();
        }
        EXPECT_LT(paints.panePaints, frames);
        EXPECT_GT(paints.panePaints, frames / 2);
    }
    EXPECT_EQ(beneath.count, 0);
}

// Inside the ring lies the highlighted control: repainting it would repaint the screen beneath
// at every frame, for a picture that does not change.
TEST_F(CoachTourTest, APulseFrameLeavesTheInsideOfTheRingAloneForEitherShape) {
    TourHost host(coachMarks);
    CoachTourOverlay *tour = openTour(host);
    ASSERT_NE(tour, nullptr);
    MovingClock clock;
    // The tour came up with motion reduced; showing the window again starts its pulse.
    host.hide();
    host.show();
    QCoreApplication::processEvents();
    for (const char *shape : {"rounded box", "circle"}) {
        SCOPED_TRACE(shape);
        ASSERT_TRUE(tour->isPulsing());
        const QRectF spot = tour->highlight();
        ASSERT_FALSE(spot.isEmpty());
        const RingPaints painted(tour);
        for (int frame = 0; frame < 3; ++frame) {
            clock.advance(FrameTokens::Coach::kPulseFrame.count());
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(painted.region.contains(spot.center().toPoint()));
        EXPECT_TRUE(painted.region.contains(QPoint(qRound(spot.center().x()), qRound(spot.top()))));
        EXPECT_TRUE(
            painted.region.contains(QPoint(qRound(spot.left()), qRound(spot.center().y()))));
        tour->next();
        QCoreApplication::processEvents();
    }
}

// The pane draws the screen beneath as it was when it was laid, dimmed, with the ring and
// the card's shadow over it: the window must look as the screen with the overlay's own picture
// and the card over it, for either shape.
TEST_F(CoachTourTest, TheRingsPaneShowsTheDimmedScreenBeneathWithTheRing) {
    TourHost host(coachMarks);
    host.resize(800, 900);
    auto *backdrop = new Squares(&host);
    backdrop->setGeometry(host.rect());
    backdrop->lower();
    for (QLabel *label : {host.first, host.second}) {
        label->setAutoFillBackground(true);
        QPalette colours = label->palette();
        colours.setColor(QPalette::Window, QColor(40, 160, 90));
        label->setPalette(colours);
    }
    host.resize(800, 900);
    host.show();
    QCoreApplication::processEvents();
    const QImage screen = host.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    CoachTourOverlay *tour = openTour(host);
    ASSERT_NE(tour, nullptr);
    MovingClock clock;
    for (const char *shape : {"rounded box", "circle"}) {
        SCOPED_TRACE(shape);
        ASSERT_TRUE(ringPanes(tour).isEmpty());
        // With motion reduced the ring rests at the start of its pulse; a whole pulse later it
        // is there again.
        QImage overlay(tour->size(), QImage::Format_ARGB32_Premultiplied);
        overlay.fill(Qt::transparent);
        tour->render(&overlay, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        QImage expected = screen.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter(&expected).drawImage(0, 0, overlay);
        tour->card()->render(&expected, tour->card()->pos(), QRegion(), QWidget::DrawChildren);

        Motion::setReduced(false);
        host.hide();
        host.show();
        QCoreApplication::processEvents();
        clock.advance(FrameTokens::Coach::kPulse.count());
        QCoreApplication::processEvents();
        const QList<QWidget *> panes = ringPanes(tour);
        ASSERT_FALSE(panes.isEmpty());
        const QImage shown = host.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        expected = expected.convertToFormat(QImage::Format_ARGB32);
        int compared = 0;
        int apart = 0;
        QRegion covered;
        for (QWidget *pane : panes) covered += pane->mask().translated(pane->pos());
        for (const QRect &inside : covered &host.rect()) {
            for (int y = inside.top(); y <= inside.bottom(); ++y) {
                for (int x = inside.left(); x <= inside.right(); ++x) {
                    const QRgb want = expected.pixel(x, y);
                    const QRgb got = shown.pixel(x, y);
                    apart = std::max({apart, std::abs(qRed(want) - qRed(got)),
                                      std::abs(qGreen(want) - qGreen(got)),
                                      std::abs(qBlue(want) - qBlue(got))});
                    ++compared;
                }
            }
        }
        EXPECT_GT(compared, 4 * tour->highlight().width());
        EXPECT_LE(apart, 2);

        // Motion reduced again, the next stop rests without a pane.
        Motion::setReduced(true);
        tour->next();
        QCoreApplication::processEvents();
    }
}

// A card whose face meets the ring keeps its face clear of the ring's pane: its controls show
// the keyboard's focus as it moves.
TEST_F(CoachTourTest, TheRingsPaneLeavesTheFaceOfACardOnTheRingClear) {
    TourHost host(coachMarks);
    host.resize(800, 200);
    host.show();
    host.trigger();
    ASSERT_TRUE(waitUntil([] { return CoachTourMixin::currentTour() != nullptr; }));
    CoachTourOverlay *tour = CoachTourMixin::currentTour();
    MovingClock clock;
    host.hide();
    host.show();
    QCoreApplication::processEvents();
    clock.advance(FrameTokens::Coach::kPulseFrame.count());
    QCoreApplication::processEvents();
    CoachCard *card = tour->card();
    const QMargins shadow = card->layout()->contentsMargins() - card->look().padding;
    const QRect face = card->geometry() - shadow;
    // The ring's widest pen reaches half its width and a pixel beyond the cut-out.
    const qreal reach = (2 + FrameTokens::Coach::kPulseSpread) / 2 + 1;
    const QRectF band = tour->highlight().adjusted(-reach, -reach, reach, reach);
    ASSERT_TRUE(face.intersects(band.toAlignedRect())) << "the card's face meets the ring";
    const QList<QWidget *> panes = ringPanes(tour);
    ASSERT_EQ(panes.size(), 1);
    const QRegion covered = panes.first()->mask().translated(panes.first()->pos());
    EXPECT_FALSE(covered.isEmpty());
    // Away from its rounded corners, where only its shadow lies.
    const int corner = static_cast<int>(std::ceil(card->look().borderRadius));
    const QRegion onFace = QRegion(band.toAlignedRect()) & face.adjusted(corner, 0, -corner, 0);
    ASSERT_FALSE(onFace.isEmpty());
    EXPECT_FALSE(covered.intersects(onFace));
}

// Between the fades the ring is worked out pixel by pixel over a cached dimming; it must look
// as the pen's stroke of the cut-out over the dimmed window does, for either shape.
TEST_F(CoachTourTest, TheRingAtRestLooksAsThePenStrokesTheCutOut) {
    TourHost host(coachMarks);
    CoachTourOverlay *tour = openTour(host);
    ASSERT_NE(tour, nullptr);
    ASSERT_DOUBLE_EQ(tour->reveal(), 1.0);
    for (const char *shape : {"rounded box", "circle"}) {
        SCOPED_TRACE(shape);
        const QRectF spot = tour->highlight();
        ASSERT_FALSE(spot.isEmpty());
        QImage painted(tour->size(), QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        tour->render(&painted, QPoint(), QRegion(), QWidget::DrawWindowBackground);

        // With motion reduced the ring rests at its narrowest and brightest.
        QImage expected(tour->size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath cutOut;
        if (std::string(shape) == "circle")
            cutOut.addEllipse(spot);
        else
            cutOut.addRoundedRect(spot, 12, 12);
        QPainterPath window;
        window.addRect(QRectF(tour->rect()));
        painter.fillPath(window.subtracted(cutOut), FrameTokens::Coach::kDim);
        QColor ring = Qt::white;
        ring.setAlphaF(0.85f);
        painter.strokePath(cutOut, QPen(ring, 2));
        painter.end();

        int differing = 0;
        int ringPixels = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb want = expected.pixel(x, y);
                const QRgb got = painted.pixel(x, y);
                if (qRed(want) > 200 && qAlpha(want) > 200) ++ringPixels;
                const int apart = std::max(
                    {std::abs(qRed(want) - qRed(got)), std::abs(qGreen(want) - qGreen(got)),
                     std::abs(qBlue(want) - qBlue(got)), std::abs(qAlpha(want) - qAlpha(got))});
                if (apart > 48) ++differing;
            }
        }
        EXPECT_GT(ringPixels, spot.width()) << "the reference draws a ring";
        EXPECT_LE(differing, ringPixels / 50) << "of " << ringPixels << " ring pixels";
        tour->next();
        QCoreApplication::processEvents();
    }
}

TEST_F(CoachTourTest, ThePulseRestsWhileTheWindowIsMinimisedOrHiddenAndComesBackWithIt) {
    TourHost host(coachMarks);
    CoachTourOverlay *tour = openTour(host);
    ASSERT_NE(tour, nullptr);
    MovingClock clock;
    tour->next();
    ASSERT_TRUE(tour->isPulsing());
    host.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(tour->isPulsing());
    host.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(tour->isPulsing());
    host.hide();
    EXPECT_FALSE(tour->isPulsing());
    host.show();
    EXPECT_TRUE(tour->isPulsing());
    tour->finish();
    EXPECT_FALSE(tour->isPulsing());
}

TEST_F(CoachTourTest, AControlThatIsGoneEndsTheTour) {
    TourHost host(coachMarks);
    ASSERT_NE(openTour(host), nullptr);
    delete host.second;
    CoachTourMixin::currentTour()->next();
    EXPECT_EQ(CoachTourMixin::currentTour(), nullptr);
}

}  // namespace

// The keyboard stays on the card while the screen is dimmed, and comes back where it was.
TEST_F(CoachTourTest, TheKeyboardGoesRoundTheCardAndReturnsAfterTheTour) {
    TourHost host(coachMarks);
    auto *field = new QLineEdit(&host);
    host.resize(800, 900);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    field->setFocus(Qt::OtherFocusReason);
    CoachTourOverlay *tour = openTour(host);
    ASSERT_NE(tour, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), tour->card()->nextButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tour->card()->skipButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tour->card()->nextButton()) << "not the field beneath";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return tour->currentIndex() == 1; }));
    EXPECT_EQ(QApplication::focusWidget(), tour->card()->nextButton()) << "on the next stop too";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return CoachTourMixin::currentTour() == nullptr; }));
    EXPECT_EQ(QApplication::focusWidget(), field);
}

// A screen usually sits inside a page that had the keyboard before its tour. Leaving it destroys
// the page first and the screen, with its tour, inside that destruction.
TEST_F(CoachTourTest, LeavingAScreenDuringItsTourLeavesTheWindowNoFocusOnAWidgetThatIsGone) {
    QWidget window;
    window.resize(800, 900);
    auto *page = new QWidget(&window);
    page->setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(page);
    auto *host = new TourHost(coachMarks);
    column->addWidget(host);
    page->resize(window.size());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    page->setFocus(Qt::OtherFocusReason);
    host->trigger();
    ASSERT_TRUE(waitUntil([] { return CoachTourMixin::currentTour() != nullptr; }));
    QPointer<CoachTourOverlay> tour = CoachTourMixin::currentTour();
    EXPECT_EQ(QApplication::focusWidget(), tour->card()->nextButton());

    delete page;

    const auto live = [](QWidget *widget) {
        return !widget || QApplication::allWidgets().contains(widget);
    };
    EXPECT_TRUE(live(window.focusWidget()));
    EXPECT_TRUE(live(QApplication::focusWidget()));
    ASSERT_FALSE(tour.isNull()) << "the dimming fades out over the window";
    // The card goes on the next turn, clearing the focus it held; the window must know none
    // that is gone by then.
    settle();
    EXPECT_TRUE(live(window.focusWidget()));
    EXPECT_TRUE(waitUntil([&] { return tour.isNull(); }));
    EXPECT_TRUE(await(coachMarks.hasSeen(CoachTours::kDashboard.toString())));
}
