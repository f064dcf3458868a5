/*
 * Shows the exercises hub as one of three faces chosen by the cubit's state: waiting, not ready,
 * or a grid of exercise cards. A state change replaces the whole face, so its widgets keep no
 * progress of their own and pointers into the old face are reset first. Choices travel outward
 * through the owner's callbacks, except a retry, which goes to the cubit. Cards are painted by
 * hand and placed by hand when the grid is resized; a resize of the view rebuilds the face only
 * when the shortcut has to change its form.
 */
#include "lesson/ui/exercises_hub_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "lesson/ui/lesson_style.h"
#include "lesson/ui/lesson_surfaces.h"
#include "practice/ui/practice_controls.h"
#include "roadmap/ui/roadmap_painted.h"
#include "ui/keyboard_access.h"
#include "ui/tween.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;
namespace C = PracticeColors;
namespace L = LessonStyle;
namespace H = ExercisesHub;

namespace {

// Used for the painted corners and for the focus ring, which must match them.
constexpr int kRadius = 20;
constexpr int kPadding = 18;
constexpr int kTile = 52;
constexpr int kMark = 26;
constexpr std::chrono::milliseconds kMarkAnimation{180};
// The accent for a type that accentOf() gives no palette colour, which is the swipe game.
const QColor kExercisesHubViewBlue{0x3B, 0x82, 0xF6};

// Falls back to the first entry for a type that is not in the list, so the list must not be empty.
const ExerciseTypeInfo &infoOf(ExerciseType type) {
    for (const ExerciseTypeInfo &info : ExerciseTypeInfo::all())
        if (info.type == type) return info;
    return ExerciseTypeInfo::all().first();
}

// Draws text in the box, wrapped at words, in at most `lines` lines; the last one elided.
void drawWrapped(QPainter &painter, const QRectF &box, const QString &text, int lines) {
    // Measured with the painter's current font, so the caller sets the font before calling.
    const QFontMetricsF metrics(painter.font());
    QStringList shown;
    QString line;
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString candidate = line.isEmpty() ? words[i] : line + u' ' + words[i];
        // A word wider than the box is still accepted on an empty line; otherwise an empty line
        // would be stored ahead of it. It is shortened when drawn.
        if (metrics.horizontalAdvance(candidate) <= box.width() || line.isEmpty()) {
            line = candidate;
            continue;
        }
        shown.append(line);
        line = words[i];
        // One line is left, so the remaining words are joined without measuring and the elision
        // below cuts them. With two lines, this happens as soon as the first one is full.
        if (shown.size() == lines - 1) {
            line = QStringList(words.mid(i)).join(u' ');
            break;
        }
    }
    if (!line.isEmpty()) shown.append(line);
    // Only the left, top and width of the box are used; its height does not limit the text, the
    // number of lines does.
    qreal y = box.top();
    for (qsizetype i = 0; i < shown.size() && i < lines; ++i) {
        // Leaves a line that fits unchanged, so in practice it shortens the joined last line or a
        // single overlong word.
        const QString out = metrics.elidedText(shown[i], Qt::ElideRight, box.width());
        painter.drawText(QRectF(box.left(), y, box.width(), metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, out);
        y += metrics.lineSpacing();
    }
}

// Starts from the application's font to keep its family. Sizes are in pixels because the cards
// have a fixed pixel height that the text has to fit.
QFont fontOf(int pixelSize, int weight) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

}  // namespace

// --- the card ------------------------------------------------------------------------------

