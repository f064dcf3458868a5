// The praise banner: its three motions as functions of t, its title layout and its icons.
#include "roadmap/ui/celebration_praise.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <optional>

#include "roadmap/ui/celebration_praise_controller.h"
#include "roadmap/ui/celebration_style.h"
#include "ui/ui_test_support.h"

using namespace Qt::StringLiterals;
using Animation = CelebrationPraiseAnimation;

namespace {

// Rises fast and flattens towards 1. The ring row at t = 0.25 feeds it 0.25 / 0.85, about 0.294,
// which gives about 0.648 and so a radius of about 58.3 out of 90.
qreal easeOutCubic(qreal x) { return 1 - std::pow(1 - x, 3); }

// What a row checks; the fields it leaves empty are other rows' business.
struct Expected {
    // Optional because 0 is a value that rows do check, so it can't also mean "not checked".
    std::optional<qreal> scale;
    std::optional<qreal> opacity;
    std::optional<qreal> shiftX;
    std::optional<qreal> shiftY;
    std::optional<qreal> rotation;
    std::optional<qreal> ring;
    std::optional<qreal> particles;
};

struct PoseRow {
    const char *why;
    Animation animation;
    qreal t;
    Expected expected;
};

// The field's name goes into the failure message, since several fields of one row pass through
// here.
void expectNear(std::optional<qreal> expected, qreal actual, const char *field) {
    if (!expected) return;
    EXPECT_NEAR(actual, *expected, 1e-6) << field;
}

TEST(CelebrationPraiseMotion, PosesAtTheEdgesOfEachStretch) {
    // The rows sit on the joints between stretches, with a few points inside them to pin the
    // curve. Particles at 0.5 for t = 0.825 and 0 for t = 1 put the start of their linear fade at
    // 0.65. In the same way the side swing's 0.5 at 0.925 puts the start of its fade at 0.85. A
    // negative vertical shift moves the banner up, so -100 is the full lift.
    const PoseRow rows[] = {
        {"pops in from nothing",
         Animation::scaleSlideUp,
         0,
         {.scale = 0, .opacity = 0, .shiftY = 0}},
        {"fades in linearly", Animation::scaleSlideUp, 0.05, {.opacity = 0.5}},
        {"overshoots to 1.2", Animation::scaleSlideUp, 0.2, {.scale = 1.2, .opacity = 1}},
        {"settles at full size", Animation::scaleSlideUp, 0.3, {.scale = 1, .shiftY = 0}},
        {"the lift starts half way",
         Animation::scaleSlideUp,
         0.5,
         {.scale = 1, .opacity = 1, .shiftY = 0}},
        {"ends lifted, shrunk and faded",
         Animation::scaleSlideUp,
         1,
         {.scale = 0, .opacity = 0, .shiftX = 0, .shiftY = -100}},
        {"bursts from nothing",
         Animation::confettiBurst,
         0,
         {.scale = 0, .opacity = 1, .ring = 0, .particles = 0}},
        {"pops to 1.15 as the ring grows",
         Animation::confettiBurst,
         0.25,
         {.scale = 1.15, .ring = 90 * easeOutCubic(0.25 / 0.85), .particles = 1}},
        {"holds 1.15", Animation::confettiBurst, 0.3, {.scale = 1.15}},
        {"settles at full size", Animation::confettiBurst, 0.4, {.scale = 1, .particles = 1}},
        {"particles fade linearly", Animation::confettiBurst, 0.825, {.particles = 0.5}},
        {"the ring stops at 90", Animation::confettiBurst, 0.85, {.ring = 90}},
        {"ends gone", Animation::confettiBurst, 1, {.scale = 0, .ring = 90, .particles = 0}},
        {"comes from the left, tilted back",
         Animation::sideSwing,
         0,
         {.scale = 1, .opacity = 0, .shiftX = -220, .shiftY = 0, .rotation = -0.25}},
        {"stands upright in place",
         Animation::sideSwing,
         0.3,
         {.opacity = 1, .shiftX = 0, .rotation = 0}},
        {"rocks one way", Animation::sideSwing, 0.5, {.shiftX = 0, .rotation = 0.05}},
        {"and the other", Animation::sideSwing, 0.7, {.shiftX = 0, .rotation = -0.05}},
        {"fades out linearly", Animation::sideSwing, 0.925, {.opacity = 0.5}},
        {"leaves to the right, tilted on",
         Animation::sideSwing,
         1,
         {.opacity = 0, .shiftX = 220, .rotation = 0.25, .particles = 0}},
    };
    for (const PoseRow &row : rows) {
        SCOPED_TRACE(row.why);
        // The pose depends on the motion and t alone, so no widget, controller or clock is needed
        // here.
        const PraisePose pose = CelebrationPraise::poseAt(row.animation, row.t);
        const Expected &want = row.expected;
        expectNear(want.scale, pose.scale, "scale");
        expectNear(want.opacity, pose.opacity, "opacity");
        expectNear(want.shiftX, pose.shift.x(), "shift x");
        expectNear(want.shiftY, pose.shift.y(), "shift y");
        expectNear(want.rotation, pose.rotation, "rotation");
        expectNear(want.ring, pose.ringRadius, "ring radius");
        expectNear(want.particles, pose.particleOpacity, "particle opacity");
    }
}

TEST(CelebrationPraiseMotion, EveryMotionShowsNothingAtItsEndsAndThePillInPlaceAtRest) {
    for (Animation animation : CelebrationPraiseTables::animations()) {
        SCOPED_TRACE(static_cast<int>(animation));
        // The pill can be hidden in two ways: at t = 0 the confetti burst has scale 0 with opacity
        // 1, and the side swing scale 1 with opacity 0. showsPill() has to take both into account.
        for (qreal t : {0.0, 1.0}) {
            const PraisePose pose = CelebrationPraise::poseAt(animation, t);
            EXPECT_FALSE(pose.showsPill());
            EXPECT_FALSE(pose.showsParticles());
        }
        // At rest the pill must be exactly in place, whichever motion is used: full size, opaque,
        // unshifted and upright. Ring and particles are left out, as they may still be showing
        // then.
        const PraisePose rest =
            CelebrationPraise::poseAt(animation, CelebrationPraise::restProgress(animation));
        EXPECT_DOUBLE_EQ(rest.scale, 1);
        EXPECT_DOUBLE_EQ(rest.opacity, 1);
        EXPECT_EQ(rest.shift, QPointF());
        EXPECT_DOUBLE_EQ(rest.rotation, 0);
    }
}

TEST(CelebrationPraiseLayout, TheTitleTakesAtMostTwoLinesWithinThePill) {
    const QFont font = CelebrationPraise::titleFont();
    // The limit applies to the width of the whole pill, which is the size restingBanner builds its
    // rectangle from, and not to the text alone.
    const PraisePillLayout short_ = CelebrationPraise::layOut(u"Lesson complete!"_s, font, 330);
    EXPECT_EQ(short_.lines, QStringList{u"Lesson complete!"_s});
    EXPECT_LT(short_.size.width(), 330);

    const QString longTitle =
        u"Wonderful work on every single exercise of this long and demanding lesson today"_s;
    const PraisePillLayout cut = CelebrationPraise::layOut(longTitle, font, 330);
    // Stops the test on a wrong count, so that last() below is not called on an empty list.
    ASSERT_EQ(cut.lines.size(), 2);
    EXPECT_TRUE(cut.lines.last().endsWith(u'…')) << cut.lines.last().toStdString();
    EXPECT_LE(cut.size.width(), 330);
    EXPECT_GT(cut.size.height(), short_.size.height());

    // The same title in less than half the width may wrap or be cut, so only the limits are
    // checked and not the exact lines, which depend on the font.
    const PraisePillLayout narrow = CelebrationPraise::layOut(u"Lesson complete!"_s, font, 150);
    EXPECT_LE(narrow.size.width(), 150);
    EXPECT_LE(narrow.lines.size(), 2);
}

// Opaque pixels of the banner within a few steps of the colour.
int pixelsOf(const QImage &image, const QColor &color, const QRect &area) {
    int count = 0;
    // bottom() and right() of a QRect are its last row and column, hence <= in both loops. The
    // area has to lie inside the image, as pixelColor gives no valid colour beyond it.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The margin of 40 lets in part of the antialiased edges: for the title's 0x21, which
            // is 33, channel values from 0 to 72 count.
            if (pixel.alpha() > 200 && std::abs(pixel.red() - color.red()) < 40 &&
                std::abs(pixel.green() - color.green()) < 40 &&
                std::abs(pixel.blue() - color.blue()) < 40)
                ++count;
        }
    }
    return count;
}

