#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <ostream>

#include "roadmap/ui/roadmap_painted.h"
#include "roadmap/ui/roadmap_style.h"
#include "support/image_difference.h"
#include "ui/painting/box_shadow.h"
#include "ui/ui_test_support.h"

using namespace Qt::StringLiterals;

namespace {

// How much the image's red channel moved from the ground's, summed: the area a disc covered,
// weighted by its cover.
double inkOf(const QImage &image, int ground) {
    double ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ink += std::abs(qRed(image.pixel(x, y)) - ground);
    return ink;
}

struct DiscCase {
    qreal ratio;
    QPointF centre;
    qreal radius;
    int alpha;
};

void PrintTo(const DiscCase &c, std::ostream *out) {
    *out << "ratio " << c.ratio << ", centre (" << c.centre.x() << ", " << c.centre.y()
         << "), radius " << c.radius << ", alpha " << c.alpha;
}

class FillDiscTest : public ::testing::TestWithParam<DiscCase> {};

TEST_P(FillDiscTest, LooksLikeThePaintersAntialiasedEllipse) {
    const DiscCase c = GetParam();
    const QSize pixels = (QSizeF(90, 90) * c.ratio).toSize();
    const QColor ground(0xE8, 0xEE, 0xF8);
    const auto blank = [&] {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(c.ratio);
        image.fill(ground);
        return image;
    };
    const QColor color(0x14, 0xB8, 0xA6, c.alpha);
    QImage painted = blank();
    {
        QPainter painter(&painted);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(c.centre, c.radius, c.radius);
    }
    QImage filled = blank();
    fillDisc(filled, c.centre, c.radius, color);

    // Edge pixels are covered by an estimate, off the painter's exact area by a tenth of the
    // colour's alpha at most: a few levels for the translucent halo.
    EXPECT_LE(largestChannelDifference(painted, filled), 1 + c.alpha / 9);
    const double expected = inkOf(painted, ground.red());
    ASSERT_GT(expected, 0);
    EXPECT_NEAR(inkOf(filled, ground.red()) / expected, 1.0, 0.02) << "the disc's size";
}

INSTANTIATE_TEST_SUITE_P(
    Discs, FillDiscTest,
    ::testing::Values(DiscCase{1, {45, 45}, 19, 128}, DiscCase{1, {45, 45}, 40, 40},
                      DiscCase{2, {45, 45}, 25.3, 90}, DiscCase{1.5, {44.5, 45.25}, 33.7, 110},
                      DiscCase{1, {45, 45}, 30, 255},
                      // Partly outside the image: only the pixels inside are touched.
                      DiscCase{1, {6, 84}, 30, 100}, DiscCase{2, {88, 2}, 20, 128}));

TEST(FillDiscTest, LeavesAnImageOfAnotherFormatAlone) {
    QImage image(20, 20, QImage::Format_RGB888);
    image.fill(Qt::white);
    const QImage before = image;
    fillDisc(image, {10, 10}, 8, Qt::black);
    EXPECT_EQ(image, before);
}

// A tall card is drawn in pieces from a small picture, its middle filled in bands: it must look as
// the card's whole picture does, no line left out or blended twice.
// A pulsing dot over a backdrop of squares, half over a card: what lies beneath it shows where
// it was taken from.
class PulsingDotTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(300, 200);
        backdrop = new Squares(&window);
        backdrop->setGeometry(window.rect());
        card = new QLabel(&window);
        card->setAutoFillBackground(true);
        paintCard(QColor(40, 160, 90));
        card->setGeometry(100, 40, 150, 100);
        dot = new PulsingDot(true, &window);
        dot->move(60, 50);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        for (int frame = 0; frame < 5; ++frame) nextFrame();
        ASSERT_TRUE(dot->testAttribute(Qt::WA_OpaquePaintEvent));
    }

    void paintCard(const QColor &colour) {
        QPalette colours = card->palette();
        colours.setColor(QPalette::Window, colour);
        card->setPalette(colours);
    }

    void nextFrame() {
        clock.advance(RoadmapStyle::kPulseFrame.count());
        QCoreApplication::processEvents();
    }

    // What the window shows, as its backing store holds it.
    QImage shown() {
        return window.screen()
            ->grabWindow(window.winId())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    }

    // A corner of the dot's room over the card that neither the halo nor the dot reaches.
    QPoint cardCorner() const { return dot->geometry().topRight() + QPoint(-3, 3); }

    MovingClock clock;
    QWidget window;
    Squares *backdrop = nullptr;
    QLabel *card = nullptr;
    PulsingDot *dot = nullptr;
};

