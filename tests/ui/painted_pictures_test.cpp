/*
 * Renders widgets and painting helpers into QImages and judges them by their largest channel
 * difference: at most 2 or exactly 0 where two pictures must agree, a large minimum where a change
 * must be visible. The label, icon, gradient and band tests compare a result with the same thing
 * painted by plain Qt calls. The button tests grab one button in successive states and also count
 * the kept pictures with derivedImagesKept(). The last two tests call shownPicture() on widgets of
 * a real window, so that window must be exposed and its events processed before anything is read.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <optional>

#include "support/image_difference.h"
#include "ui/frame_button.h"
#include "ui/gradient_background.h"
#include "ui/icons.h"
#include "ui/image_cache.h"
#include "ui/painting/bands.h"
#include "ui/painting/beneath.h"
#include "ui/style/app_fonts.h"
#include "ui/style/theme.h"
#include "ui/themed_label.h"
#include "ui/ui_test_support.h"

using namespace Qt::StringLiterals;

// Pieces painted from pictures drawn once must look as they did painted directly, and a change
// of what they show must reach the picture.

namespace {

// The size is in logical units and the image holds size times ratio pixels: {40, 40} at 2.0 is 80
// by 80 pixels, still painted in coordinates from 0 to 40. White fills all of it because a new
// QImage starts with undefined contents, which would make two canvases differ before anything is
// painted.
QImage whiteCanvas(QSize size, qreal ratio) {
    QImage canvas(size * ratio, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::white);
    return canvas;
}

struct LabelCase {
    const char *name;
    QString text;
    Qt::Alignment alignment;
    bool wordWrap;
    bool enabled;
    QSize size;
};

// A plain label with the themed label's font, colours and settings: what the label itself
// would paint.
QImage plainLabelPicture(const ThemedLabel &themed) {
    // Copies the label's state as it is at this moment, so call it again after each change to the
    // themed label. PlainText keeps QLabel from guessing that a text with markup in it is rich
    // text.
    QLabel plain(themed.text());
    plain.setTextFormat(Qt::PlainText);
    plain.setFont(themed.font());
    plain.setPalette(themed.palette());
    plain.setAlignment(themed.alignment());
    plain.setWordWrap(themed.wordWrap());
    // The enabled state chooses which colour group of the copied palette is used, so without this
    // line the disabled case would be compared with an enabled label.
    plain.setEnabled(themed.isEnabled());
    plain.resize(themed.size());
    return plain.grab().toImage();
}

TEST(ThemedLabelPicture, PaintsAsTheLabelItselfWould) {
    const LabelCase cases[] = {
        {"left",
         u"Continue where you left off"_s,
         Qt::AlignLeft | Qt::AlignVCenter,
         false,
         true,
         {240, 30}},
        {"centred", u"Step 3 of 12"_s, Qt::AlignCenter, false, true, {200, 40}},
        {"right and low", u"5 / 50 XP"_s, Qt::AlignRight | Qt::AlignBottom, false, true, {160, 36}},
        {"wrapped",
         u"Your personal steps towards the next level, one lesson at a time."_s,
         Qt::AlignLeft | Qt::AlignTop,
         true,
         true,
         {180, 90}},
        {"right to left",
         u"مرحبا بالعالم"_s,
         Qt::AlignLeading | Qt::AlignVCenter,
         false,
         true,
         {200, 30}},
        {"disabled", u"Not yet"_s, Qt::AlignLeft | Qt::AlignVCenter, false, false, {120, 30}},
        {"too narrow for its text",
         u"A title longer than its label"_s,
         Qt::AlignLeft | Qt::AlignVCenter,
         false,
         true,
         {60, 24}},
    };
    // The whole state is set before the first grab, and the reference is built from the label
    // itself, so a row only has to list its inputs. A difference of up to 2 per channel leaves
    // room for rounding when a kept picture is blended instead of the text.
    for (const LabelCase &c : cases) {
        SCOPED_TRACE(c.name);
        ThemedLabel label(c.text, TextRole::bodyMedium);
        label.setAlignment(c.alignment);
        label.setWordWrap(c.wordWrap);
        label.setEnabled(c.enabled);
        label.resize(c.size);
        EXPECT_LE(largestChannelDifference(label.grab().toImage(), plainLabelPicture(label)), 2);
    }
}

TEST(ThemedLabelPicture, ANewTextOrColourIsPaintedAnew) {
    ThemedLabel label(u"Before"_s, TextRole::titleMedium);
    label.resize(200, 30);
    // Taken before any change and used again at the end, when the label has come back to this text
    // and colour.
    const QImage before = label.grab().toImage();

    label.setText(u"After"_s);
    const QImage renamed = label.grab().toImage();
    // Shows that the new text really reached the picture. The next check then compares it with a
    // plain label carrying the same new text.
    EXPECT_GT(largestChannelDifference(renamed, before), 40);
    EXPECT_LE(largestChannelDifference(renamed, plainLabelPicture(label)), 2);

    // Only the colour changes here, the text stays "After", so a picture looked up by text alone
    // would still show the old colour.
    label.setColorPicker([](const AppTheme &) { return QColor(Qt::red); });
    const QImage red = label.grab().toImage();
    EXPECT_GT(largestChannelDifference(red, renamed), 40);
    EXPECT_LE(largestChannelDifference(red, plainLabelPicture(label)), 2);

    label.setText(u"Before"_s);
    // An empty picker takes the red away again. With the first text back as well, the result must
    // equal the first picture exactly, with nothing left over from the states between.
    label.setColorPicker({});
    EXPECT_LE(largestChannelDifference(label.grab().toImage(), before), 0);
}

// The glyph drawn straight onto the canvas, as icons were drawn before they were kept.
void paintGlyphDirectly(QPainter &painter, Icon icon, const QRectF &box, const QColor &colour,
                        bool mirrored) {
    // The mirroring below changes the painter's transform, so the caller's state is saved here and
    // put back at the end.
    painter.save();
    painter.setFont(AppFonts::iconFont(static_cast<int>(box.height())));
    painter.setPen(colour);
    if (mirrored) {
        // Together the two calls map x to twice the box's centre minus x, which turns the glyph
        // over within its own box. For the box {5, 5, 24, 24} the centre is 17, so the left edge 5
        // lands on 34 - 5 = 29, the right edge. The translation has to come first: after the scale
        // it would move the other way.
        painter.translate(box.center().x() * 2, 0);
        painter.scale(-1, 1);
    }
    // The enumerator's value is the character's UTF-16 code unit in the icon font, so a glyph must
    // fit in a single unit.
    painter.drawText(box, Qt::AlignCenter, QString(QChar(static_cast<char16_t>(icon))));
    painter.restore();
}

struct IconCase {
    const char *name;
    Icon icon;
    QRectF box;
    qreal ratio;
    Qt::LayoutDirection direction;
    QPointF shift;  // a translation of the painter before the icon is drawn
};

TEST(IconPicture, LooksAsTheGlyphDrawnWhereItLands) {
    // The rows vary where the glyph lands on the pixel grid. The shifted painter puts a box at {2,
    // 2} on (2.75, 3.5), so the fraction comes from the painter's transform and not from the box.
    // The same arrow appears in both directions to tell mirrored from unmirrored.
    const IconCase cases[] = {
        {"whole pixels", Icon::search, {4, 4, 24, 24}, 1.0, Qt::LeftToRight, {}},
        {"a fraction of a pixel", Icon::home, {3.5, 2.25, 20, 20}, 1.0, Qt::LeftToRight, {}},
        {"a shifted painter", Icon::settings, {2, 2, 18, 18}, 1.0, Qt::LeftToRight, {0.75, 1.5}},
        {"twice the pixels", Icon::lightMode, {1.25, 3, 24, 24}, 2.0, Qt::LeftToRight, {}},
        {"mirrored arrow", Icon::arrowBack, {5, 5, 24, 24}, 1.0, Qt::RightToLeft, {}},
        {"an arrow left to right", Icon::arrowBack, {5, 5, 24, 24}, 1.0, Qt::LeftToRight, {}},
    };
    const QColor colour(0x4F, 0x46, 0xE5);
    for (const IconCase &c : cases) {
        SCOPED_TRACE(c.name);
        QImage kept = whiteCanvas({40, 40}, c.ratio);
        QImage direct = kept.copy();
        {
            // The painter lives in its own block so that it has finished with the image before the
            // image is compared.
            QPainter painter(&kept);
            painter.translate(c.shift);
            Icons::paint(painter, c.icon, c.box, colour, c.direction);
        }
        {
            QPainter painter(&direct);
            painter.translate(c.shift);
            // Right to left alone does not mirror a glyph; the icon must also be a directional
            // one.
            paintGlyphDirectly(painter, c.icon, c.box, colour,
                               c.direction == Qt::RightToLeft && Icons::isDirectional(c.icon));
        }
        EXPECT_LE(largestChannelDifference(kept, direct), 2);
        // Two blank canvases would pass the comparison above, so this makes sure that an icon was
        // painted at all.
        EXPECT_GT(largestChannelDifference(kept, whiteCanvas({40, 40}, c.ratio)), 100);
    }
}

TEST(GradientPicture, PaintsWhatTheGradientFillPaints) {
    GradientToken diagonal;
    diagonal.begin = {-0.55, -1.0};
    diagonal.end = {0.55, 1.0};
    diagonal.stops = {{0, QColor(0xEE, 0xF2, 0xFF)}, {1, QColor(0xF5, 0xF3, 0xFF)}};
    GradientToken glow;
    glow.kind = GradientToken::Kind::Radial;
    glow.begin = {0.3, -0.2};
    glow.radius = 0.8;
    // The stops are translucent and fade to nothing, so this gradient also tests blending with the
    // white beneath.
    glow.stops = {{0, QColor(79, 70, 229, 160)}, {1, QColor(6, 182, 212, 0)}};
    // The box starts away from the origin, so a picture placed at (0, 0) instead of the box's
    // corner would show as a difference.
    const QRect box(10, 6, 120, 80);
    // A part of the box, a part reaching past it, and all of it.
    const QRect areas[] = {{30, 20, 40, 30}, {100, 60, 60, 40}, box};
    for (const GradientToken &gradient : {diagonal, glow}) {
        for (const QRect &area : areas) {
            for (qreal ratio : {1.0, 2.0}) {
                SCOPED_TRACE(testing::Message() << area.x() << "," << area.y() << " @" << ratio);
                QImage kept = whiteCanvas({150, 100}, ratio);
                QImage direct = kept.copy();
                {
                    QPainter painter(&kept);
                    paintGradient(painter, gradient, box, area);
                }
                {
                    QPainter painter(&direct);
                    // The brush is laid out for the whole box even when only a part is filled, so
                    // each area shows its own slice of one gradient. The area is cut to the box
                    // first: {100, 60, 60, 40} becomes {100, 60, 30, 26}, since the box ends at x
                    // 130 and y 86.
                    painter.fillRect(area.intersected(box), gradient.brushFor(QRectF(box)));
                }
                EXPECT_LE(largestChannelDifference(kept, direct), 2);
            }
        }
    }
}

// Wide and tall enough to be cut into many bands; every line differs from its neighbours, so a
// band drawn a line off would show.
QImage stripedPicture(QSize size, bool alpha) {
    QImage picture(size, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // Red and green depend on the line, and alpha runs from 40 to 239 when asked for. Pixel (1, 2)
    // has red 7 + 26 = 33, green 58, blue 1 and alpha 46. setPixel stores the value as given, so
    // it is premultiplied here to suit the format; at alpha 255 that changes nothing.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y,
                             qPremultiply(qRgba((x * 7 + y * 13) % 256, (y * 29) % 256, x % 256,
                                                alpha ? 40 + (y * 3) % 200 : 255)));
    return picture;
}

TEST(Bands, DrawTheSamePixelsAsOneCall) {
    // In all rows but the last, one source pixel covers one device pixel: 300 by 240 at ratio 2.0
    // takes 600 by 480, and 400 by 300 at 1.5 takes 600 by 450. The last row halves the width and
    // doubles the height, so it needs real scaling.
    const struct {
        const char *name;
        qreal ratio;
        QPointF shift;  // the painter's translation
        QRectF target;
        QRectF source;
    } cases[] = {
        {"whole, one to one", 1.0, {}, {0, 0, 700, 500}, {0, 0, 700, 500}},
        {"a part, moved", 1.0, {3, 7}, {20, 11, 640, 301}, {30, 45, 640, 301}},
        {"twice the pixels", 2.0, {0, 5}, {10, 10, 300, 240}, {0, 3, 600, 480}},
        {"one and a half", 1.5, {}, {4, 6, 400, 300}, {0, 0, 600, 450}},
        {"scaled, drawn at once", 1.0, {}, {0, 0, 350, 500}, {0, 0, 700, 250}},
    };
    for (bool alpha : {false, true}) {
        const QImage picture = stripedPicture({720, 520}, alpha);
        for (const auto &row : cases) {
            SCOPED_TRACE(testing::Message() << row.name << (alpha ? ", translucent" : ""));
            QImage banded = whiteCanvas({720, 520}, row.ratio);
            QImage direct = banded.copy();
            {
                QPainter painter(&banded);
                painter.translate(row.shift);
                drawImageInBands(painter, row.target, picture, row.source);
            }
            {
                QPainter painter(&direct);
                painter.translate(row.shift);
                painter.drawImage(row.target, picture, row.source);
            }
            // No tolerance here: a seam, a gap or a line drawn twice between bands must fail.
            EXPECT_EQ(largestChannelDifference(banded, direct), 0);
        }
    }
    for (qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        QImage banded = whiteCanvas({720, 520}, ratio);
        QImage direct = banded.copy();
        const QRectF area(5, 9, 700, 480);
        // The tint is translucent on purpose. Where two bands overlapped it would be blended twice
        // and come out darker, which an opaque colour would hide.
        const QColor tint(79, 70, 229, 90);
        {
            QPainter painter(&banded);
            fillInBands(painter, area, tint);
        }
        {
            QPainter painter(&direct);
            painter.fillRect(area, tint);
        }
        EXPECT_EQ(largestChannelDifference(banded, direct), 0);
    }
}

TEST(FrameButtonPicture, FollowsHoverAndTheKeyboardFocusRing) {
    QWidget window;
    window.resize(200, 80);
    // A second focusable widget, made before the button, gives Tab a place to start from. It lies
    // clear of the button.
    auto *first = new QWidget(&window);
    first->setFocusPolicy(Qt::TabFocus);
    first->setGeometry(0, 0, 10, 10);
    auto *button = new FrameButton(
        {.fill = [](const AppTheme &,
                    bool hovered) { return hovered ? QColor(Qt::blue) : QColor(Qt::gray); },
         .border = [](const AppTheme &, bool) { return QColor(Qt::darkGray); },
         .radius = 12},
        &window);
    button->setGeometry(20, 20, 120, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Each call renders the button anew, so the picture shows the state at the time of the call.
    const auto picture = [&] { return button->grab().toImage(); };
    const QImage idle = picture();

    // The event is sent by hand, so the test does not need the real pointer. The button sits at
    // (20, 20), which makes its local (5, 5) the window's (25, 25).
    QEnterEvent enter(QPointF(5, 5), QPointF(25, 25), QPointF(25, 25));
    QApplication::sendEvent(button, &enter);
    const QImage hovered = picture();
    EXPECT_GT(largestChannelDifference(hovered, idle), 100);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(largestChannelDifference(picture(), idle), 0);

    // The focus has to reach the button through a Tab key press, because a direct setFocus()
    // without a reason would not count as coming from the keyboard.
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus());
    const QImage ringed = picture();
    EXPECT_GT(largestChannelDifference(ringed, idle), 40);
    // The ring sits inside the outline, on the fill: the middle of the button is the fill alone.
    EXPECT_EQ(ringed.pixel(ringed.rect().center()), idle.pixel(idle.rect().center()));
}

// A fill on its way from one look to another (a destination of the sidebar becoming the
// current one) is drawn as it stands at each frame: kept as pictures, the frames of every fade
// would push the kept pictures of other screens out. Settled, it is kept again.
TEST(FrameButtonPicture, AChangingFillIsDrawnAsItStandsAndNotKept) {
    QWidget window;
    window.resize(200, 80);
    // The button's callbacks hold references to these two locals, so writing to them is how the
    // test changes the fill and ends the change.
    int shade = 0;
    bool changing = true;
    auto *button =
        new FrameButton({.fill = [&](const AppTheme &, bool) { return QColor(shade, 100, 200); },
                         .radius = 12,
                         .changing = [&] { return changing; }},
                        &window);
    button->setGeometry(20, 20, 120, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The count is compared with this starting value and not with zero, since other widgets may
    // have left pictures behind.
    const qsizetype kept = derivedImagesKept();
    // Five frames, with shade 10, 70, 130, 190 and 250. Each grab must show the shade of its own
    // frame.
    for (shade = 10; shade <= 250; shade += 60) {
        const QImage shown = button->grab().toImage();
        EXPECT_EQ(shown.pixelColor(shown.rect().center()), QColor(shade, 100, 200));
    }
    EXPECT_EQ(derivedImagesKept(), kept);

    changing = false;
    // 40 is none of the shades used above, so the settled picture is a new one and the count must
    // rise by exactly one.
    shade = 40;
    const QImage settled = button->grab().toImage();
    EXPECT_EQ(settled.pixelColor(settled.rect().center()), QColor(40, 100, 200));
    EXPECT_EQ(derivedImagesKept(), kept + 1);
}

}  // namespace

// What the window shows over a widget is read from the window's own picture, and only while
// nothing stacked above the widget would show in it too.
TEST(ShownPicture, HoldsWhatTheWindowShowsOverTheWidgetWhileNothingLiesAbove) {
    QWidget window;
    window.resize(200, 150);
    auto *squares = new Squares(&window);
    squares->setGeometry(20, 10, 100, 80);
    auto *above = new QWidget(&window);
    // The squares reach to x 120 and y 90 in the window, so this widget covers a corner of them,
    // 10 wide and 20 high. It starts hidden and must not count until it is shown.
    above->setGeometry(110, 70, 50, 50);
    above->hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    const QImage picture = shownPicture(*squares);
    ASSERT_FALSE(picture.isNull());
    const qreal ratio = picture.devicePixelRatio();
    // The picture is in device pixels, so both its size and the points read from it are scaled by
    // its ratio.
    EXPECT_EQ(picture.size(), (QSizeF(100, 80) * ratio).toSize());
    // The square at (10, 20) of the widget, whichever pixel of it.
    EXPECT_EQ(picture.pixelColor((QPointF(15, 25) * ratio).toPoint()).rgb(),
              QColor(10, 20, 128).rgb());

    above->show();
    EXPECT_TRUE(shownPicture(*squares).isNull()) << "a widget above would show in the picture";
    // At x 130 it starts past the squares' right edge at 120, so it may stay visible without
    // spoiling the picture.
    above->move(130, 70);
    EXPECT_FALSE(shownPicture(*squares).isNull()) << "beside the widget, it does not";
    window.hide();
    EXPECT_TRUE(shownPicture(*squares).isNull());
}

// The picture goes into the memory kept from the last one once no one holds that any more, a
// smaller picture too; memory still held is never written over.
TEST(ShownPicture, GoesIntoTheKeptMemoryOnlyOnceNoOneHoldsIt) {
    QWidget window;
    window.resize(200, 150);
    auto *squares = new Squares(&window);
    squares->setGeometry(20, 10, 100, 80);
    auto *part = new QWidget(squares);
    part->setGeometry(10, 10, 60, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const auto colourAt = [](const QImage &picture, QPointF point) {
        return picture.pixelColor((point * picture.devicePixelRatio()).toPoint()).rgb();
    };

    // Starts null, so the first call has no memory to reuse. The same image is then passed to each
    // later call.
    QImage kept;
    // The pictures sit in optionals so that the test can let go of them at a chosen moment.
    // constBits() is used for the comparisons because bits() would detach a shared image and
    // change the very address being checked.
    auto first = std::make_optional(shownPicture(*squares, &kept));
    ASSERT_FALSE(first->isNull());
    EXPECT_EQ(first->constBits(), kept.constBits()) << "the first picture is the one kept";
    auto second = std::make_optional(shownPicture(*squares, &kept));
    EXPECT_NE(second->constBits(), first->constBits()) << "the first is still held";
    // Read after the second call, to show that taking the second picture left the first untouched.
    EXPECT_EQ(colourAt(*first, {15, 25}), QColor(10, 20, 128).rgb());
    EXPECT_EQ(colourAt(*second, {15, 25}), QColor(10, 20, 128).rgb());

    // Both holders must go before the next call, or the kept memory could still be in use
    // elsewhere.
    first.reset();
    second.reset();
    const QImage smaller = shownPicture(*part, &kept);
    EXPECT_EQ(smaller.constBits(), kept.constBits());
    EXPECT_EQ(smaller.size(), (QSizeF(60, 40) * smaller.devicePixelRatio()).toSize());
    // The part's (5, 15) is the squares' (15, 25); its last line reads from the window's too.
    EXPECT_EQ(colourAt(smaller, {5, 15}), QColor(10, 20, 128).rgb());
    // The part starts at (10, 10) of the squares, so its (55, 39) is their (65, 49), inside the
    // square at (60, 40). A wrong line length in the reused memory would shift such a late line.
    EXPECT_EQ(colourAt(smaller, {55, 39}), QColor(60, 40, 128).rgb());
    EXPECT_FALSE(kept.isDetached()) << "the kept memory is held while the picture lives";
}
