/*
 * Builds a bottom sheet from a finished session's recap and opens it over a window. The
 * constructor stacks a header, a scrolling middle and a done button, and the middle is filled
 * once, section by section, from the stored recap. The opening function wraps the sheet in a glass
 * card and an overlay. Whenever the overlay places its panel it hands the sheet a new height
 * limit, which the sheet's size hint respects. The done signal closes the overlay, and the
 * overlay's destruction runs the caller's callback.
 */
#include "tutor/ui/session_recap_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "tutor/ui/tutor_effects_style.h"
#include "ui/frame_button.h"
#include "ui/glass_container.h"
#include "ui/icons.h"
#include "ui/style/frame_tokens.h"
#include "ui/style/tokens.h"
#include "ui/thin_scroll_bar.h"
#include "ui/window_overlay.h"
#include "ui/wrap_layout.h"

namespace {

constexpr QStringView kSessionRecapSheetComponent = u"SessionRecapSheet";
// Spaces both the outer column and the sections; sizeHint counts it too, so it must match the
// outer column's real spacing.
constexpr int kSectionGap = 18;
// Sets the glass card's margins and is subtracted, doubled, in placePanel. The two uses must agree
// for the card to keep to its share of the height.
constexpr int kCardPadding = 24;

namespace S = TutorEffectsStyle;

// A small rounded pill, faintly tinted, with an optional icon before its text.
class Chip final : public QWidget {
public:
    Chip(std::optional<Icon> icon, QColor iconColor, const QString &text, QColor tint,
         QWidget *parent = nullptr)
        : QWidget(parent), _icon(icon), _iconColor(iconColor), _tint(tint) {
        auto *row = new QHBoxLayout(this);
        // With an icon the left margin is 30: the icon starts at 10, is 16 wide and leaves 4
        // before the text.
        row->setContentsMargins(icon ? 30 : 12, 6, 12, 6);
        _label = S::whiteText(text, 14, QFont::DemiBold);
        _label->setWordWrap(false);
        row->addWidget(_label);
        // The text sits in a child label, so the chip itself needs a name for assistive
        // technology.
        setAccessibleName(text);
    }
    [[nodiscard]] QString text() const { return _label->text(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = _tint;
        fill.setAlphaF(0.16f);
        QColor border = _tint;
        border.setAlphaF(0.35f);
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        // Insetting by half a pixel puts the 1-pixel outline on whole pixels inside the widget. A
        // chip of 100 by 30 gets a box of 99 by 29, and the radius of 14.5 makes its ends full
        // half circles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        if (_icon)
            Icons::paint(painter, *_icon, QRectF(10, (height() - 16) / 2.0, 16, 16), _iconColor);
    }

private:
    std::optional<Icon> _icon;
    QColor _iconColor;
    QColor _tint;
    QLabel *_label = nullptr;
};

// A faint rounded card behind its column.
class TintedCard final : public QWidget {
public:
    TintedCard(QColor tint, qreal alpha, QWidget *parent = nullptr)
        : QWidget(parent), _tint(tint), _alpha(alpha) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = _tint;
        fill.setAlphaF(float(_alpha));
        QColor border = _tint;
        // The outline is 2.5 times as opaque as the fill, so 0.06 gives 0.15 and 0.12 gives 0.3.
        // The cap keeps alpha in range once the fill exceeds 0.4.
        border.setAlphaF(float(std::min(1.0, _alpha * 2.5)));
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }

private:
    QColor _tint;
    qreal _alpha;
};

QLabel *iconLabelSessionRecapSheet(Icon icon, const QColor &color, int size) {
    auto *label = new QLabel;
    label->setPixmap(Icons::make(icon, color, size).pixmap(size, size));
    // The fixed size stops a layout from stretching the label beyond its icon.
    label->setFixedSize(size, size);
    return label;
}

QLabel *sectionTitle(const char *key, const QString &objectName) {
    QLabel *label = S::whiteText(QString(), 14, QFont::Bold, 0.9);
    label->setObjectName(objectName);
    // The label is created empty; its words come from binding its "text" property to the
    // translation key.
    Transloco::bind(label, "text", QString::fromLatin1(key));
    return label;
}

// Returns a finished string, so the chip texts made from it are settled when the sheet is built,
// whereas the titles are bound to their keys.
QString countText(const char *key, qint64 count) {
    return Transloco::tr(QAnyStringView(key), {{QStringLiteral("count"), QString::number(count)}});
}

// Stacks the original sentence, the correction and the explanation, leaving out whichever is
// empty, so a tip with just a correction gives a card with one text.
QWidget *mistakeCard(const TutorTip &tip) {
    auto *card = new TintedCard(Qt::white, 0.06);
    card->setObjectName(QStringLiteral("recapMistakeCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    if (!tip.originalSentence.isEmpty()) {
        QLabel *original = S::whiteText(tip.originalSentence, 14, QFont::Normal);
        original->setObjectName(QStringLiteral("recapMistakeOriginal"));
        // Font and palette are changed in copies and set back, which keeps the size and weight
        // chosen by whiteText and alters just the strike-out and the colour.
        QFont font = original->font();
        font.setStrikeOut(true);
        original->setFont(font);
        QPalette palette = original->palette();
        palette.setColor(QPalette::WindowText, S::kLightRed);
        original->setPalette(palette);
        column->addWidget(original);
    }
    if (!tip.correctedSentence.isEmpty()) {
        QLabel *corrected = S::whiteText(tip.correctedSentence, 15, QFont::DemiBold);
        corrected->setObjectName(QStringLiteral("recapMistakeCorrected"));
        QPalette palette = corrected->palette();
        palette.setColor(QPalette::WindowText, S::kGreen);
        corrected->setPalette(palette);
        column->addWidget(corrected);
    }
    if (!tip.explanation.isEmpty()) {
        QLabel *explanation = S::whiteText(tip.explanation, 13, QFont::Normal, 0.7);
        explanation->setObjectName(QStringLiteral("recapMistakeExplanation"));
        column->addWidget(explanation);
    }
    return card;
}

}  // namespace

SessionRecapSheet::SessionRecapSheet(SessionRecap recap, QWidget *parent)
    : QWidget(parent), _recap(std::move(recap)) {
    setObjectName(QStringLiteral("sessionRecapSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSectionGap);
    _header = buildHeader();
    column->addWidget(_header);
    // The stretch of 1 gives spare height to the middle, so the header and the done button stay in
    // view while it scrolls.
    column->addWidget(buildMiddle(), 1);
    _done =
        S::whitePillButton(QStringLiteral("tutor.recap.done"), QStringLiteral("recapDoneButton"));
    column->addWidget(_done);
    connect(_done, &QAbstractButton::clicked, this,
            [this] { guardSlot(kSessionRecapSheetComponent, [&] { Q_EMIT done(); }); });
    // Focus given to the sheet lands on the done button; showSessionRecapSheet relies on this
    // after opening.
    setFocusProxy(_done);
}

QWidget *SessionRecapSheet::buildHeader() {
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("recapHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Just an explicit Yes counts as met; any other verdict gets the default title and the plain
    // chart icon.
    const bool met = _recap.goalMet == SessionGoalMet::Yes;
    QLabel *icon = iconLabelSessionRecapSheet(met ? Icon::emojiEvents : Icon::showChart,
                                              met ? S::kAmber : QColor(Qt::white), 28);
    icon->setObjectName(met ? QStringLiteral("recapIconComplete")
                            : QStringLiteral("recapIconDefault"));
    row->addWidget(icon);
    QLabel *title = S::whiteText(QString(), 22, QFont::Bold);
    title->setObjectName(QStringLiteral("recapTitle"));
    Transloco::bind(title, "text",
                    met ? QStringLiteral("tutor.recap.title_complete")
                        : QStringLiteral("tutor.recap.title_default"));
    row->addWidget(title, 1);
    return header;
}

QWidget *SessionRecapSheet::buildMiddle() {
    _middle = new QScrollArea;
    _middle->setObjectName(QStringLiteral("recapMiddle"));
    _middle->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so long texts can wrap. This matters because the
    // horizontal scroll bar is switched off and wider content could not be reached with it.
    _middle->setWidgetResizable(true);
    _middle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _middle->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _middle->viewport()->setAutoFillBackground(false);
    useThinScrollBar(*_middle->verticalScrollBar());
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("recapContent"));
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSectionGap);
    addStats(column);
    addNewWords(column);
    addTip(column);
    addMistakes(column);
    addStrengths(column);
    // Takes up spare height when the sections are short, so they stay packed at the top instead of
    // spreading out.
    column->addStretch(1);
    _middle->setWidget(_content);
    // Must come after setWidget, because QScrollArea turns automatic background filling on for the
    // widget it is given, which would hide the glass behind the text.
    _content->setAutoFillBackground(false);
    return _middle;
}

void SessionRecapSheet::addStats(QVBoxLayout *column) {
    auto *stats = new QWidget;
    stats->setObjectName(QStringLiteral("recapStats"));
    auto *row = new QHBoxLayout(stats);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // A count of zero gets no chip, but the row itself is added either way.
    if (_recap.totalXp > 0) {
        auto *chip =
            new Chip(Icon::bolt, S::kAmber, countText("tutor.recap.xp", _recap.totalXp), S::kAmber);
        chip->setObjectName(QStringLiteral("recapXpChip"));
        row->addWidget(chip);
    }
    if (_recap.meaningfulExchanges > 0) {
        auto *chip =
            new Chip(Icon::forum, Qt::white,
                     countText("tutor.recap.exchanges", _recap.meaningfulExchanges), Qt::white);
        chip->setObjectName(QStringLiteral("recapExchangesChip"));
        row->addWidget(chip);
    }
    // Keeps the chips at the left and at their natural width.
    row->addStretch(1);
    column->addWidget(stats);
}

void SessionRecapSheet::addNewWords(QVBoxLayout *column) {
    if (_recap.usedTargetWords.isEmpty()) return;
    column->addWidget(sectionTitle("tutor.recap.new_words", QStringLiteral("recapNewWordsTitle")));
    auto *words = new QWidget;
    words->setObjectName(QStringLiteral("recapNewWords"));
    auto *wrap = new WrapLayout(words, 8);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const QString &word : _recap.usedTargetWords) {
        // Without an icon the chip uses the narrower left margin, and the icon colour passed here
        // has no effect.
        auto *chip = new Chip(std::nullopt, S::kGreen, word, S::kGreen);
        chip->setObjectName(QStringLiteral("recapWordChip"));
        wrap->addWidget(chip);
    }
    column->addWidget(words);
}

void SessionRecapSheet::addTip(QVBoxLayout *column) {
    // A missing focus area and an empty one are treated alike. The presence test must come first,
    // as an empty optional may not be dereferenced.
    if (!_recap.topFocusArea || _recap.topFocusArea->isEmpty()) return;
    auto *card = new TintedCard(S::kAmber, 0.12);
    card->setObjectName(QStringLiteral("recapTip"));
    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(14, 12, 14, 12);
    inner->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(iconLabelSessionRecapSheet(Icon::lightbulb, S::kAmber, 18));
    top->addWidget(sectionTitle("tutor.recap.tip_title", QStringLiteral("recapTipTitle")), 1);
    inner->addLayout(top);
    QLabel *text = S::whiteText(*_recap.topFocusArea, 14, QFont::Normal, 0.9);
    text->setObjectName(QStringLiteral("recapTipText"));
    inner->addWidget(text);
    column->addWidget(card);
}

void SessionRecapSheet::addMistakes(QVBoxLayout *column) {
    column->addWidget(
        sectionTitle("tutor.recap.mistakes_title", QStringLiteral("recapMistakesTitle")));
    // Unlike the words, tip and strengths sections, this one keeps its title when there is nothing
    // to list and shows a message in place of the cards.
    if (_recap.tips.isEmpty()) {
        QLabel *none = S::whiteText(QString(), 14, QFont::Normal, 0.7);
        none->setObjectName(QStringLiteral("recapNoMistakes"));
        Transloco::bind(none, "text", QStringLiteral("tutor.recap.no_mistakes"));
        column->addWidget(none);
        return;
    }
    for (const TutorTip &tip : _recap.tips) column->addWidget(mistakeCard(tip));
}

void SessionRecapSheet::addStrengths(QVBoxLayout *column) {
    if (_recap.strengths.isEmpty()) return;
    column->addWidget(
        sectionTitle("tutor.recap.strengths_title", QStringLiteral("recapStrengthsTitle")));
    for (const QString &strength : _recap.strengths) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        // Top alignment keeps the tick beside the first line when the strength wraps over several.
        row->addWidget(iconLabelSessionRecapSheet(Icon::checkCircle, S::kGreen, 18), 0,
                       Qt::AlignTop);
        QLabel *text = S::whiteText(strength, 14, QFont::Normal, 0.9);
        text->setObjectName(QStringLiteral("recapStrength"));
        row->addWidget(text, 1);
        column->addLayout(row);
    }
}

