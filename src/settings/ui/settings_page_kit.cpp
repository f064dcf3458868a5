/*
 * Builds and paints the parts that the settings pages share: text labels, cards, rows,
 * self-painted buttons, a choice sheet and a framed dialog. The self-painted widgets ask
 * SettingsPalette for their colours on each paint, while labels, cards and row hairlines take
 * theirs once, when they are built. The build functions return widgets or layouts without a
 * parent, so the caller must place them in a layout or window that takes them over. Sheet and
 * dialog both run through AlertDialog: a button calls finish() with a value or with nothing, and
 * the answer callback receives it.
 */
#include "settings/ui/settings_page_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "core/slot_guard.h"
#include "ui/alert_dialog.h"
#include "ui/flag_icon.h"
#include "ui/glass_container.h"
#include "ui/rule_line.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"

using namespace Qt::StringLiterals;

namespace {

QColor white(qreal opacity) { return withOpacity(QColor(Qt::white), opacity); }
// QColor::fromRgb ignores the alpha byte of value, so the leading FF of the constants plays no
// part and the opacity argument alone decides how see-through the colour is.
QColor rgb(QRgb value, qreal opacity = 1.0) { return withOpacity(QColor::fromRgb(value), opacity); }

// Starts from the widget's own font, so family and other traits carry over and just size and
// weight change; without a widget the application's default font is the base. Measuring and
// painting must ask for the same size and weight, or the text no longer fits the space reserved
// for it.
QFont pixelFont(const QWidget *widget, int pixelSize, int weight) {
    QFont font = widget ? widget->font() : QFont();
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

}  // namespace

// A snapshot: the returned value keeps its variant when the theme changes later, which is why the
// paint methods call this anew instead of storing a palette.
SettingsPalette SettingsPalette::of() { return {Theme::isDark()}; }

QColor SettingsPalette::cardBg() const { return dark ? white(0.10) : white(0.66); }
QColor SettingsPalette::cardBorder() const { return dark ? white(0.18) : white(0.90); }
QColor SettingsPalette::controlBg() const { return dark ? white(0.08) : white(0.72); }
QColor SettingsPalette::controlBorder() const { return dark ? white(0.16) : rgb(0xFF94A3B8, 0.40); }
QColor SettingsPalette::hairline() const { return dark ? white(0.10) : rgb(0xFF1E293B, 0.10); }
QColor SettingsPalette::railBg() const { return dark ? white(0.08) : white(0.60); }
QColor SettingsPalette::dangerBg() const {
    return dark ? rgb(0xFFF43F5E, 0.30) : rgb(0xFFE11D48, 0.12);
}
QColor SettingsPalette::dangerBorder() const {
    return dark ? rgb(0xFFFB7185, 0.62) : rgb(0xFFFB7185, 0.50);
}
QColor SettingsPalette::textMuted() const { return dark ? white(0.55) : rgb(0xFF64748B); }
QColor SettingsPalette::textSecondary() const { return dark ? white(0.72) : rgb(0xFF475569); }
QColor SettingsPalette::trackOff() const { return dark ? white(0.16) : rgb(0xFF94A3B8, 0.45); }
QColor SettingsPalette::dangerText() const { return dark ? rgb(0xFFFFDADF) : rgb(0xFFBE123C); }
// Comes from the theme in force and not from the dark flag, so a palette filled by hand with the
// other variant would still return the current theme's text colour.
QColor SettingsPalette::textPrimary() const { return Theme::colors().textPrimary; }

// Both ends lie on the top edge, so the colour changes horizontally only. The gradient uses the
// painter's coordinates, so box must be the very rectangle being filled; another one would show
// just a slice of the colour range.
QLinearGradient SettingsPalette::accent(const QRectF &box) {
    QLinearGradient gradient(box.topLeft(), box.topRight());
    gradient.setColorAt(0, QColor::fromRgb(kAccentStart));
    gradient.setColorAt(1, QColor::fromRgb(kAccentEnd));
    return gradient;
}

// The colour goes into the label's own palette and stays there, so a label built under one theme
// has to be rebuilt or recoloured for the other.
QLabel *settingsText(const QString &text, int pixelSize, int weight, std::optional<QColor> color) {
    auto *label = new QLabel(text);
    label->setFont(pixelFont(label, pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.value_or(SettingsPalette::of().textPrimary()));
    label->setPalette(palette);
    return label;
}

namespace {

// The accent bar, the icon and the title in capitals, letter-spaced.
class CardHeader final : public QWidget {
public:
    CardHeader(const QString &title, std::optional<Icon> icon) : _title(title), _icon(icon) {
        // The title is painted and not held by a child label, so a screen reader learns it from
        // the accessible name alone.
        setAccessibleName(title);
        setMinimumHeight(22);
    }
    [[nodiscard]] QSize sizeHint() const override { return {200, 22}; }

protected:
    void paintEvent(QPaintEvent *) override {
        const SettingsPalette palette = SettingsPalette::of();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The bar sits on the leading edge, centred vertically: at height 22 it runs from y = 3 to
        // y = 19. In a right-to-left layout it moves to width - 4.
        QRectF bar(rtl ? width() - 4 : 0, height() / 2.0 - 8, 4, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(SettingsPalette::accent(bar));
        painter.drawRoundedRect(bar, 2, 2);
        // x counts from the leading edge, whichever side that is. It starts at 12, past the 4-wide
        // bar and a gap of 8; an icon adds 26, its 18 plus another 8, so the title then begins at
        // 38.
        qreal x = 12;
        if (_icon) {
            const QRectF box(rtl ? width() - x - 18 : x, height() / 2.0 - 9, 18, 18);
            Icons::paint(painter, *_icon, box, palette.textMuted(), layoutDirection());
            x += 26;
        }
        QFont font = pixelFont(this, 12, 700);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        painter.setFont(font);
        painter.setPen(palette.textMuted());
        // The rectangle is shortened on the leading side only. At width 200 with an icon it spans
        // 38 to 200 left to right, and 0 to 162 right to left, where the right alignment puts the
        // title next to the icon.
        const QRectF text(rtl ? 0 : x, 0, width() - x, height());
        painter.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                         _title.toUpper());
    }

private:
    QString _title;
    std::optional<Icon> _icon;
};

}  // namespace

// Nests host, scroll area, page and column, each owned by the one before, so deleting host frees
// them all. The host must not have a layout yet, because a widget accepts only one. Callers add
// their content to the returned column and never to the host.
QVBoxLayout *transparentScrollingColumn(QWidget *host, QMargins outer, QMargins padding,
                                        QScrollArea **scrollOut) {
    auto *hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(outer);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the page follow the viewport's width, so word-wrapped labels wrap instead of forcing
    // the page to keep its first size.
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    scroll->viewport()->setAutoFillBackground(false);
    hostLayout->addWidget(scroll);
    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(padding);
    // QScrollArea wants the page's layout in place before it takes the page, hence the column is
    // created first. Content added to the column afterwards still resizes the page.
    scroll->setWidget(page);
    if (scrollOut) *scrollOut = scroll;
    return column;
}

QVBoxLayout *settingsScrollingColumn(QWidget *tab, bool compact) {
    // StorageTab picks the same 16 or 24 for the padding inside its card, so change the two
    // together to keep the page's edge and the card's edge in step.
    const int padding = compact ? 16 : 24;
    return transparentScrollingColumn(tab, {}, {padding, padding, padding, padding});
}

// Stacks the header and content in one inner widget, which becomes the content's parent, and wraps
// that in the glass frame. padding is the space between frame and inner widget on all four sides;
// the inner layout adds no margins of its own, so the two don't add up.
QWidget *settingsCard(const QString &title, std::optional<Icon> icon, QWidget *content,
                      int padding) {
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(new CardHeader(title, icon));
    column->addWidget(content);
    const SettingsPalette palette = SettingsPalette::of();
    GlassContainer::Look look;
    look.padding = QMargins(padding, padding, padding, padding);
    look.borderRadius = Tokens::Radius::kCard;
    look.color = palette.cardBg();
    look.borderColor = palette.cardBorder();
    return new GlassContainer(inner, look);
}

// Being checkable, the button flips its own state on a click before clicked() goes out, and the
// signal carries the new value. A holder that refuses the change must therefore call setChecked()
// to put the old value back.
SettingsToggle::SettingsToggle(bool on, QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setChecked(on);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(48, 28);
}

void SettingsToggle::paintEvent(QPaintEvent *) {
    const SettingsPalette palette = SettingsPalette::of();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-point inset centres the 1-wide outline on whole pixels and keeps it inside the
    // widget; on the full rectangle half of the line would be cut off.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(SettingsPalette::accent(track));
    } else {
        painter.setPen(QPen(palette.controlBorder(), 1));
        painter.setBrush(palette.trackOff());
    }
    // Set before the first drawing call, so the track and the knob fade together.
    if (!isEnabled()) painter.setOpacity(0.5);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob rests on the trailing side when on. The comparison swaps sides for right-to-left:
    // on is right in a left-to-right layout and left in the other, and off is the reverse.
    const bool right = isChecked() != (layoutDirection() == Qt::RightToLeft);
    // With the fixed height of 28 the knob is 22 across, which leaves 3 on each side. On the right
    // it starts at 48 - 3 - 22 = 23.
    const qreal knob = height() - 6;
    const QRectF knobBox(right ? width() - 3 - knob : 3, 3, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobBox);
}

// The label is stored as the button's text, from which sizeHint() and paintEvent() measure and
// draw, and also as the accessible name, which therefore survives setIconOnly().
SettingsActionButton::SettingsActionButton(std::optional<Icon> icon, const QString &label,
                                           Style style, QWidget *parent)
    : QAbstractButton(parent), _icon(icon), _style(style) {
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Selection is a flag of its own and not the button's checked state, so a click doesn't change it;
// the owner has to call this. The description tells a screen reader what the accent gradient shows
// to the eye.
void SettingsActionButton::setSelected(bool selected) {
    _selected = selected;
    setAccessibleDescription(selected ? u"selected"_s : QString());
    update();
}

void SettingsActionButton::setIconOnly(bool iconOnly) {
    _iconOnly = iconOnly;
    // The size hints depend on the flag, so the layout has to be told to ask for them again; a
    // repaint alone would keep the old width.
    updateGeometry();
    update();
}

// Icon, gap, text and 16 on each side: an icon with a label 60 wide gives 20 + 8 + 60 + 32 = 120,
// and the icon alone gives 52. The text is measured at weight 600 even for an unselected tab,
// which is drawn at 500, so selecting a tab does not shift its neighbours.
QSize SettingsActionButton::sizeHint() const {
    const QFontMetrics metrics(pixelFont(this, 14, 600));
    const int iconWidth = _icon ? 20 + (_iconOnly ? 0 : 8) : 0;
    const int textWidth = _iconOnly ? 0 : metrics.horizontalAdvance(text());
    return {iconWidth + textWidth + 32, 44};
}

// Lets a layout squeeze a labelled button below its hint, down to 64; paintEvent() then shortens
// the label. An icon-only button stays at least 44 square.
QSize SettingsActionButton::minimumSizeHint() const { return {_iconOnly ? 44 : 64, 44}; }

void SettingsActionButton::paintEvent(QPaintEvent *) {
    const SettingsPalette palette = SettingsPalette::of();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.5);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor foreground = palette.textSecondary();
    // Selection is tested first and wins over the style, so a selected danger button shows the
    // accent and a white label. The style colours apply only to unselected buttons.
    if (_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(SettingsPalette::accent(box));
        foreground = Qt::white;
    } else if (_style == Style::danger) {
        painter.setPen(QPen(palette.dangerBorder(), 1));
        painter.setBrush(palette.dangerBg());
        foreground = palette.dangerText();
    } else if (_style == Style::tab) {
        painter.setPen(Qt::NoPen);
        // An idle tab paints no background or outline, so it looks like plain text until it is
        // pressed or under the pointer.
        painter.setBrush(isDown() || underMouse() ? palette.controlBg() : QColor(Qt::transparent));
    } else {
        painter.setPen(QPen(palette.controlBorder(), 1));
        painter.setBrush(palette.controlBg());
    }
    // Half the height turns a tab into a pill: at height 44 the inset box is 43 high and the
    // radius 21.5. The other styles keep corners of 14.
    const qreal radius = _style == Style::tab ? box.height() / 2 : 14;
    painter.drawRoundedRect(box, radius, radius);

    const QFont font = pixelFont(this, 14, _selected || _style != Style::tab ? 600 : 500);
    const QFontMetrics metrics(font);
    const int iconSize = 20;
    // Keeps 12 free on each side, less than the 16 of sizeHint(), so at its preferred width the
    // label is never cut: the 120-wide example leaves 120 - 24 - 28 = 68 for a text of 60.
    const int available = width() - 24 - (_icon ? iconSize + 8 : 0);
    const QString shown =
        _iconOnly ? QString() : metrics.elidedText(text(), Qt::ElideRight, available);
    // Measures what is really drawn, with the shortened label, so that icon and text are centred
    // as one group. The gap of 8 counts only when both are there.
    const int contentWidth = (_icon ? iconSize : 0) +
                             (shown.isEmpty() ? 0 : metrics.horizontalAdvance(shown)) +
                             (_icon && !shown.isEmpty() ? 8 : 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // x is the distance from the leading edge. At width 160 with a text of 60 the group is 88 wide
    // and x is 36: the icon takes 36 to 56 and the text 64 to 124. Right to left, the same
    // distances count from the right, so the icon starts at 104 and the text at 36.
    qreal x = (width() - contentWidth) / 2.0;
    if (_icon) {
        const QRectF iconBox(rtl ? width() - x - iconSize : x, (height() - iconSize) / 2.0,
                             iconSize, iconSize);
        Icons::paint(painter, *_icon, iconBox, foreground, layoutDirection());
        x += iconSize + 8;
    }
    if (!shown.isEmpty()) {
        painter.setFont(font);
        painter.setPen(foreground);
        const qreal textWidth = metrics.horizontalAdvance(shown);
        const QRectF textBox(rtl ? width() - x - textWidth : x, 0, textWidth, height());
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignHCenter, shown);
    }
}

SettingsDropdown::SettingsDropdown(const QString &text, QString flagCode, QWidget *parent)
    : QAbstractButton(parent), _flagCode(std::move(flagCode)) {
    // Tests the member because the parameter has already been moved from and may no longer hold
    // the code.
    if (!_flagCode.isEmpty()) {
        auto *flag = new FlagIcon(FlagIcon::flagCodeFor(_flagCode), 20, 14, 3, this);
        // Without this the flag, a child widget, would take the presses made on it and the
        // dropdown would not react there.
        flag->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A top of 15 centres the 14-high flag in the button's fixed height of 44.
        flag->move(12, 15);
    }
    setText(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// A text 100 wide with a flag asks for 100 + 64 + 28 = 192. The cap of 260 stops a long text from
// crowding out the rest of its row; paintEvent() elides what doesn't fit.
QSize SettingsDropdown::sizeHint() const {
    const QFontMetrics metrics(pixelFont(this, 14, 600));
    return {std::min(metrics.horizontalAdvance(text()) + 64 + (_flagCode.isEmpty() ? 0 : 28), 260),
            44};
}

void SettingsDropdown::paintEvent(QPaintEvent *) {
    const SettingsPalette palette = SettingsPalette::of();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.6);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(palette.controlBorder(), 1));
    painter.setBrush(palette.controlBg());
    painter.drawRoundedRect(box, 12, 12);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF arrow(rtl ? 10 : width() - 30, (height() - 20) / 2.0, 20, 20);
    // A disabled dropdown loses its arrow, but the text box below still leaves room for it, so the
    // text doesn't move when the state changes.
    if (isEnabled()) Icons::paint(painter, Icon::expandMore, arrow, palette.textSecondary());
    const QFont font = pixelFont(this, 14, 600);
    painter.setFont(font);
    painter.setPen(palette.textPrimary());
    // The same 28 that sizeHint() adds for a flag; change both together, or the text is cut at its
    // preferred width.
    const int lead = _flagCode.isEmpty() ? 0 : 28;
    const QRectF textBox(rtl ? 36 : 14 + lead, 0, width() - 50 - lead, height());
    const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, textBox.width());
    painter.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown);
}