// The banner at rest, drawn on its own.
QImage restingBanner(const IconGlyph &icon, const QColor &color, QRect *pill) {
    CelebrationPraiseController controller(std::chrono::milliseconds(1000));
    controller.forward();
    CelebrationPraise praise(controller, u"Great job!"_s, {icon, color, Animation::scaleSlideUp});
    // The anchor is the middle of the pill's top edge, so half the width is taken off to reach its
    // left corner. toAlignedRect then rounds outwards to whole pixels, so no part of the pill is
    // lost.
    const QSizeF size = praise.pillLayout().size;
    *pill = QRectF(praise.anchorOffset() - QPointF(size.width() / 2, 0), size).toAlignedRect();
    return praise.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(CelebrationPraisePainting, EveryIconOfTheTableIsDrawnInTheDecorationsColour) {
    const QColor amber = CelebrationPraiseTables::colors().at(0);
    // Counts by icon index, kept beyond the loop so that the first two icons can be compared at
    // the end.
    QMap<int, int> coloured;
    for (int i = 0; i < CelebrationPraiseTables::icons().size(); ++i) {
        SCOPED_TRACE(i);
        QRect pill;
        const QImage image = restingBanner(CelebrationPraiseTables::icons().at(i), amber, &pill);
        // The icon's 24 by 24 square starts where the pill's left padding ends, and taking 12 off
        // the centre line centres it vertically. Keeping to this box leaves the title out of the
        // count.
        const QRect iconBox(pill.left() + CelebrationStyle::kPillPaddingX, pill.center().y() - 12,
                            24, 24);
        coloured[i] = pixelsOf(image, amber, iconBox);
        EXPECT_GT(coloured[i], 40);
        // The pill is white around its title and the title dark.
        EXPECT_EQ(image.pixelColor(pill.left() + 8, pill.center().y()), QColor(Qt::white));
        EXPECT_GT(pixelsOf(image, QColor(0x21, 0x21, 0x21), pill), 40);
    }
    // The outlined star is not the solid one.
    EXPECT_GT(coloured[0], coloured[1] * 3 / 2);
}

TEST(CelebrationPraisePainting, AFrameRepaintsOnlyWhatTheBannerCovers) {
    MovingClock clock;
    CelebrationPraiseController controller(std::chrono::milliseconds(2600));
    // The confetti burst is used because its ring and particles reach beyond the pill, which puts
    // both the widget's size and the painted area to the test.
    CelebrationPraise praise(controller, u"Great job!"_s,
                             {CelebrationPraiseTables::icons().at(0),
                              CelebrationPraiseTables::colors().at(1), Animation::confettiBurst});
    // Nothing is visible at t = 0, so that frame must not ask for a repaint.
    EXPECT_TRUE(praise.paintedRect(0).isEmpty());
    // A rectangle that left the widget would mean clipped icons, so the one at rest has to fit
    // inside rect().
    const QRect atRest =
        praise.paintedRect(CelebrationPraise::restProgress(Animation::confettiBurst));
    EXPECT_TRUE(praise.rect().contains(atRest));
    // The ring of icons sits around the pill at its full radius.
    EXPECT_GE(atRest.height(), 2 * 80);
    // The widget holds the whole motion and no more than it needs.
    EXPECT_LE(praise.width(),
              2 * (CelebrationStyle::kConfettiRadius + 2 * CelebrationStyle::kParticleLarge) +
                  praise.pillLayout().size.width());
}

}  // namespace