void SessionRecapSheet::setHeightLimit(int height) {
    // A very low window can produce a negative limit: at a height of 40, placePanel computes
    // int(32.8) - 48 = -16, which becomes 0 here because a widget's maximum height may not be
    // negative.
    _heightLimit = std::max(0, height);
    setMaximumHeight(_heightLimit);
    // sizeHint depends on the limit, so the surrounding layout has to be told to ask for it again.
    updateGeometry();
}

QSize SessionRecapSheet::sizeHint() const {
    // As tall as everything needs, up to the limit; the middle scrolls beyond it.
    const int content = _content->sizeHint().height();
    // Two gaps lie between the three parts. With a header of 30 and a button of 50 this is 30 + 50
    // + 36 = 116. Content of 400 then asks for 518, while content of 900 would ask for 1018 and is
    // cut to a limit of 700. All three widgets must exist by now, which the constructor sees to.
    const int chrome = _header->sizeHint().height() + _done->sizeHint().height() + 2 * kSectionGap;
    return {QWidget::sizeHint().width(), std::min(_heightLimit, chrome + content + 2)};
}

namespace {

// Keeps the sheet within its share of the window's height as the window changes.
class RecapOverlay final : public WindowOverlay {
public:
    RecapOverlay(QWidget *context, SessionRecapSheet *sheet, GlassContainer *card)
        : WindowOverlay(context, Placement::BottomSheet, card), _sheet(sheet) {}

protected:
    void placePanel() override {
        const int padding = 2 * kCardPadding;
        // The share applies to the whole card, so the padding above and below comes off before the
        // rest goes to the sheet. An overlay 810 high gives int(664.2) - 48 = 616. The limit is
        // set before the base class places the panel, so that placement works with the new size.
        _sheet->setHeightLimit(int(height() * SessionRecapSheet::kMaxHeightShare) - padding);
        WindowOverlay::placePanel();
    }

private:
    // A plain pointer that does not own the sheet, which must stay alive for as long as placePanel
    // can run.
    SessionRecapSheet *_sheet;
};

}  // namespace

