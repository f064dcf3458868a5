/*
 * Builds the buttons, cards and texts shared by the reading screens, and paints two small widgets,
 * the countdown chip and the progress line. The factories return widgets without a parent, which
 * the caller's layout adopts; button presses pass through onTapOf. The chip is painted in two
 * layers: a cached pixmap for the pill and its icon, and digits laid out once and placed afresh at
 * each paint. The setters of both widgets skip the repaint when the value stays the same.
 */
#include "listening/ui/reading_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "core/slot_guard.h"
#include "lesson/ui/lesson_style.h"
#include "lesson/ui/lesson_surfaces.h"
#include "listening/ui/reading_display.h"
#include "listening/ui/reading_style.h"
#include "roadmap/ui/roadmap_painted.h"
#include "ui/style/app_fonts.h"

using namespace Qt::StringLiterals;
namespace L = LessonStyle;
namespace RS = ReadingStyle;

namespace {

constexpr int kIconButtonSize = 40;
constexpr int kReadingPartsIconSize = 20;
constexpr int kChipIcon = 16;
constexpr int kChipText = 15;
constexpr QMargins kChipPadding{10, 6, 12, 6};
constexpr int kChipGap = 6;

// An empty function is allowed: the press then does nothing. The button is also the connection's
// context, so the callback goes away with it.
void onTapOf(QAbstractButton *button, std::function<void()> onTap) {
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(onTap)] {
        guardSlot(u"ReadingPage", [&] {
            if (action) action();
        });
    });
}

FrameButton::Look glassButtonLook(bool dark, qreal radius, QMargins padding) {
    FrameButton::Look look;
    look.fill = [dark](const AppTheme &, bool hovered) {
        const QColor fill = L::glassFill(dark);
        // Hovering makes the glass denser by raising its alpha by 1.6, capped at full: 0.5 becomes
        // 0.8, and 0.7 would give 1.12 and becomes 1.
        return hovered ? withOpacity(fill, std::min(1.0, fill.alphaF() * 1.6)) : fill;
    };
    look.border = [dark](const AppTheme &, bool) { return L::glassBorder(dark); };
    look.radius = radius;
    look.padding = padding;
    look.spacing = 8;
    return look;
}

}  // namespace

FrameButton *readingIconButton(Icon icon, const QString &accessibleName, bool dark,
                               std::function<void()> onTap) {
    // A radius of half the fixed size, 20 of 40, makes the button a circle.
    auto *button = new FrameButton(glassButtonLook(dark, kIconButtonSize / 2.0, {}));
    button->setFixedSize(kIconButtonSize, kIconButtonSize);
    button->setAccessibleName(accessibleName);
    // The button shows an icon alone, so its name is offered as a tooltip as well as to screen
    // readers.
    button->setToolTip(accessibleName);
    button->add(new FrameIcon(icon, kReadingPartsIconSize,
                              [dark](const AppTheme &) { return L::textStrong(dark); }),
                0, Qt::AlignCenter);
    onTapOf(button, std::move(onTap));
    return button;
}

FrameButton *readingPillButton(Icon icon, const QString &text, bool dark,
                               std::function<void()> onTap) {
    auto *button = new FrameButton(glassButtonLook(dark, Tokens::Radius::kPill, {12, 8, 16, 8}));
    button->setAccessibleName(text);
    button->add(new FrameIcon(icon, 18, [dark](const AppTheme &) { return L::textStrong(dark); }));
    button->add(makeText(text, sans(14, 600), L::textStrong(dark), false));
    onTapOf(button, std::move(onTap));
    return button;
}

FrameButton *readingActionButton(const QString &text, const QColor &colour,
                                 std::function<void()> onTap) {
    FrameButton::Look look;
    look.radius = Tokens::Radius::kButton;
    look.padding = {28, 14, 28, 14};
    // The fill below lowers the opacity of a disabled button itself, so the frame's own fading is
    // switched off; with both, it would fade twice.
    look.fadeWhenDisabled = false;
    auto *button = new FrameButton(look);
    // The fill needs the button to ask whether it is enabled, so it can be set only after the
    // button exists. That is why the look is completed and applied a second time.
    look.fill = [button, colour](const AppTheme &, bool hovered) {
        if (!button->isEnabled()) return withOpacity(colour, RS::kDisabledOpacity);
        return hovered ? colour.darker(108) : colour;
    };
    button->setLook(look);
    button->setAccessibleName(text);
    auto *label = makeText(text, sans(16, 700), Tokens::kWhite, false);
    label->setAlignment(Qt::AlignCenter);
    button->add(label, 1, Qt::AlignCenter);
    onTapOf(button, std::move(onTap));
    return button;
}