// Takes over control by placing it in the row's layout. An empty subtitle creates no label at all,
// so a lookup by its object name finds nothing then.
QWidget *settingsRow(const QString &title, const QString &subtitle, QWidget *control, bool last,
                     bool stacked, const QString &name) {
    const SettingsPalette palette = SettingsPalette::of();
    auto *row = new QWidget;
    row->setObjectName(name);
    row->setMinimumHeight(56);
    auto *outer = new QVBoxLayout(row);
    outer->setContentsMargins(0, 8, 0, 0);
    outer->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = settingsText(title, 15, 600);
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto *subtitleLabel = settingsText(subtitle, 13, 400, palette.textMuted());
        subtitleLabel->setWordWrap(true);
        if (!name.isEmpty()) subtitleLabel->setObjectName(name + u"Subtitle"_s);
        texts->addWidget(subtitleLabel);
    }
    if (stacked) {
        outer->addLayout(texts);
        // Added without an alignment, so the control stretches over the row's full width.
        outer->addWidget(control);
    } else {
        auto *line = new QHBoxLayout;
        line->setSpacing(12);
        // The stretch of 1 gives the texts all the width that the control doesn't need, so long
        // titles wrap and the control keeps its size.
        line->addLayout(texts, 1);
        line->addWidget(control, 0, Qt::AlignVCenter);
        outer->addLayout(line);
    }
    if (!last) {
        outer->addSpacing(4);
        outer->addWidget(makeRuleLine(palette.hairline()));
    } else {
        outer->addSpacing(4);
    }
    return row;
}