WindowOverlay *showSessionRecapSheet(QWidget *context, const SessionRecap &recap,
                                     std::function<void()> onClosed) {
    auto *sheet = new SessionRecapSheet(recap);
    GlassLook look;
    look.padding = QMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    look.borderRadius = FrameTokens::Sheet::kRadius;
    look.color = TutorEffectsStyle::kGlass;
    look.borderColor = QColor(255, 255, 255, 50);
    look.blur = 20;
    auto *overlay = new RecapOverlay(context, sheet, new GlassContainer(sheet, look));
    overlay->setObjectName(QStringLiteral("sessionRecapOverlay"));
    overlay->setDismissible(false);
    overlay->setScrimOpacity(FrameTokens::Drawer::kScrimOpacity);
    // The overlay goes when it has closed and when the view that opened it goes: either way
    // the caller hears of it once.
    QObject::connect(overlay, &QObject::destroyed, [onClosed = std::move(onClosed)] {
        // An empty callback is skipped, since calling an empty std::function throws. This runs
        // from the QObject destructor, when the overlay's own parts are already gone, so the
        // callback must not use the overlay pointer returned to the caller.
        if (onClosed) guardSlot(kSessionRecapSheetComponent, onClosed);
    });
    QObject::connect(sheet, &SessionRecapSheet::done, overlay, &WindowOverlay::close);
    overlay->open();
    // Done after opening and passed on by the focus proxy, so the keyboard acts on the done button
    // straight away.
    sheet->setFocus(Qt::OtherFocusReason);
    return overlay;
}

#include "moc_session_recap_sheet.cpp"
