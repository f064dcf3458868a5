/*
 * Builds the labels and cards of the listening views and paints their pills, round buttons, option
 * rows, score ring and avatars by hand. The painted widgets hold a few plain values and derive
 * fonts, widths and colours from them when asked. The pill and the option row measure and paint
 * with the same font and badge helpers, so the room they reserve matches what they draw. The
 * option row's setLook asks for a new layout and repaint, while the pill's setBadge and setCompact
 * only store, so they belong before the pill is laid out.
 */
#include "listening/ui/listening_widgets.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "core/slot_guard.h"
#include "listening/ui/listening_style.h"
#include "ui/image_cache.h"
#include "ui/style/app_fonts.h"

using namespace Qt::StringLiterals;
namespace S = ListeningStyle;
using ListeningRules::OptionMark;

namespace {

constexpr int kListeningWidgetsPillHeight = 40;
constexpr int kPillHeightCompact = 34;
constexpr int kPillPadding = 14;
constexpr int kPillIcon = 18;
constexpr int kPillGap = 8;
constexpr int kRowPadding = 14;
constexpr int kRowMinHeight = 52;
constexpr int kDot = 20;
constexpr int kBadgeHeight = 24;
constexpr int kBadgeGap = 8;
constexpr qreal kRowRadius = 14;
constexpr int kRing = 8;

QFont sansListeningWidgets(int pixelSize, int weight) {
    return AppFonts::font(AppFonts::kSans.toString(), pixelSize, weight);
}

void paintRadioDot(QPainter &painter, const QRectF &box, bool filled, const QColor &color) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 2));
    // A 2 px pen straddles its path, so the 1 px inset puts the ring's outer edge exactly on the
    // box: 20 px across for a 20 px box.
    painter.drawEllipse(box.adjusted(1, 1, -1, -1));
    if (!filled) return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The two radii are a quarter of the box, so a 20 px box gets a filled dot 10 px across, clear
    // of the ring.
    painter.drawEllipse(box.center(), box.width() / 4.0, box.height() / 4.0);
}

}  // namespace

namespace ListeningWidgets {

// The label has no parent yet, so the caller owns it until it joins a layout or a parent. Zero
// lines means wrapping without a height limit.
QLabel *text(const QString &content, int pixelSize, int weight, const QColor &color, int lines,
             Qt::Alignment alignment) {
    auto *label = new QLabel(content);
    label->setFont(sansListeningWidgets(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setAlignment(alignment);
    // Plain text keeps markup characters in the content from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    if (lines == 1) {
        // One line with an ellipsis: the label elides what does not fit when it is resized.
        label->setWordWrap(false);
        // With the Ignored policy below, the text's own width no longer counts in the layout, so a
        // long line cannot push its column wider.
        label->setMinimumWidth(1);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        const QString full = content;
        label->setToolTip(full);
    } else {
        label->setWordWrap(true);
        if (lines > 1) {
            // Needs the font set above, as the limit is measured from it: with a line spacing of
            // 20, three lines give 60 px. Text beyond that is cut off without an ellipsis.
            const int height = QFontMetrics(label->font()).lineSpacing() * lines;
            label->setMaximumHeight(height);
        }
    }
    return label;
}

GlassContainer *card(QWidget *child, bool dark, int padding, qreal radius) {
    GlassContainer::Look look;
    look.padding = QMargins(padding, padding, padding, padding);
    look.borderRadius = radius;
    look.color = S::glassFill(dark);
    look.borderColor = S::glassBorder(dark);
    look.blur = 12;
    return new GlassContainer(child, look);
}

void onClick(QAbstractButton *button, std::function<void()> action) {
    // The button is also the context object, so the connection ends with it. The action is copied
    // into the slot, and whatever it refers to must live as long as the button.
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [action] { guardSlot(u"ListeningPage", [&] { action(); }); });
}

}  // namespace ListeningWidgets

// --- ListeningPill ---------------------------------------------------------------------------

ListeningPill::ListeningPill(std::optional<Icon> icon, const QString &label, bool dark,
                             QWidget *parent)
    : QAbstractButton(parent), _icon(icon), _dark(dark), _iconColor(S::textStrong(dark)) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Maximum lets the pill shrink below its size hint but not grow past it; when it shrinks, the
    // text is elided.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// NoFocus does double duty: it takes the pill out of the tab order and is what paintEvent checks