// The card becomes the content's parent; the card itself is still without one when returned.
QWidget *readingCard(bool dark, QWidget *content, int padding) {
    RoundedFrame *card = makeLessonCard(dark);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(content);
    return card;
}

// The row takes the full width and keeps the content in its middle, so a maximum width set by the
// caller leaves equal room on both sides. The content's horizontal size policy is overwritten, its
// vertical one kept.
QWidget *readingCentred(QWidget *content) {
    content->setSizePolicy(QSizePolicy::Expanding, content->sizePolicy().verticalPolicy());
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content, 1, Qt::AlignHCenter);
    return row;
}

QLabel *readingText(const QString &text, int pixelSize, int weight, const QColor &colour,
                    bool wrap) {
    return makeText(text, sans(pixelSize, weight), colour, wrap);
}

// --- countdown ---------------------------------------------------------------------------------

CountdownChip::CountdownChip(qint64 seconds, QWidget *parent) : QWidget(parent), _seconds(seconds) {
    setObjectName(u"countdownChip"_s);
    // The chip stays at its size hint, so spare room in a layout does not stretch it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void CountdownChip::setSeconds(qint64 seconds) {
    // Repeated values cost neither a repaint nor a new accessible name.
    if (seconds == _seconds) return;
    _seconds = seconds;
    setAccessibleName(text());
    update();
}

QString CountdownChip::text() const { return ReadingDisplay::formatTime(_seconds); }

QColor CountdownChip::colour() const { return ReadingDisplay::countdownColour(_seconds); }

QFont CountdownChip::textFont() const { return sans(kChipText, 700); }

namespace {

// Every digit takes the widest digit's room, so the text keeps its width from second to second.
qreal digitCell(const QFontMetricsF &metrics) {
    // Starts from zero and measures the ten digits, as a proportional font may give "1" less room
    // than "8".
    qreal widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}

qreal tabularWidth(const QString &text, const QFontMetricsF &metrics) {
    const qreal cell = digitCell(metrics);
    qreal width = 0;
    // Digits count as one cell each, other characters by their own advance. With a cell of 9 and a
    // colon of 4, "00:00" takes 40. The painting below advances by the same steps, so the two must
    // change together.
    for (const QChar c : text) width += c.isDigit() ? cell : metrics.horizontalAdvance(c);
    return width;
}

}  // namespace

QSize CountdownChip::sizeHint() const {
    // Wide enough for any time of an hour or more, so the chip never grows during a run.
    const QFontMetricsF metrics(textFont());
    // Four digit cells and a colon are reserved even for a short time, so the step from 10:00 to
    // 9:59 leaves the size alone. The text width is rounded up so that its last fraction of a
    // pixel still fits.
    const int text = static_cast<int>(std::ceil(tabularWidth(u"00:00"_s, metrics)));
    // Across, this is 10 + 16 + 6 + text + 12: a text of 40 makes the chip 84 wide. In height the
    // taller of icon and text counts, plus 6 above and below.
    return {kChipPadding.left() + kChipIcon + kChipGap + text + kChipPadding.right(),
            kChipPadding.top() +
                std::max(kChipIcon, static_cast<int>(std::ceil(metrics.height()))) +
                kChipPadding.bottom()};
}