TEST_F(PulsingDotTest, AFrameRepaintsTheDotAloneOverWhatLiesBeneathIt) {
    const PaintCounter backdropPaints(backdrop);
    const PaintCounter cardPaints(card);
    const PaintCounter dotPaints(dot);
    for (int frame = 0; frame < 5; ++frame) nextFrame();
    EXPECT_GE(dotPaints.count, 4);
    EXPECT_EQ(backdropPaints.count, 0);
    EXPECT_EQ(cardPaints.count, 0);

    // The window as the backdrop and the card paint it, with the dot's own paint over it.
    QImage expected(window.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    backdrop->render(&expected);
    card->render(&expected, card->pos());
    dot->setAttribute(Qt::WA_OpaquePaintEvent, false);
    dot->render(&expected, dot->pos(), QRegion(), QWidget::RenderFlags());
    const QRect room = dot->geometry();
    EXPECT_LE(largestChannelDifference(expected.copy(room), shown().copy(room)), 1);
}

// A posted repaint would wake the event loop a second time for every frame: the frame's timer
// paints the dot itself, before the loop runs again.
TEST_F(PulsingDotTest, AFramePaintsTheDotWithinTheTimersOwnWakeUp) {
    const PaintCounter dotPaints(dot);
    for (int frame = 1; frame <= 3; ++frame) {
        clock.advance(RoadmapStyle::kPulseFrame.count());
        EXPECT_EQ(dotPaints.count, frame);
    }
}

TEST_F(PulsingDotTest, WhatChangesOrMovesBeneathTheDotShowsAtOnce) {
    ASSERT_EQ(shown().pixel(cardCorner()), QColor(40, 160, 90).rgb());
    paintCard(QColor(200, 60, 30));
    // The card paints around the dot; the dot repaints at the next turn of the event loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown().pixel(cardCorner()), QColor(200, 60, 30).rgb()) << "the card changed";

    // Moved off the card, the dot's corner shows the square of the backdrop it now lies over.
    dot->move(10, 120);
    QCoreApplication::processEvents();
    const QPoint corner = dot->geometry().topLeft() + QPoint(3, 3);
    EXPECT_EQ(shown().pixel(corner), QColor(corner.x() / 10 * 10, corner.y() / 10 * 10, 128).rgb());
    // Once moved, the dot lets the toolkit paint beneath it until it has kept still a while.
    nextFrame();
    EXPECT_FALSE(dot->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(shown().pixel(corner), QColor(corner.x() / 10 * 10, corner.y() / 10 * 10, 128).rgb());
    for (int frame = 0; frame < 4; ++frame) nextFrame();
    EXPECT_TRUE(dot->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(shown().pixel(corner), QColor(corner.x() / 10 * 10, corner.y() / 10 * 10, 128).rgb());
}

// A widget that lies wholly under the dot: it shows, or changes, without painting anything
// beside the dot.
TEST_F(PulsingDotTest, AWidgetWhollyUnderTheDotShowsWithinAPulse) {
    const int pulse = static_cast<int>(RoadmapStyle::kPulse / RoadmapStyle::kPulseFrame) + 1;
    const QPoint corner = dot->geometry().topLeft() + QPoint(2, 2);
    auto *patch = new QWidget(&window);
    patch->setAutoFillBackground(true);
    const auto paintPatch = [patch](const QColor &colour) {
        QPalette colours = patch->palette();
        colours.setColor(QPalette::Window, colour);
        patch->setPalette(colours);
    };
    paintPatch(QColor(250, 250, 20));
    patch->setGeometry(QRect(corner, QSize(6, 6)));
    patch->stackUnder(dot);
    patch->show();
    for (int frame = 0; frame < pulse; ++frame) nextFrame();
    ASSERT_TRUE(dot->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(shown().pixel(corner + QPoint(3, 3)), QColor(250, 250, 20).rgb());

    paintPatch(QColor(20, 40, 250));
    for (int frame = 0; frame < pulse; ++frame) nextFrame();
    EXPECT_EQ(shown().pixel(corner + QPoint(3, 3)), QColor(20, 40, 250).rgb());
}

TEST(PaintPanelTest, ATallCardLooksLikeItsWholePicture) {
    for (const bool dark : {false, true}) {
        for (const qreal ratio : {1.0, 2.0}) {
            const RoundedFrame::Look look = glassLook(dark);
            const QRectF card(40, 40, 220, 340);
            const auto blank = [&] {
                QImage image((QSizeF(300, 420) * ratio).toSize(),
                             QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(QColor(0x6A, 0x5A, 0xCD));
                return image;
            };
            QImage pieces = blank();
            {
                QPainter painter(&pieces);
                PanelPicture kept;
                paintPanel(painter, card, look, ratio, kept);
            }
            QImage whole = blank();
            {
                QPainter painter(&whole);
                const QMarginsF bleed =
                    BoxShadow::bleed(look.shadow ? ShadowList{*look.shadow} : ShadowList{});
                painter.drawImage(card.topLeft() - QPointF(bleed.left(), bleed.top()),
                                  panelPicture(card.size(), look, ratio));
            }
            EXPECT_LE(largestChannelDifference(pieces, whole), 3)
                << "dark " << dark << ", ratio " << ratio;
        }
    }
}

// A paint that exposes only part of a panel (a pulse beside a card's corner) draws the pieces
// there exactly as a whole paint clipped to that part would, and nothing else.
TEST(PaintPanelTest, APartlyExposedPanelDrawsThatPartAsAWholePaintWould) {
    const RoundedFrame::Look look = glassLook(false);
    const QRectF card(40, 40, 220, 340);
    const QRectF parts[] = {
        {30, 30, 24, 24}, {250, 200, 40, 30}, {100, 150, 60, 60}, {0, 0, 300, 420}};
    for (const QRectF &part : parts) {
        SCOPED_TRACE(testing::Message() << part.x() << "," << part.y());
        const auto paintedWith = [&](std::optional<QRectF> exposed) {
            QImage image(300, 420, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(0x6A, 0x5A, 0xCD));
            QPainter painter(&image);
            painter.setClipRect(part);
            PanelPicture kept;
            paintPanel(painter, card, look, 1.0, kept, exposed);
            return image;
        };
        EXPECT_EQ(paintedWith(part), paintedWith(std::nullopt));
    }
}

// A rail row's rail keeps its picture: new segments must show at once.
TEST(RailViewTest, NewSegmentsShowAtOnce) {
    const RailSegments first{.reachedAbove = true, .reachedBelow = false};
    const RailSegments second{.reachedAbove = false, .reachedBelow = true, .nodeCentre = 30};
    RailView rail(first);
    rail.resize(42, 120);
    rail.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rail));
    const QImage before = rail.grab().toImage();
    rail.setSegments(second);
    RailView fresh(second);
    fresh.resize(rail.size());
    EXPECT_NE(rail.grab().toImage(), before);
    EXPECT_EQ(rail.grab().toImage(), fresh.grab().toImage());
}

// Labels share their pictures: one that differs in what it shows must not show another's.
TEST(GradientLabelTest, ALabelShowsItsOwnTextAndColoursWhateverWasShownBefore) {
    const QColor teal(0x2D, 0xD4, 0xBF);
    const QColor indigo(0x63, 0x66, 0xF1);
    const auto shown = [](const QString &text, QColor start, QColor end, int width) {
        GradientLabel label(text, start, end);
        label.resize(width, 60);
        return label.grab().toImage();
    };
    const QImage first = shown(u"Spanish A2"_s, teal, indigo, 300);
    EXPECT_EQ(shown(u"Spanish A2"_s, teal, indigo, 300), first);
    EXPECT_NE(shown(u"Spanish B1"_s, teal, indigo, 300), first);
    EXPECT_NE(shown(u"Spanish A2"_s, indigo, teal, 300), first);
    GradientLabel changing(u"Spanish A2"_s, teal, indigo);
    changing.resize(300, 60);
    (void)changing.grab();
    changing.setText(u"Spanish B1"_s);
    EXPECT_EQ(changing.grab().toImage(), shown(u"Spanish B1"_s, teal, indigo, 300));
}

}  // namespace

namespace {

// Pixels of the outline's top edge that are mostly of the colour's channel.
int dashPixels(const QImage &image, int (*channel)(QRgb)) {
    int count = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 20; x < image.width() - 20; ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (channel(pixel) > 150 &&
                channel(pixel) > qRed(pixel) + qGreen(pixel) + qBlue(pixel) - channel(pixel))
                ++count;
        }
    return count;
}

// The outline is kept as a picture: a new colour must show at once, and only the new one.
TEST(DashedBorderTest, TheOutlineShowsANewColourAtOnce) {
    DashedBorder border(new QWidget, QColor(255, 0, 0));
    border.resize(300, 60);
    border.show();
    QCoreApplication::processEvents();
    const QImage red = border.grab().toImage();
    EXPECT_GT(dashPixels(red, qRed), 50) << "dashes along the top edge";
    EXPECT_EQ(dashPixels(red, qBlue), 0);
    border.setColor(QColor(0, 0, 255));
    QCoreApplication::processEvents();
    const QImage blue = border.grab().toImage();
    EXPECT_EQ(dashPixels(blue, qRed), 0);
    EXPECT_EQ(dashPixels(blue, qBlue), dashPixels(red, qRed)) << "the same dashes";
}

}  // namespace