ExerciseCard::ExerciseCard(ExerciseType type, bool done, bool optional, bool dark, QWidget *parent)
    : QAbstractButton(parent), _type(type), _done(done), _optional(optional), _dark(dark) {
    const ExerciseTypeInfo &info = infoOf(type);
    // Built from the type, so the name is the same after a rebuild and the hub can find the card
    // again to restore the focus.
    setObjectName(u"exerciseCard_"_s + exerciseTypeWireName(type));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Not drawn by the base class, as paintEvent() is overridden; it is read back there as the
    // name line.
    setText(Transloco::tr(info.displayName));
    setAccessibleName(Transloco::tr(info.displayName));
    // The count is otherwise only painted, so it is repeated here for assistive tools. countText()
    // relies on the done and optional flags, already set in the initializer list.
    setAccessibleDescription(Transloco::tr(info.description) + u" \u2014 "_s + countText());
    setProperty(KeyboardAccess::kFocusRingRadius, kRadius);
    setFixedHeight(H::kCardHeight);
    // The mark fills in when the card comes back from a finished game.
    _mark = new Tween(0, QEasingCurve::OutCubic, this);
    connect(_mark, &Tween::valueChanged, this, [this] { update(); });
    // The tween begins at 0 in every new card, so a rebuilt grid plays the fill again for the
    // finished ones. A card that is not done stays at 0 and shows the empty circle.
    if (done) _mark->animateTo(1, kMarkAnimation);
}

// Done is tested first, so an optional exercise that has been finished reads "1 / 1" and not
// "optional".
QString ExerciseCard::countText() const {
    if (_done) return u"1 / 1"_s;
    if (_optional) return Transloco::tr("exercises.optional");
    return u"0 / 1"_s;
}

// Depends on the type alone; whether the card is done or optional is weighed separately when the
// footer is painted.
QColor ExerciseCard::accentOf(ExerciseType type) {
    switch (type) {
        case ExerciseType::sentenceScramble:
            return C::kViolet;
        case ExerciseType::fillInBlank:
            return C::kAmber;
        case ExerciseType::matchingPairs:
            return C::kGreen;
        case ExerciseType::swipe:
            break;
    }
    return kExercisesHubViewBlue;
}