// Gives the pill with its icon but without the time. The pixmap is reused while ink, size and
// pixel ratio are unchanged, so a new second normally redraws digits alone; a change of colour has
// it painted again.
const QPixmap &CountdownChip::face(const QColor &ink) {
    const qreal ratio = devicePixelRatioF();
    if (!_face.isNull() && _faceInk == ink && _face.deviceIndependentSize() == QSizeF(size()) &&
        qFuzzyCompare(_face.devicePixelRatio(), ratio))
        return _face;
    // The pixmap is made in device pixels, so a chip of 84 by 30 at a ratio of 2 gets 168 by 60.
    // Setting the ratio before painting lets the code below go on in the widget's own coordinates.
    _face = QPixmap((QSizeF(size()) * ratio).toSize());
    _face.setDevicePixelRatio(ratio);
    _face.fill(Qt::transparent);
    _faceInk = ink;
    QPainter painter(&_face);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset puts the 1 pixel outline wholly inside the pixmap.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor tint = ink;
    tint.setAlpha(RS::kChipTintAlpha);
    painter.setPen(QPen(withOpacity(ink, 0.45), 1));
    painter.setBrush(tint);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QRectF icon(kChipPadding.left(), (height() - kChipIcon) / 2.0, kChipIcon, kChipIcon);
    Icons::paint(painter, Icon::schedule, icon, ink);
    return _face;
}

// Lays out the ten digits and the colon at the first paint and keeps them. The ink is no part of
// them: it comes from the painter's pen, so a new colour needs no new layout.
const CountdownChip::Glyphs &CountdownChip::glyphs() {
    if (_glyphs) return *_glyphs;
    const QFont font = textFont();
    const QFontMetricsF metrics(font);
    Glyphs made;
    made.cell = digitCell(metrics);
    for (int digit = 0; digit < 10; ++digit) {
        made.digits[digit].setText(QString::number(digit));
        // Prepared with the font that paintEvent sets on its painter; another font there would
        // force the layout to be done again.
        made.digits[digit].prepare(QTransform(), font);
    }
    made.other.setText(u":"_s);
    made.other.prepare(QTransform(), font);
    made.otherAdvance = metrics.horizontalAdvance(u':');
    return _glyphs.emplace(std::move(made));
}

void CountdownChip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QColor ink = colour();
    painter.drawPixmap(QPointF(0, 0), face(ink));
    const Glyphs &laid = glyphs();
    painter.setFont(textFont());
    painter.setPen(ink);
    // The text starts behind the icon, at 10 + 16 + 6 = 32.
    qreal x = kChipPadding.left() + kChipIcon + kChipGap;
    for (const QChar c : text()) {
        const bool digit = c >= u'0' && c <= u'9';
        if (!digit && c != u':') {
            // A sign, should the time ever run below zero: rare enough to lay out each time.
            const qreal advance = QFontMetricsF(painter.font()).horizontalAdvance(c);
            painter.drawText(QRectF(x, 0, advance, height()), Qt::AlignCenter, QString(c));
            x += advance;
            continue;
        }
        // The distance from "0" is the place in the array, so "7" takes entry 7. The test above
        // lets nothing but ASCII digits and the colon get here, which keeps the index within 0 to
        // 9.
        const QStaticText &glyph = digit ? laid.digits[c.unicode() - u'0'] : laid.other;
        const qreal advance = digit ? laid.cell : laid.otherAdvance;
        const QSizeF size = glyph.size();
        painter.drawStaticText(
            QPointF(x + (advance - size.width()) / 2, (height() - size.height()) / 2), glyph);
        x += advance;
    }
}

// --- progress line -----------------------------------------------------------------------------

ReadingProgressLine::ReadingProgressLine(QColor fill, QColor track, QWidget *parent)
    : QWidget(parent), _fill(fill), _track(track) {
    setFixedHeight(RS::kProgressHeight);
}

void ReadingProgressLine::setFraction(qreal fraction) {
    // Values outside the range are brought to its ends, so 1.4 fills the line and -0.2 empties it.
    fraction = std::clamp(fraction, 0.0, 1.0);
    // The comparison is relative and of no use close to zero, so both sides are shifted by one
    // first.
    if (qFuzzyCompare(fraction + 1, _fraction + 1)) return;
    _fraction = fraction;
    update();
}

void ReadingProgressLine::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    painter.setBrush(_track);
    painter.drawRoundedRect(rect(), radius, radius);
    // The track is already drawn, so an empty line ends here.
    if (_fraction <= 0) return;
    QRectF filled(rect());
    filled.setWidth(filled.width() * _fraction);
    if (layoutDirection() == Qt::RightToLeft) filled.moveRight(width());
    painter.setBrush(_fill);
    painter.drawRoundedRect(filled, radius, radius);
}

#include "moc_reading_parts.cpp"