namespace {

// One line of a picker sheet: the flag, the label and a check mark on the chosen one.
class ChoiceRow final : public QAbstractButton {
public:
    // Keeps its own copy of the choice, so the caller's list may go away while the sheet is open.
    explicit ChoiceRow(const SettingsChoice &choice) : _choice(choice) {
        setText(choice.label);
        setAccessibleName(choice.label);
        setAccessibleDescription(choice.checked ? u"selected"_s : QString());
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(48);
        if (!choice.flagCode.isEmpty()) {
            auto *flag = new FlagIcon(FlagIcon::flagCodeFor(choice.flagCode), 28, 20, 4, this);
            flag->setAttribute(Qt::WA_TransparentForMouseEvents);
            _flag = flag;
        }
    }
    [[nodiscard]] QSize sizeHint() const override { return {320, 48}; }

protected:
    // The flag is in no layout, so it is placed here, where the row's size is known. At 320 by 48
    // it sits at x = 16 and y = 14, or at x = 276 in a right-to-left layout.
    void resizeEvent(QResizeEvent *) override {
        if (!_flag) return;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        _flag->setGeometry(rtl ? width() - 16 - 28 : 16, (height() - 20) / 2, 28, 20);
    }
    void paintEvent(QPaintEvent *) override {
        const SettingsPalette palette = SettingsPalette::of();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown() || _choice.checked) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette.controlBg());
            painter.drawRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 12, 12);
        }
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // With a flag the text starts at 56: the margin of 16, the flag's 28 and a gap of 12.
        const int start = _flag ? 56 : 20;
        painter.setFont(pixelFont(this, 15, _choice.checked ? 700 : 500));
        painter.setPen(palette.textPrimary());
        // The 48 at the trailing end stay reserved even without a check mark, so the text has the
        // same room in every row with a flag. At width 320 it spans 56 to 272 and the mark 282 to
        // 304.
        const QRect textBox(rtl ? 48 : start, 0, width() - start - 48, height());
        painter.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                         text());
        if (_choice.checked) {
            const QRectF check(rtl ? 16 : width() - 38, (height() - 22) / 2.0, 22, 22);
            Icons::paint(painter, Icon::check, check, QColor::fromRgb(SettingsPalette::kAccentEnd));
        }
    }