void ExerciseCard::enterEvent(QEnterEvent *event) {
    // Kept as a flag because the card paints itself; the repaint has to be requested too, or the
    // hover fill would not show.
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ExerciseCard::leaveEvent(QEvent *event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Tile, name and description are laid out from the top and the footer from the bottom, so the
// fixed card height has to leave room for both. Each part sets its own pen, brush and font,
// because the painter carries over those of the part before.
void ExerciseCard::paintEvent(QPaintEvent *) {
    const ExerciseTypeInfo &info = infoOf(_type);
    const QColor accent = accentOf(_type);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 1 px so that the 2 px frame of a done card stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = L::glassFill(_dark);
    if (_hovered || isDown()) fill = _dark ? withOpacity(Tokens::kWhite, 0.12) : Tokens::kWhite;
    painter.setPen(QPen(_done ? C::kGreen : L::glassBorder(_dark), _done ? 2 : 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, kRadius, kRadius);

    // The emoji on its tinted tile.
    const QRectF tile(box.left() + kPadding, box.top() + kPadding, kTile, kTile);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(accent, _dark ? 0.25 : 0.15));
    painter.drawRoundedRect(tile, 14, 14);
    painter.setPen(C::text(_dark));
    painter.setFont(fontOf(26, 400));
    painter.drawText(tile, Qt::AlignCenter, info.icon);

    // The done mark: an outlined circle that fills green with a check.
    const QRectF mark(box.right() - kPadding - kMark, box.top() + kPadding, kMark, kMark);
    // Runs from 0 to 1 and is used directly as the opacity of the disc and its check: halfway
    // through, both are half transparent over the outline.
    const qreal filled = _mark->value();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(filled > 0 ? C::kGreen : L::textMuted(_dark), 2));
    painter.drawEllipse(mark.adjusted(1, 1, -1, -1));
    if (filled > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(C::kGreen, filled));
        painter.drawEllipse(mark);
        Icons::paint(painter, Icon::check, mark.adjusted(5, 5, -5, -5),
                     withOpacity(Tokens::kWhite, filled));
    }

    // Name and description.
    const qreal textLeft = box.left() + kPadding;
    const qreal textWidth = box.width() - 2 * kPadding;
    // The box starts at 1, the padding adds 18 and the tile 52, so the tile ends at 71 and the
    // name starts at 85.
    qreal y = tile.bottom() + 14;
    painter.setPen(C::text(_dark));
    painter.setFont(fontOf(17, 800));
    const QFontMetricsF nameMetrics(painter.font());
    painter.drawText(QRectF(textLeft, y, textWidth, nameMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(text(), Qt::ElideRight, textWidth));
    y += nameMetrics.height() + 6;
    painter.setPen(L::textBody(_dark));
    painter.setFont(fontOf(13, 500));
    drawWrapped(painter, QRectF(textLeft, y, textWidth, 40), Transloco::tr(info.description), 2);

    // The footer: chart, count, chevron.
    const qreal footer = box.bottom() - kPadding - 20;
    // Tests done before optional, the same order as countText(), so that colour and text agree.
    const QColor countColour = _done ? C::kGreen : _optional ? L::textMuted(_dark) : accent;
    Icons::paint(painter, Icon::insertChart, QRectF(textLeft, footer, 18, 20), countColour);
    painter.setPen(countColour);
    painter.setFont(fontOf(13, 700));
    // Starts 24 px in, past the 18 px icon and a gap of 6. The 48 px taken off the width also keep
    // 24 px free on the right for the 20 px chevron.
    painter.drawText(QRectF(textLeft + 24, footer, textWidth - 48, 20),
                     Qt::AlignLeft | Qt::AlignVCenter, countText());
    // Given the layout direction because, unlike the chart, it points somewhere.
    Icons::paint(painter, Icon::chevronRight, QRectF(box.right() - kPadding - 20, footer, 20, 20),
                 L::textMuted(_dark), layoutDirection());
}

// --- the hub -------------------------------------------------------------------------------

ExercisesHubView::ExercisesHubView(std::unique_ptr<ExercisesHubCubit> hub, bool dark,
                                   ExercisesHubActions actions, QWidget *parent)
    : QWidget(parent), _hub(std::move(hub)), _dark(dark), _actions(std::move(actions)) {
    setObjectName(u"exercisesHub"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *holder = new QWidget;
    _column = new QVBoxLayout(holder);
    _column->setContentsMargins(L::kSideSpace, 8, L::kSideSpace, L::kSideSpace);
    QScrollArea *scroll = makeLessonScrollArea(holder);
    scroll->setObjectName(u"exercisesHubScroll"_s);
    outer->addWidget(scroll);
    // Connected before open() is called, so a state change raised while opening is not missed.
    connect(_hub.get(), &ExercisesHubCubit::stateChanged, this,
            [this](const ExercisesHubState &state) {
                guardSlot(u"Exercises", [&] { render(state); });
            });
    _pillMode = H::shortcutAsPill(windowWidth());
    // Gives the view a face for the present state at once, whether or not open() changes it.
    render(_hub->state());
    _hub->open();
}

// The counterpart of open() in the constructor. It runs in the body, while _hub still exists; the
// members are destroyed afterwards.
ExercisesHubView::~ExercisesHubView() { _hub->close(); }

// The form of the shortcut depends on the window, not on the space the view gets in it. Until the
// view is placed in a window, window() returns the view itself and its own width is used.
int ExercisesHubView::windowWidth() const {
    const QWidget *top = window();
    return top && top != this ? top->width() : width();
}

void ExercisesHubView::render(const ExercisesHubState &state) {
    // Looked up before the old face is hidden, which would take the focus away. The name is kept
    // rather than the pointer, since the widget will not survive.
    QString focused;
    if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focused = focus->objectName();
    if (_content) {
        _column->removeWidget(_content);
        _content->hide();
        // Deferred because the render may be caused by a click on a button in this face, such as
        // retry, whose signal would still be running.
        _content->deleteLater();
    }
    // All of these belong to the old face. With _grid reset, a late resize of the old grid no
    // longer matches in eventFilter() and cannot move the new cards.
    _grid = nullptr;
    _cards.clear();
    _retry = nullptr;
    _skip = nullptr;
    _pill = nullptr;
    _shortcut = nullptr;
    // Each case records its face along with the content, because resizeEvent() needs to know
    // whether the grid is showing.
    switch (state.availability) {
        case ExerciseAvailability::checking:
            _face = Face::generating;
            _content = makeGenerating();
            break;
        case ExerciseAvailability::timedOut:
            _face = Face::notReady;
            _content = makeNotReady();
            break;
        case ExerciseAvailability::ready:
            _face = Face::grid;
            _content = makeGrid(state);
            break;
    }
    _column->addWidget(_content);
    // Works for a control whose name also exists in the new face, such as a card after a grid
    // rebuild. If there is none, the focus is left alone.
    if (!focused.isEmpty())
        if (auto *again = _content->findChild<QWidget *>(focused); again)
            again->setFocus(Qt::OtherFocusReason);
}

QWidget *ExercisesHubView::makeGenerating() {
    auto *box = new QWidget;
    box->setObjectName(u"exercisesGenerating"_s);
    const LessonWait wait =
        makeLessonWait(box, Transloco::tr("exercises.generating"), 16, 600, 64, _dark);
    wait.text->setObjectName(u"exercisesGeneratingText"_s);
    // Takes up the spare height so that the wait content is not spread over it.
    wait.column->addStretch(1);
    return box;
}

QWidget *ExercisesHubView::makeNotReady() {
    auto *box = new QWidget;
    box->setObjectName(u"exercisesNotReady"_s);
    auto *outer = new QVBoxLayout(box);
    outer->setContentsMargins(0, 40, 0, 24);
    RoundedFrame *card = makeLessonCard(_dark);
    card->setMaximumWidth(520);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(12);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::make(Icon::hourglass, C::kAmber, 44).pixmap(44, 44));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title =
        makePracticeLabel(Transloco::tr("exercises.not_ready_title"), 20, 800, C::text(_dark));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *message = makePracticeLabel(Transloco::tr("exercises.not_ready_message"), 15, 500,
                                      L::textBody(_dark));
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    _retry = VamuButton::make(u"exercisesRetry"_s, Transloco::tr("common.retry"),
                              VamuButton::Variant::Outlined, Icon::refresh, L::accent(_dark));
    _skip = VamuButton::make(u"exercisesSkip"_s, Transloco::tr("common.continue"),
                             VamuButton::Variant::Filled, Icon::arrowForward, L::accent(_dark));
    // Does not touch the face itself: the cubit reports a new state, and render() reacts to that.
    connect(_retry, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"Exercises", [this] { _hub->retry(); }); });
    connect(_skip, &QAbstractButton::clicked, this, [this] {
        guardSlot(u"Exercises", [this] {
            // The owner may leave a callback unset; the button then does nothing, and calling an
            // empty std::function would throw.
            if (_actions.skip) _actions.skip();
        });
    });
    for (VamuButton *button : {_retry, _skip}) {
        button->setFullWidth(true);
        // Equal stretch, so both buttons get the same share of the row whatever the length of
        // their texts.
        buttons->addWidget(button, 1);
    }
    column->addLayout(buttons);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    return box;
}

