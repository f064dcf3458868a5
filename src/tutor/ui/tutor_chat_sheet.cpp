/*
 * Builds the conversation sheet and opens it at the bottom of a window. The constructor stacks a
 * handle, a header with the delete button and a scrolling list with one row per line, made by
 * bubble(). showTutorChatSheet sizes the sheet from the window, wraps it in glass and an overlay,
 * and ties its delete signal to the caller's callback and to closing. Rows and sizes are set once
 * at opening, so later changes to the conversation or the window do not reach an open sheet.
 */
#include "tutor/ui/tutor_chat_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "tutor/ui/tutor_screen_widgets.h"
#include "ui/glass_container.h"
#include "ui/style/frame_tokens.h"
#include "ui/style/tokens.h"
#include "ui/window_overlay.h"

using namespace Qt::StringLiterals;
namespace T = TutorScreenTokens;

namespace {

constexpr QStringView kTutorChatSheetComponent = u"TutorPage";
constexpr qreal kHeightShare = 0.7;
constexpr qreal kBubbleShare = 0.7;
constexpr int kTutorChatSheetBadge = 32;
const QColor kUserBubble{0x63, 0x66, 0xF1};
const QColor kTutorBubble{0xF1, 0xF5, 0xF9};
const QColor kHandle{0xCB, 0xD5, 0xE1};

// Only a drawn mark: it handles no mouse events itself.
class DragHandle final : public QWidget {
public:
    DragHandle() { setFixedSize(40, 4); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kHandle);
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
    }
};

// A line as wide as its words up to the bubble's limit, wrapping only beyond it: a wrapped
// label on its own asks for a fixed guess of a width and breaks short lines early.
class BubbleText final : public QLabel {
public:
    using QLabel::QLabel;
    [[nodiscard]] QSize sizeHint() const override {
        const QMargins margins = contentsMargins();
        int natural = 0;
        // Each paragraph is measured alone, because horizontalAdvance treats its text as a single
        // line; the widest one decides.
        for (const QString &paragraph : text().split(u'\n'))
            natural = std::max(natural, fontMetrics().horizontalAdvance(paragraph));
        // Words 100 px wide with margins of 14 on both sides ask for 129, the extra pixel leaving
        // room for rounding. Words of 900 px under a maximum of 700 ask for 700 and the height of
        // the wrapped text.
        const int width = std::min(natural + margins.left() + margins.right() + 1, maximumWidth());
        return {width, heightForWidth(width)};
    }
};

// Returns a row without a parent; the layout it is added to must take it over. maxWidth limits the
// text bubble with its margins, not the picture beside it.
QWidget *bubble(const TranscriptMessage &line, const std::optional<Voice> &voice, int maxWidth) {
    const bool mine = line.speaker == TranscriptMessage::kUser;
    auto *row = new QWidget;
    row->setObjectName(mine ? u"chatUserLine"_s : u"chatTutorLine"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Tokens::Space::kS);
    auto *text = new BubbleText(line.text.trimmed());
    text->setObjectName(u"chatLineText"_s);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setMaximumWidth(maxWidth);
    text->setContentsMargins(14, 10, 14, 10);
    const QColor fill = mine ? kUserBubble : kTutorBubble;
    text->setStyleSheet(u"QLabel { background: %1; color: %2; border-radius: 16px; }"_s.arg(
        fill.name(), mine ? u"white"_s : T::kInk.name()));
    if (mine) {
        auto *badge = new RoundIconButton(Icon::person, kTutorChatSheetBadge);
        badge->setColors(kUserBubble, Qt::white);
        // The button serves as a mere picture here, so it must neither take the focus nor react to
        // clicks.
        badge->setFocusPolicy(Qt::NoFocus);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The stretch takes up the free width: placed before the bubble it pushes the line to the
        // right, placed after it in the other branch it keeps the line on the left.
        layout->addStretch(1);
        layout->addWidget(text);
        layout->addWidget(badge, 0, Qt::AlignBottom);
    } else {
        auto *picture = new TutorAvatar(kTutorChatSheetBadge);
        picture->setVoice(voice);
        layout->addWidget(picture, 0, Qt::AlignBottom);
        layout->addWidget(text);
        layout->addStretch(1);
    }
    return row;
}

}  // namespace