private:
    SettingsChoice _choice;
    QWidget *_flag = nullptr;
};

}  // namespace

void openSettingsChoiceSheet(QWidget *context, const QString &objectName,
                             const QList<SettingsChoice> &choices,
                             std::function<void(const QString &)> onChoose) {
    auto *card = new QWidget;
    card->setObjectName(objectName);
    QScrollArea *scroll = nullptr;
    QVBoxLayout *column = transparentScrollingColumn(card, {0, 20, 0, 20}, {8, 0, 8, 0}, &scroll);
    column->setSpacing(2);
    // The rows are connected before the dialog exists, so they share this holder, which is filled
    // once the sheet is shown. The inner QPointer turns null when the dialog is destroyed, and a
    // late click then does nothing.
    auto dialog = std::make_shared<QPointer<AlertDialog>>();
    QWidget *first = nullptr;
    for (const SettingsChoice &choice : choices) {
        auto *row = new ChoiceRow(choice);
        row->setObjectName(u"choice_"_s + choice.value);
        column->addWidget(row);
        // Ends as the checked row, or the top row if none is checked. Should several be checked,
        // the last of them wins.
        if (!first || choice.checked) first = row;
        QObject::connect(row, &QAbstractButton::clicked, row, [dialog, value = choice.value] {
            guardSlot(u"SettingsChoiceSheet", [&] {
                if (*dialog) (*dialog)->finish(value);
            });
        });
    }
    column->addStretch(1);
    // Reckons 50 for each row, its height of 48 plus the spacing of 2: three choices ask for 150,
    // while nine would need 450 and get 420, with the rest reached by scrolling.
    scroll->setMinimumHeight(std::min<int>(static_cast<int>(choices.size()) * 50, 420));
    *dialog = AlertDialog::showSheet(
        context, card, 520, [onChoose = std::move(onChoose)](std::optional<QString> value) {
            // A sheet closed without a choice answers with no value, and onChoose is then not
            // called. An empty onChoose is allowed too.
            if (value && onChoose) onChoose(*value);
        });
    // Comes after the sheet is shown, so that keyboard use starts at the current choice. An empty
    // list has no row to focus.
    if (first) first->setFocus(Qt::OtherFocusReason);
}