QWidget *ExercisesHubView::makeGrid(const ExercisesHubState &state) {
    auto *box = new QWidget;
    box->setObjectName(u"exercisesGrid"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const bool shortcut = state.showsShortcut();
    // Stored for resizeEvent(), which compares it with the form the current width asks for. It
    // must therefore describe the grid being built here.
    _pillMode = H::shortcutAsPill(windowWidth());
    // Shared by the pill and the button under the grid, of which at most one is created.
    const auto goOn = [this] {
        guardSlot(u"Exercises", [this] {
            if (_actions.continueStep) _actions.continueStep();
        });
    };

    auto *titleRow = new QHBoxLayout;
    auto *title =
        makePracticeLabel(Transloco::tr("exercises.choose_exercise"), 24, 800, C::text(_dark));
    title->setObjectName(u"exercisesTitle"_s);
    titleRow->addWidget(title, 1);
    if (shortcut && _pillMode) {
        _pill = VamuButton::make(u"exercisesShortcutPill"_s, Transloco::tr("common.next_step"),
                                 VamuButton::Variant::Filled, Icon::arrowForward, C::kGreen);
        connect(_pill, &QAbstractButton::clicked, this, goOn);
        titleRow->addWidget(_pill, 0, Qt::AlignTop);
    }
    column->addLayout(titleRow);
    column->addWidget(makePracticeLabel(Transloco::tr("exercises.choose_exercise_subtitle"), 15,
                                        500, L::textBody(_dark)));
    column->addSpacing(12);

    _grid = new QWidget;
    _grid->setObjectName(u"exercisesCards"_s);
    // The grid has no layout, so its cards are placed by hand; watching its resize events is what
    // triggers placeCards().
    _grid->installEventFilter(this);
    // Without a layout the grid would ask for no height at all. One row is reserved until
    // placeCards() sets the exact height.
    _grid->setMinimumHeight(H::kCardHeight);
    for (const ExerciseTypeInfo &info : ExerciseTypeInfo::all()) {
        // Made as a child of the grid, but without a position until the grid's first resize.
        auto *card = new ExerciseCard(info.type, state.isDone(info.type),
                                      state.isOptional(info.type), _dark, _grid);
        // Copied so that the click handler holds a value and not a reference to the loop's entry.
        const ExerciseType type = info.type;
        connect(card, &QAbstractButton::clicked, this, [this, type] {
            guardSlot(u"Exercises", [&] {
                if (_actions.start) _actions.start(type);
            });
        });
        _cards.append(card);
    }
    column->addWidget(_grid);
    if (shortcut && !_pillMode) {
        column->addSpacing(16);
        _shortcut = VamuButton::make(u"exercisesShortcutButton"_s, Transloco::tr("common.continue"),
                                     VamuButton::Variant::Filled, Icon::arrowForward, C::kGreen);
        connect(_shortcut, &QAbstractButton::clicked, this, goOn);
        column->addWidget(_shortcut, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return box;
}

void ExercisesHubView::placeCards() {
    if (!_grid || _cards.isEmpty()) return;
    // The grid's own width, not the view's: side margins and a scroll bar are already taken off.
    const int available = _grid->width();
    _perRow = H::cardsPerRow(available);
    const int cardWidth = H::cardWidth(available);
    // Rounds up: 4 cards at 3 per row give (4 + 2) / 3 = 2 rows. cardsPerRow() has to return at
    // least 1, as it is a divisor here and below.
    const int rows = int((_cards.size() + _perRow - 1) / _perRow);
    for (int i = 0; i < _cards.size(); ++i) {
        const int row = i / _perRow;
        const int col = i % _perRow;
        const int x = col * (cardWidth + H::kCardGap);
        // Cards are not mirrored by Qt when placed by hand. In a grid of 620 px with cards 300
        // wide, an x of 320 becomes 0 and an x of 0 becomes 320, so the first card sits on the
        // right.
        const int left = layoutDirection() == Qt::RightToLeft ? available - x - cardWidth : x;
        _cards[i]->setGeometry(left, row * (H::kCardHeight + H::kCardGap), cardWidth,
                               H::kCardHeight);
    }
    // One gap fewer than there are rows. Changing the height causes another resize event and so
    // another call, which ends there because the same width leads to the same height.
    _grid->setFixedHeight(rows * H::kCardHeight + (rows - 1) * H::kCardGap);
}

void ExercisesHubView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    guardSlot(u"Exercises", [this] {
        // Rebuilding on every resize would restart the mark animations, so it happens only when
        // the shortcut is shown and has to switch between pill and button. makeGrid() then updates
        // _pillMode, which makes the test false again.
        if (_face == Face::grid && H::shortcutAsPill(windowWidth()) != _pillMode &&
            _hub->state().showsShortcut()) {
            render(_hub->state());
        }
    });
}

bool ExercisesHubView::eventFilter(QObject *watched, QEvent *event) {
    // Resize events arrive after the new size is in place, so placeCards() reads the current
    // width. The event is not consumed and goes on to the base class.
    if (watched == _grid && event->type() == QEvent::Resize)
        guardSlot(u"Exercises", [this] { placeCards(); });
    return QWidget::eventFilter(watched, event);
}

#include "moc_exercises_hub_view.cpp"