TutorChatSheet::TutorChatSheet(QList<TranscriptMessage> lines, std::optional<Voice> voice,
                               int windowWidth, QWidget *parent)
    : QWidget(parent), _lines(std::move(lines)) {
    setObjectName(u"tutorChatSheet"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kM);
    column->addWidget(new DragHandle, 0, Qt::AlignHCenter);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel;
    title->setObjectName(u"chatTitle"_s);
    QFont font = title->font();
    font.setPixelSize(18);
    font.setWeight(QFont::Bold);
    title->setFont(font);
    title->setStyleSheet(u"color: %1;"_s.arg(T::kInk.name()));
    Transloco::bind(title, "text", u"tutor.conversation"_s);
    header->addWidget(title, 1);
    _delete = new RoundIconButton(Icon::deleteIcon, 40);
    _delete->setObjectName(u"chatDelete"_s);
    _delete->setColors(kTutorBubble, Tokens::kDangerRed);
    Transloco::bind(_delete, "accessibleName", u"tutor.deleteConversation"_s);
    // Decided once, as _lines does not change after construction.
    _delete->setEnabled(!_lines.isEmpty());
    // The sheet only reports the wish; deleting and closing are up to whoever listens to the
    // signal.
    connect(_delete, &QAbstractButton::clicked, this, &TutorChatSheet::deleteRequested);
    header->addWidget(_delete);
    column->addLayout(header);

    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(Tokens::Space::kS);
    const int maxWidth = int(windowWidth * kBubbleShare);
    for (const TranscriptMessage &line : std::as_const(_lines))
        rows->addWidget(bubble(line, voice, maxWidth));
    // Takes up spare height, so that a short conversation stays at the top instead of spreading
    // over the sheet.
    rows->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"chatScroll"_s);
    scroll->setWidget(list);
    // Lets the list follow the viewport's width, without which the rows could not reach both
    // edges.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    // The list needs this as well as the scroll area, or its own background could hide the glass
    // behind it.
    list->setStyleSheet(u"background: transparent;"_s);
    column->addWidget(scroll, 1);
}

WindowOverlay *showTutorChatSheet(QWidget *context, const QList<TranscriptMessage> &lines,
                                  const std::optional<Voice> &voice,
                                  std::function<void()> onDelete) {
    QWidget *window = context->window();
    auto *sheet = new TutorChatSheet(lines, voice, window->width());
    // A window 1000 px high gives 700, less kL twice; the glass padding set below is added around
    // this height.
    sheet->setFixedHeight(int(window->height() * kHeightShare) - 2 * Tokens::Space::kL);
    GlassLook look;
    // The bottom padding includes the corner radius, so the content ends above the point where the
    // lower corners begin to curve.
    look.padding = QMargins(Tokens::Space::kXl, Tokens::Space::kM, Tokens::Space::kXl,
                            Tokens::Space::kXl + qRound(FrameTokens::Sheet::kRadius));
    look.borderRadius = FrameTokens::Sheet::kRadius;
    look.color = Tokens::kWhite;
    auto *overlay = new WindowOverlay(context, WindowOverlay::Placement::BottomSheet,
                                      new GlassContainer(sheet, look));
    overlay->setObjectName(u"tutorChatOverlay"_s);
    overlay->setScrimOpacity(FrameTokens::Drawer::kScrimOpacity);
    // With the overlay as context the connection ends when the overlay is destroyed. The callback
    // is moved into the lambda because it has to outlive this function.
    QObject::connect(sheet, &TutorChatSheet::deleteRequested, overlay,
                     [overlay, onDelete = std::move(onDelete)] {
                         guardSlot(kTutorChatSheetComponent, [&] {
                             // An empty callback is allowed, and the sheet then just closes.
                             // Otherwise the callback runs first, while the overlay is still open.
                             if (onDelete) onDelete();
                             overlay->close();
                         });
                     });
    overlay->open();
    sheet->setFocus(Qt::OtherFocusReason);
    return overlay;
}

#include "moc_tutor_chat_sheet.cpp"