// The stretch in front pushes both buttons to the trailing end. They get a parent only when the
// returned layout is added to a widget's layout, so the caller must do that.
QHBoxLayout *settingsDialogActions(QAbstractButton *cancel, QAbstractButton *action) {
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(action);
    return actions;
}

QPointer<AlertDialog> showSettingsDialog(QWidget *context, QWidget *card, int width,
                                         QAbstractButton *cancel, AlertDialog::Answer answer) {
    const SettingsPalette palette = SettingsPalette::of();
    GlassContainer::Look look;
    look.padding = QMargins(24, 24, 24, 24);
    // Opaque, unlike the cards on the page, so whatever lies behind the dialog doesn't show
    // through its text.
    look.color = palette.dark ? QColor::fromRgb(0xFF1E293B) : QColor(Qt::white);
    look.borderColor = palette.cardBorder();
    QPointer<AlertDialog> dialog =
        AlertDialog::showCard(context, new GlassContainer(card, look), width, std::move(answer));
    // Connected after showCard() because the handler needs the dialog it returned. Finishing with
    // nullopt gives the answer callback an empty value, which it must treat as a cancel. The
    // guarded pointer covers a click that comes after the dialog is gone.
    QObject::connect(cancel, &QAbstractButton::clicked, card, [dialog] {
        guardSlot(u"SettingsDialog", [&] {
            if (dialog) dialog->finish(std::nullopt);
        });
    });
    return dialog;
}

#include "moc_settings_page_kit.cpp"