// to leave out the hover fill. Presses go through to the widget beneath.
void ListeningPill::setPassive() {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QFont ListeningPill::labelFont() const { return sansListeningWidgets(_compact ? 12 : 14, 700); }

// With an icon, a 60 px text and a 20 px badge text, the width is 28 + 60 + 26 + 44 = 158.
QSize ListeningPill::sizeHint() const {
    int width = 2 * kPillPadding + AppFonts::fittingWidth(labelFont(), text());
    if (_icon) width += kPillIcon + kPillGap;
    width += badgeRoom();
    return {width, _compact ? kPillHeightCompact : kListeningWidgetsPillHeight};
}

// Leaves no room for the text or badge: 46 px with an icon, 28 without.
QSize ListeningPill::minimumSizeHint() const {
    return {2 * kPillPadding + (_icon ? kPillIcon : 0), sizeHint().height()};
}

// Covers the gap before the badge, 8 px of padding on both sides and the text. A 20 px badge text
// gives 44, of which paintEvent uses 36 for the badge itself and 8 for the gap.
int ListeningPill::badgeRoom() const {
    return _badge.isEmpty() ? 0
                            : kPillGap + 2 * kPillGap +
                                  AppFonts::fittingWidth(sansListeningWidgets(11, 700), _badge);
}

// Never negative: at the minimum width of 46 with an icon the sum is 46 - 40 - 14 = -8, which
// becomes 0 and elides the whole text.
int ListeningPill::textWidth() const {
    const int lead = kPillPadding + (_icon ? kPillIcon + kPillGap : 0);
    return std::max(0, width() - lead - kPillPadding - badgeRoom());
}

QString ListeningPill::shownText() const {
    return QFontMetrics(labelFont()).elidedText(text(), Qt::ElideRight, textWidth());
}

void ListeningPill::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1 px pen on a pixel row, which keeps the border sharp and
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    painter.setPen(QPen(S::glassBorder(_dark), 1));
    painter.setBrush(underMouse() && isEnabled() && focusPolicy() != Qt::NoFocus
                         ? S::neutralRow(!_dark)
                         : S::glassFill(_dark));
    painter.drawRoundedRect(box, radius, radius);
    qreal x = kPillPadding;
    if (_icon) {
        Icons::paint(painter, *_icon, QRectF(x, (height() - kPillIcon) / 2.0, kPillIcon, kPillIcon),
                     _iconColor, layoutDirection());
        x += kPillIcon + kPillGap;
    }
    const QFont font = labelFont();
    painter.setFont(font);
    painter.setPen(S::textStrong(_dark));
    const QFontMetrics metrics(font);
    const int badgeRoom = this->badgeRoom();
    const int room = textWidth();
    const QString shown = shownText();
    painter.drawText(QRectF(x, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeading, shown);
    if (_badge.isEmpty()) return;
    // The badge starts after the text as painted, not after the room kept for it, so it stays
    // close to a short or elided label.
    const qreal badgeX = x + metrics.horizontalAdvance(shown) + kPillGap;
    // The badge is 20 px high here, 4 less than in the option row: it starts at y 10 in a 40 px
    // pill and at 7 in a compact one of 34.
    const QRectF badge(badgeX, (height() - kBadgeHeight + 4) / 2.0, badgeRoom - kPillGap,
                       kBadgeHeight - 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(S::accent(_dark));
    painter.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
    painter.setFont(sansListeningWidgets(11, 700));
    painter.setPen(Tokens::kWhite);
    painter.drawText(badge, Qt::AlignCenter, _badge);
}

// --- ListeningRoundButton ----------------------------------------------------------------------

ListeningRoundButton::ListeningRoundButton(Icon icon, const QString &name, int diameter,
                                           bool filled, bool dark, QWidget *parent)
    : QAbstractButton(parent), _icon(icon), _diameter(diameter), _filled(filled), _dark(dark) {
    // The button shows no text, so the name serves both screen readers and the tooltip.
    setAccessibleName(name);
    setToolTip(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(diameter, diameter);
}

// Swaps the picture alone; the accessible name and tooltip keep the constructor's text. An
// unchanged icon costs no repaint.
void ListeningRoundButton::setGlyph(Icon icon) {
    if (_icon == icon) return;
    _icon = icon;
    update();
}

void ListeningRoundButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor glyph = S::textStrong(_dark);
    if (_filled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(S::accent(_dark));
        glyph = Tokens::kWhite;
    } else {
        painter.setPen(QPen(S::glassBorder(_dark), 1));
        painter.setBrush(S::glassFill(_dark));
    }
    painter.drawEllipse(box);
    // The glyph takes half the diameter: in a 72 px button it is 36 px wide and spans 18 to 54 on
    // both axes.
    const qreal icon = _diameter * 0.5;
    Icons::paint(painter, _icon,
                 QRectF(box.center().x() - icon / 2, box.center().y() - icon / 2, icon, icon),
                 glyph, layoutDirection());
}

// --- ListeningOptionRow ------------------------------------------------------------------------

ListeningOptionRow::ListeningOptionRow(const QString &label, Look look, bool dark, QWidget *parent)
    : QAbstractButton(parent), _look(std::move(look)), _dark(dark) {
    setText(label);
    setAccessibleName(label);
    // Checkable so that the selection is also exposed as the button's checked state; the checked
    // flag follows the look and is not changed by a press.
    setCheckable(true);
    setChecked(_look.selected);
    setFocusPolicy(_look.judged ? Qt::NoFocus : Qt::StrongFocus);
    setCursor(_look.judged ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    // Tells layouts that the height follows the width, so they call heightForWidth and a wrapped
    // label gets its full height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// A new look can change the font weight and the badge, and with them the line breaks, so the
// layout is asked again before the repaint. setChecked can emit toggled but not clicked, so an
// action connected through onClick does not run.
void ListeningOptionRow::setLook(Look look) {
    _look = std::move(look);
    setChecked(_look.selected);
    updateGeometry();
    update();
}

// A mark outranks the selection: a chosen wrong option is red, not the option accent. Only a
// neutral row falls through to the selection colours.
QColor ListeningOptionRow::tone() const {
    switch (_look.mark) {
        case OptionMark::correct:
            return S::kGreen;
        case OptionMark::wrong:
            return S::kRed;
        case OptionMark::neutral:
            break;
    }
    return _look.selected ? S::kOptionAccent : S::neutralBorder(_dark);
}

// The correct option is bold even when it was not chosen; a wrong one is bold only if chosen.
bool ListeningOptionRow::strong() const {
    return _look.selected || _look.mark == OptionMark::correct;
}

QFont ListeningOptionRow::labelFont() const {
    return sansListeningWidgets(15, strong() ? 700 : 500);
}

// Zero means no badge, which paintEvent relies on to stop early. Otherwise a 30 px text gives 8 +
// 16 + 30 = 54, gap included.
int ListeningOptionRow::badgeWidth() const {
    if (_look.badge.isEmpty()) return 0;
    return kBadgeGap + 2 * kBadgeGap +
           QFontMetrics(sansListeningWidgets(11, 700)).horizontalAdvance(_look.badge);
}

// At 320 without a badge the text gets 320 - 28 - 20 - 8 = 264 px. A label 60 px high there makes
// the row 88; one of 20 px would give 48 and is raised to 52. The floor of 40 keeps very narrow
// rows from wrapping into nothing, and the 10'000 is only a height the text should not reach.
int ListeningOptionRow::heightForWidth(int width) const {
    const int textWidth = std::max(40, width - 2 * kRowPadding - kDot - kBadgeGap - badgeWidth());
    const QRect bound = QFontMetrics(labelFont())
                            .boundingRect(QRect(0, 0, textWidth, 10'000), Qt::TextWordWrap, text());
    return std::max(kRowMinHeight, bound.height() + 2 * kRowPadding);
}

// 320 is a nominal width; in a layout the real height comes from heightForWidth at the width
// given.
QSize ListeningOptionRow::sizeHint() const { return {320, heightForWidth(320)}; }
QSize ListeningOptionRow::minimumSizeHint() const { return {160, kRowMinHeight}; }

void ListeningOptionRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor tone = this->tone();
    // Wider than strong(): a wrong option that was not chosen takes the tint and the tone, but
    // keeps the thin border and lighter text.
    const bool marked = _look.selected || _look.mark != OptionMark::neutral;
    painter.setPen(QPen(marked ? tone : S::neutralBorder(_dark), strong() ? 2.0 : 1.0));
    painter.setBrush(marked ? withOpacity(tone, 0.14) : S::neutralRow(_dark));
    painter.drawRoundedRect(box, kRowRadius, kRowRadius);
    const QRectF dot(kRowPadding, (height() - kDot) / 2.0, kDot, kDot);
    // The fill shows the choice and the colour shows the verdict, so a correct option that was not
    // chosen gets a hollow green ring.
    paintRadioDot(painter, dot, _look.selected, marked ? tone : S::textMuted(_dark));
    const int badge = badgeWidth();
    // These subtractions must match those in heightForWidth, or the text wraps differently from
    // how it was measured.
    const QRectF label(kRowPadding + kDot + kBadgeGap, 0,
                       width() - 2 * kRowPadding - kDot - kBadgeGap - badge, height());
    painter.setFont(labelFont());
    painter.setPen(_look.mark == OptionMark::neutral ? S::textStrong(_dark) : tone);
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextWordWrap, text());
    if (badge == 0) return;
    // Ends at the right padding: with a width of 320 and a badge width of 54 it starts at 260, is
    // 46 wide and stops at 306.
    const QRectF pill(width() - kRowPadding - badge + kBadgeGap, (height() - kBadgeHeight) / 2.0,
                      badge - kBadgeGap, kBadgeHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tone);
    painter.drawRoundedRect(pill, kBadgeHeight / 2.0, kBadgeHeight / 2.0);
    painter.setFont(sansListeningWidgets(11, 700));
    painter.setPen(Tokens::kWhite);
    painter.drawText(pill, Qt::AlignCenter, _look.badge);
}

// --- ListeningScoreCircle ----------------------------------------------------------------------

ListeningScoreCircle::ListeningScoreCircle(qint64 scorePercent, QWidget *parent)
    : QWidget(parent), _score(scorePercent) {
    setObjectName(u"scoreCircle"_s);
    setFixedSize(sizeHint());
    // The figure is painted, not held in a label, so screen readers need it as a name.
    setAccessibleName(QString::number(scorePercent) + u'%');
}

QColor ListeningScoreCircle::bandColor(ListeningRules::ScoreBand band) {
    switch (band) {
        case ListeningRules::ScoreBand::high:
            return S::kGreen;
        case ListeningRules::ScoreBand::fair:
            return S::kAmber;
        case ListeningRules::ScoreBand::low:
            break;
    }
    return S::kRed;
}

QSize ListeningScoreCircle::sizeHint() const { return {S::kScoreCircle, S::kScoreCircle}; }

void ListeningScoreCircle::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = bandColor(ListeningRules::scoreBand(_score));
    // Half the 8 px ring lies outside its path, so the inset of 4 keeps the stroke within the
    // widget.
    const QRectF box =
        QRectF(rect()).adjusted(kRing / 2.0, kRing / 2.0, -kRing / 2.0, -kRing / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(color, 0.12));
    painter.drawEllipse(box);
    painter.setPen(QPen(color, kRing));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(box);
    painter.setFont(sansListeningWidgets(32, 800));
    // The pen is still the ring's, so the figure takes the band's colour.
    painter.drawText(box, Qt::AlignCenter, QString::number(_score) + u'%');
}

// --- ListeningSpeakerAvatar --------------------------------------------------------------------

ListeningSpeakerAvatar::ListeningSpeakerAvatar(Kind kind, QWidget *parent)
    : QWidget(parent), _kind(kind) {
    setFixedSize(sizeHint());
    // The narrator matches neither case and keeps a null picture, which sends paintEvent to the
    // glyph, the same path as a picture that failed to load.
    if (kind == Kind::female)
        _picture = cachedImage(u":/res/images/characters/female-avatar.png"_s);
    else if (kind == Kind::male)
        _picture = cachedImage(u":/res/images/characters/male-avatar.png"_s);
}

QSize ListeningSpeakerAvatar::sizeHint() const { return {S::kAvatar, S::kAvatar}; }

void ListeningSpeakerAvatar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor ring = _kind == Kind::female ? S::kPink
                        : _kind == Kind::male ? S::kBlue
                                              : S::kNeutralAvatar;
    if (!_picture.isNull()) {
        QPainterPath circle;
        circle.addEllipse(box);
        // The clip must be undone before the ring is drawn: the 2 px pen straddles the circle, and
        // the clip would cut off its outer half.
        painter.save();
        painter.setClipPath(circle);
        painter.drawImage(box, _picture);
        painter.restore();
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(ring, 0.2));
        painter.drawEllipse(box);
        const qreal icon = box.width() * 0.6;
        Icons::paint(painter, Icon::person,
                     QRectF(box.center().x() - icon / 2, box.center().y() - icon / 2, icon, icon),
                     ring);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ring, 2));
    painter.drawEllipse(box);
}

#include "moc_listening_widgets.cpp"
