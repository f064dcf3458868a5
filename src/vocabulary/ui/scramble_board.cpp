/*
 * Shows a word-ordering exercise as chips: a bank of words on top and, below it, either the answer
 * rows or the verdict when showFeedback is set. ScrambleBoard does not edit its word lists. A
 * click, drop or Alt+arrow calls one of the owner's actions, and the result appears once the owner
 * passes new values to setValues(), which rebuilds the chips. ask() notes beforehand where the
 * keyboard focus should go, and restoreFocus() puts it there at the end of the rebuild.
 * ScrambleChip paints one word, tells clicks from drags and reports them to the board.
 */
#include "vocabulary/ui/scramble_board.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "ui/dashed_container.h"
#include "ui/icons.h"
#include "ui/style/vamu_colors.h"
#include "ui/wrap_layout.h"
#include "vocabulary/scramble_rules.h"

using namespace Qt::StringLiterals;

namespace {

const QColor kRight{0x22, 0xC5, 0x5E};
const QColor kWrong{0xEF, 0x44, 0x44};
constexpr int kBankMinHeight = 120;
constexpr int kAnswerMinHeight = 100;
constexpr int kChipRadius = 12;
constexpr int kChipFont = 15;
constexpr int kHandleWidth = 28;
constexpr int kCloseWidth = 26;
constexpr int kPaddingX = 14;
constexpr int kChipHeight = 40;
// The frame's pen is 1.5 px wide and reaches 0.75 px to either side of its path, so an inset of 1
// keeps the stroke from being cut off at the widget's edge.
constexpr int kFrameInset = 1;

QColor strongText(bool dark) { return dark ? QColor(Qt::white) : QColor(0x1B, 0x22, 0x38); }
QColor mutedText(bool dark) {
    return dark ? withOpacity(QColor(Qt::white), 0.6) : QColor(0x64, 0x74, 0x8B);
}
QColor neutralOutline(bool dark) {
    return dark ? withOpacity(QColor(Qt::white), 0.24) : QColor(0xCB, 0xD5, 0xE1);
}

// The weight is given as a plain number such as 500 or 700. Those are values on Qt 6's own
// QFont::Weight scale, so a cast is enough.
QLabel *makeLabelScrambleBoard(const QString &text, int size, int weight, const QColor &colour) {
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(size);
    font.setWeight(static_cast<QFont::Weight>(weight));
    label->setFont(font);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

}  // namespace

// --- ScrambleChip ------------------------------------------------------------------------------

ScrambleChip::ScrambleChip(Kind kind, ScrambledToken word, int position, QColor outline,
                           QColor tint, QColor accent, bool dark, QWidget *parent)
    : QAbstractButton(parent),
      _kind(kind),
      _word(std::move(word)),
      _position(position),
      _outline(std::move(outline)),
      _tint(std::move(tint)),
      _accent(std::move(accent)),
      _dark(dark) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(kind == Kind::answer ? Qt::OpenHandCursor : Qt::PointingHandCursor);
    setText(_word.word);
    setAccessibleName(label());
    // Answer chips are the kind that keyPressEvent() lets move with Alt and an arrow, so the key
    // hint is given to them alone.
    if (kind == Kind::answer)
        setAccessibleDescription(Transloco::tr("exercises.drag_to_reorder") +
                                 u" (Alt+\u2191/\u2193)"_s);
    // Answer chips stretch to the width of their row, while bank and feedback chips keep the width
    // from sizeHint() so that several fit on a line.
    setSizePolicy(kind == Kind::answer ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                  QSizePolicy::Fixed);
}

// Positions count from 0 but are shown from 1: an answer chip at position 0 with the word "cat"
// gives "1. cat", and the other kinds give just "cat".
QString ScrambleChip::label() const {
    return _kind == Kind::answer ? QString::number(_position + 1) + u". "_s + _word.word
                                 : _word.word;
}

QFont ScrambleChip::labelFont() const {
    // From the chip's own font, which the painter resolves against: a chip sized with another
    // family than it is drawn with elides its word.
    QFont font = this->font();
    font.setPixelSize(kChipFont);
    font.setWeight(QFont::DemiBold);
    return font;
}

// A bank word 50.3 px wide gives 51 + 1 + 2 * (14 + 1) = 82. An answer chip adds 28 for the
// handle, 26 for the close icon and the width of its number, so with a 12 px number it asks for
// 148.
QSize ScrambleChip::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    // The word's exact width, rounded up: a rounded-down width is a fraction short and elides
    // the word. The frame is drawn inside the chip's edge, so its inset is no room for the word.
    int width = int(std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(_word.word))) + 1 +
                2 * (kPaddingX + kFrameInset);
    if (_kind == Kind::answer)
        width += kHandleWidth + kCloseWidth +
                 metrics.horizontalAdvance(QString::number(_position + 1) + u". "_s);
    return {width, kChipHeight};
}

// An answer row may shrink to 28 + 26 + 60 = 114 px, where shownWord() elides a long word. The
// other kinds do not go below their full width.
QSize ScrambleChip::minimumSizeHint() const {
    return _kind == Kind::answer ? QSize(kHandleWidth + kCloseWidth + 60, kChipHeight) : sizeHint();
}

// The frame of an answer chip starts to the right of the drag handle. In a row 300 px wide it runs
// from x = 29 to x = 299, while a bank chip of that width would start at 1.
QRectF ScrambleChip::frameBox() const {
    QRectF box = QRectF(rect()).adjusted(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset);
    if (_kind == Kind::answer) box.setLeft(box.left() + kHandleWidth);
    return box;
}

// The room left for the word between the number and the close icon. For the 300 px answer row the
// text starts at 29 + 14 = 43, moves to 61 after an 18 px number and ends at 299 - 26 - 4 = 269,
// which leaves 208 px.
QRectF ScrambleChip::wordBox() const {
    const QRectF box = frameBox();
    QRectF text = box.adjusted(kPaddingX, 0, -kPaddingX, 0);
    if (_kind == Kind::answer) {
        text.setLeft(text.left() +
                     QFontMetricsF(labelFont()).horizontalAdvance(numberText() + u' '));
        text.setRight(box.right() - kCloseWidth - 4);
    }
    return text;
}

QString ScrambleChip::numberText() const { return QString::number(_position + 1) + u'.'; }

// At its size hint a bank chip leaves the word its rounded-up width plus one pixel, so cutting the
// fraction off here does not elide it. The ellipsis appears when a layout gives the chip less.
QString ScrambleChip::shownWord() const {
    return QFontMetrics(labelFont()).elidedText(_word.word, Qt::ElideRight, int(wordBox().width()));
}

void ScrambleChip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = frameBox();
    if (_kind == Kind::answer) {
        Icons::paint(painter, Icon::menu,
                     QRectF(box.left() - kHandleWidth, box.center().y() - 10, kHandleWidth - 6, 20),
                     mutedText(_dark), layoutDirection());
    }
    QColor fill = _tint;
    // The fill is taken from the outline colour here, so a held or dragged chip stands out.
    // _dragging is tested as well because a drag turns the button's down state off.
    if (isDown() || _dragging) fill = withOpacity(_outline, 0.22);
    painter.setPen(QPen(_outline, 1.5));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, kChipRadius, kChipRadius);
    painter.setFont(labelFont());
    if (_kind == Kind::answer) {
        painter.setPen(_accent);
        painter.drawText(box.adjusted(kPaddingX, 0, -kPaddingX, 0),
                         Qt::AlignVCenter | Qt::AlignLeft, numberText());
        Icons::paint(painter, Icon::close,
                     QRectF(box.right() - kCloseWidth, box.center().y() - 8, 16, 16),
                     mutedText(_dark), layoutDirection());
    }
    // The verdict's colour is too light to read on its own tint in the light theme.
    const QColor verdictInk = _dark ? _outline : _outline.darker(165);
    painter.setPen(_kind == Kind::feedback ? verdictInk : strongText(_dark));
    const int alignment = (_kind == Kind::answer ? Qt::AlignLeft : Qt::AlignHCenter);
    painter.drawText(wordBox(), Qt::AlignVCenter | alignment, shownWord());
}

void ScrambleChip::mousePressEvent(QMouseEvent *event) {
    _pressed = event->button() == Qt::LeftButton;
    _pressedAt = event->position().toPoint();
    _dragging = false;
    QAbstractButton::mousePressEvent(event);
}

void ScrambleChip::mouseMoveEvent(QMouseEvent *event) {
    if (_kind == Kind::answer && _pressed && (event->buttons() & Qt::LeftButton)) {
        const QPoint moved = event->position().toPoint() - _pressedAt;
        // Until the pointer has moved by the platform's drag distance the press still counts as a
        // click, so a slightly shaky tap removes the word as intended.
        if (!_dragging && moved.manhattanLength() >= QApplication::startDragDistance()) {
            _dragging = true;
            setDown(false);
            setCursor(Qt::ClosedHandCursor);
        }
        if (_dragging) {
            guardSlot(u"ScrambleBoard", [&] {
                if (onDragMoved) onDragMoved(*this, moved.y());
            });
            // The base class is kept out of a running drag, since its move handler would set the
            // button down again while the pointer is over it.
            return;
        }
    }
    QAbstractButton::mouseMoveEvent(event);
}

void ScrambleChip::mouseReleaseEvent(QMouseEvent *event) {
    _pressed = false;
    if (_dragging) {
        _dragging = false;
        setDown(false);
        setCursor(Qt::OpenHandCursor);
        guardSlot(u"ScrambleBoard", [&] {
            if (onDropped) onDropped(*this);
        });
        // Returning before the base handler means that a drop does not also emit clicked, which
        // would remove the word just moved.
        return;
    }
    // A press on the handle only starts a drag; it removes nothing.
    const bool onHandle =
        _kind == Kind::answer &&
        (layoutDirection() == Qt::LeftToRight ? event->position().x() < kHandleWidth
                                              : event->position().x() > width() - kHandleWidth);
    if (onHandle) {
        // The press had set the button down. As the base handler is skipped to avoid a click, the
        // down state has to be reset here.
        setDown(false);
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void ScrambleChip::keyPressEvent(QKeyEvent *event) {
    // Reports a step of -1 for up and 1 for down. Other keys go to the base class, so Space still
    // clicks the chip.
    if (_kind == Kind::answer && event->modifiers() == Qt::AltModifier &&
        (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        guardSlot(u"ScrambleBoard", [&] {
            if (onKeyboardMove) onKeyboardMove(*this, event->key() == Qt::Key_Up ? -1 : 1);
        });
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// --- ScrambleBoard -----------------------------------------------------------------------------

ScrambleBoard::ScrambleBoard(ScrambleBoardActions actions, QWidget *parent)
    : QWidget(parent), _actions(std::move(actions)) {
    setObjectName(u"scrambleBoard"_s);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    // Builds once from the default values, so that _content exists before the owner's first call
    // to setValues().
    rebuild();
}

void ScrambleBoard::setValues(ScrambleBoardValues values) {
    // Equal values keep the present chips, so an owner that repeats its state neither interrupts a
    // drag nor moves the focus.
    if (_built && values == _values) return;
    _values = std::move(values);
    rebuild();
}

// Runs an owner's action with a focus target already set, because the action may call setValues()
// and so rebuild before it returns. The rebuild counter tells whether that happened. If the owner
// answers later, the target is dropped and rebuild() goes by the chip that has the focus then.
void ScrambleBoard::ask(Area area, int index, const std::function<void()> &action) {
    _focusArea = area;
    _focusIndex = index;
    const int before = _rebuilds;
    if (action) action();
    // An owner that did not take the change leaves the focus where it is.
    if (_rebuilds == before) {
        _focusArea = Area::none;
        _focusIndex = -1;
    }
}

void ScrambleBoard::rebuild() {
    _built = true;
    ++_rebuilds;
    // Remember which chip held the keyboard focus, so it stays in its area after the rebuild.
    if (_focusArea == Area::none) {
        if (auto *focused = qobject_cast<ScrambleChip *>(QApplication::focusWidget());
            focused && isAncestorOf(focused)) {
            const QList<ScrambleChip *> same = chipsOf(focused->kind());
            _focusArea = focused->kind() == ScrambleChip::Kind::bank     ? Area::bank
                         : focused->kind() == ScrambleChip::Kind::answer ? Area::answer
                                                                         : Area::feedback;
            _focusIndex = int(same.indexOf(focused));
        }
    }
    if (_content) {
        _content->hide();
        // Deletion waits for the event loop because a rebuild can start inside a chip's own
        // handler: a click runs ask(), the owner's action, setValues() and then this, and the chip
        // must outlive that call. Hiding it takes the old content off the screen meanwhile.
        _content->deleteLater();
    }
    // These point into the old content, and the shows...() methods report whether they are null.
    // The builders below set again the ones that apply to the new values.
    _allWordsUsed = nullptr;
    _emptyHints = nullptr;
    _dragHint = nullptr;
    _correctSentence = nullptr;
    _feedback = nullptr;
    _rowOrigins.clear();
    _content = new QWidget(this);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    _column->addWidget(_content);
    buildBank();
    if (_values.showFeedback)
        buildFeedback();
    else
        buildAnswer();
    restoreFocus();
}

// Adds the word bank and also the heading of the answer, which is needed whether the answer rows
// or the feedback follow.
void ScrambleBoard::buildBank() {
    const bool dark = _values.isDark;
    auto *column = static_cast<QVBoxLayout *>(_content->layout());
    auto *title =
        makeLabelScrambleBoard(Transloco::tr("exercises.word_bank"), 13, 700, mutedText(dark));
    title->setObjectName(u"scrambleWordBankLabel"_s);
    column->addWidget(title);
    auto *inside = new QWidget;
    inside->setObjectName(u"scrambleBank"_s);
    if (_values.bankWords.isEmpty()) {
        auto *box = new QVBoxLayout(inside);
        _allWordsUsed = makeLabelScrambleBoard(Transloco::tr("exercises.all_words_used"), 14, 500,
                                               mutedText(dark));
        _allWordsUsed->setObjectName(u"scrambleAllWordsUsed"_s);
        _allWordsUsed->setAlignment(Qt::AlignCenter);
        box->addWidget(_allWordsUsed, 1, Qt::AlignCenter);
    } else {
        auto *wrap = new WrapLayout(inside, 8, true);
        for (qsizetype i = 0; i < _values.bankWords.size(); ++i) {
            const ScrambledToken word = _values.bankWords[i];
            auto *chip =
                new ScrambleChip(ScrambleChip::Kind::bank, word, int(i), neutralOutline(dark),
                                 dark ? withOpacity(QColor(Qt::white), 0.06) : QColor(Qt::white),
                                 _values.accentColor, dark);
            chip->setObjectName(u"scrambleBankChip"_s);
            connect(chip, &QAbstractButton::clicked, this, [this, word] {
                guardSlot(u"ScrambleBoard", [&] {
                    // The index is where the focus should land. Once the owner has taken word 1
                    // out of the bank, index 1 belongs to the word that came after it, so repeated
                    // key presses work through the bank.
                    ask(Area::bank, int(_values.bankWords.indexOf(word)), [&] {
                        if (_actions.onAddWord) _actions.onAddWord(word);
                    });
                });
            });
            wrap->addWidget(chip);
        }
    }
    auto *dashed = new DashedContainer(inside, neutralOutline(dark));
    dashed->setMinimumHeight(kBankMinHeight);
    column->addWidget(dashed);
    auto *answerTitle =
        makeLabelScrambleBoard(Transloco::tr("exercises.your_answer"), 13, 700, mutedText(dark));
    answerTitle->setObjectName(u"scrambleYourAnswerLabel"_s);
    column->addWidget(answerTitle);
}

void ScrambleBoard::buildAnswer() {
    const bool dark = _values.isDark;
    const QColor accent = _values.accentColor;
    auto *column = static_cast<QVBoxLayout *>(_content->layout());
    auto *inside = new QWidget;
    inside->setObjectName(u"scrambleAnswer"_s);
    auto *rows = new QVBoxLayout(inside);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    if (_values.answerWords.isEmpty()) {
        _emptyHints = new QWidget;
        _emptyHints->setObjectName(u"scrambleEmptyHints"_s);
        auto *hints = new QVBoxLayout(_emptyHints);
        auto *icon = new QLabel;
        icon->setPixmap(
            Icons::make(Icon::addCircleOutline, withOpacity(accent, 0.8), 28).pixmap(28, 28));
        hints->addWidget(icon, 0, Qt::AlignHCenter);
        for (const char *key : {"exercises.tap_to_add", "exercises.drag_to_reorder"}) {
            auto *hint = makeLabelScrambleBoard(Transloco::tr(key), 13, 500, mutedText(dark));
            hint->setAlignment(Qt::AlignCenter);
            hints->addWidget(hint);
        }
        rows->addWidget(_emptyHints, 1, Qt::AlignCenter);
    } else {
        // A single row has nothing to change places with, so the hint needs at least two.
        if (_values.answerWords.size() > 1) {
            _dragHint = makeLabelScrambleBoard(Transloco::tr("exercises.drag_to_reorder"), 12, 500,
                                               mutedText(dark));
            _dragHint->setObjectName(u"scrambleDragHint"_s);
            rows->addWidget(_dragHint);
        }
        for (qsizetype i = 0; i < _values.answerWords.size(); ++i) {
            const ScrambledToken word = _values.answerWords[i];
            auto *chip = new ScrambleChip(ScrambleChip::Kind::answer, word, int(i), accent,
                                          withOpacity(accent, dark ? 0.14 : 0.08), accent, dark);
            // The key doubles as the object name, which is where rowKeys() reads it back in row
            // order.
            chip->setObjectName(ScrambleRules::rowKey(word, int(i)));
            connect(chip, &QAbstractButton::clicked, this, [this, word, i] {
                guardSlot(u"ScrambleBoard", [&] {
                    // The captured index stays right for the chip's whole life, because changed
                    // values produce new chips and do not renumber old ones.
                    ask(Area::answer, int(i), [&] {
                        if (_actions.onRemoveWord) _actions.onRemoveWord(word);
                    });
                });
            });
            chip->onDragMoved = [this](ScrambleChip &dragged, int dy) { dragMoved(dragged, dy); };
            chip->onDropped = [this](ScrambleChip &dragged) { dropped(dragged); };
            chip->onKeyboardMove = [this](ScrambleChip &moved, int step) {
                keyboardMove(moved, step);
            };
            rows->addWidget(chip);
        }
    }
    auto *dashed = new DashedContainer(inside, accent);
    dashed->setObjectName(u"scrambleAnswerArea"_s);
    dashed->setMinimumHeight(kAnswerMinHeight);
    column->addWidget(dashed);
}

void ScrambleBoard::buildFeedback() {
    const bool dark = _values.isDark;
    // Whatever does not compare equal to true is shown as wrong, with the red colour and the
    // correct sentence.
    const bool right = _values.isCorrect == true;
    const QColor status = right ? kRight : kWrong;
    auto *column = static_cast<QVBoxLayout *>(_content->layout());
    _feedback = new QWidget;
    _feedback->setObjectName(u"scrambleFeedback"_s);
    _feedback->setProperty("status", right ? u"correct"_s : u"wrong"_s);
    _feedback->setMinimumHeight(kAnswerMinHeight);
    // Lets a plain QWidget paint the background and border of its style sheet.
    _feedback->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names this one object, so the border is not inherited by the chips and labels
    // inside.
    _feedback->setStyleSheet(
        u"#scrambleFeedback { background: %1; border: 2px solid %2; "
        u"border-radius: 12px; }"_s.arg(
            withOpacity(status, dark ? 0.16 : 0.1).name(QColor::HexArgb),
            status.name(QColor::HexArgb)));
    auto *inside = new QVBoxLayout(_feedback);
    inside->setContentsMargins(12, 12, 12, 12);
    auto *chips = new QWidget;
    auto *wrap = new WrapLayout(chips, 8, true);
    for (qsizetype i = 0; i < _values.answerWords.size(); ++i) {
        const ScrambledToken word = _values.answerWords[i];
        auto *chip = new ScrambleChip(ScrambleChip::Kind::feedback, word, int(i), status,
                                      withOpacity(status, 0.12), status, dark);
        chip->setObjectName(u"scrambleFeedbackChip"_s);
        connect(chip, &QAbstractButton::clicked, this, [this, word] {
            guardSlot(u"ScrambleBoard", [&] {
                // Called without ask(), so a rebuild takes its focus target from the focused chip.
                // If the feedback has then given way to the answer rows, restoreFocus() tries the
                // bank first.
                if (_actions.onRemoveWord) _actions.onRemoveWord(word);
            });
        });
        wrap->addWidget(chip);
    }
    inside->addWidget(chips);
    if (!right) {
        inside->addWidget(
            makeLabelScrambleBoard(Transloco::tr("exercises.correct_order"), 13, 700, status));
        _correctSentence =
            makeLabelScrambleBoard(_values.correctSentence, 15, 600, strongText(dark));
        _correctSentence->setObjectName(u"scrambleCorrectSentence"_s);
        inside->addWidget(_correctSentence);
    }
    column->addWidget(_feedback);
}

void ScrambleBoard::restoreFocus() {
    // The target is taken and cleared in one step, so that it cannot steer a later rebuild.
    const Area area = std::exchange(_focusArea, Area::none);
    const int index = std::exchange(_focusIndex, -1);
    if (area == Area::none) return;
    QList<ScrambleChip *> chips = area == Area::bank     ? bankChips()
                                  : area == Area::answer ? answerChips()
                                                         : feedbackChips();
    // An emptied area hands the focus to the other one.
    if (chips.isEmpty()) chips = area == Area::bank ? answerChips() : bankChips();
    if (chips.isEmpty()) chips = feedbackChips();
    if (chips.isEmpty()) return;
    // The index may now lie past the end. After the last of four chips is removed, index 3 is
    // clamped to 2, the new last chip.
    chips[std::clamp(index, 0, int(chips.size()) - 1)]->setFocus(Qt::OtherFocusReason);
}

void ScrambleBoard::dragMoved(ScrambleChip &chip, int dy) {
    const QList<ScrambleChip *> rows = answerChips();
    // The rows' places are recorded once per drag, before the chip leaves its own. dropped()
    // compares with these and not with where the dragged chip is now.
    if (_rowOrigins.size() != rows.size()) {
        _rowOrigins.clear();
        for (ScrambleChip *row : rows) _rowOrigins.append(row->pos());
    }
    const int from = int(rows.indexOf(&chip));
    if (from < 0) return;
    chip.raise();
    chip.move(_rowOrigins[from].x(), _rowOrigins[from].y() + dy);
}

// Turns the place where a chip was let go into a row index for the owner. Without recorded places
// for the present rows there is nothing to compare with, and the drop is ignored.
void ScrambleBoard::dropped(ScrambleChip &chip) {
    const QList<ScrambleChip *> rows = answerChips();
    const int from = int(rows.indexOf(&chip));
    if (from < 0 || _rowOrigins.size() != rows.size()) {
        _rowOrigins.clear();
        return;
    }
    // The row lands below every other row whose middle it has passed.
    const int middle = chip.y() + chip.height() / 2;
    int landing = 0;
    for (int i = 0; i < rows.size(); ++i)
        if (i != from && _rowOrigins[i].y() + rows[i]->height() / 2 < middle) ++landing;
    _rowOrigins.clear();
    // The owner gets an index counted with the dragged row still in its old place. With rows 40 px
    // high at 0, 46 and 92, row 0 dropped at y = 60 has its middle at 80 and passes only the
    // middle at 66, so landing is 1 and reported is 2. Row 2 dropped at y = 10 has its middle at
    // 30, passes the one at 20, and both values are 1.
    const int reported = landing > from ? landing + 1 : landing;
    if (reported == from || !_actions.onReorder) {
        // The chip was moved by hand, which the layout does not know of. It must be invalidated
        // first, because activate() does nothing on a layout that thinks itself up to date.
        chip.parentWidget()->layout()->invalidate();
        chip.parentWidget()->layout()->activate();
        return;
    }
    // The focus follows the row to landing, its index after the move, while the owner is given the
    // index from before it.
    ask(Area::answer, landing, [&] { _actions.onReorder(from, reported); });
}

void ScrambleBoard::keyboardMove(ScrambleChip &chip, int step) {
    const int from = int(answerChips().indexOf(&chip));
    const int reported = ScrambleRules::keyboardDropIndex(from, step, int(answerChips().size()));
    // A negative index from the rules means that there is no move to make.
    if (reported < 0 || !_actions.onReorder) return;
    // As in dropped(), the owner gets the reported index and the focus gets the landing one.
    ask(Area::answer, ScrambleRules::landingIndex(from, reported),
        [&] { _actions.onReorder(from, reported); });
}

// Searches the current content alone, so chips of an earlier build that still await deletion are
// not found. The sort is needed because raise() in dragMoved() puts the dragged chip last among
// its siblings, and findChildren() follows that order.
QList<ScrambleChip *> ScrambleBoard::chipsOf(ScrambleChip::Kind kind) const {
    QList<ScrambleChip *> found;
    if (!_content) return found;
    for (ScrambleChip *chip : _content->findChildren<ScrambleChip *>())
        if (chip->kind() == kind) found.append(chip);
    std::sort(found.begin(), found.end(),
              [](ScrambleChip *a, ScrambleChip *b) { return a->position() < b->position(); });
    return found;
}

QList<ScrambleChip *> ScrambleBoard::bankChips() const { return chipsOf(ScrambleChip::Kind::bank); }
QList<ScrambleChip *> ScrambleBoard::answerChips() const {
    return chipsOf(ScrambleChip::Kind::answer);
}
QList<ScrambleChip *> ScrambleBoard::feedbackChips() const {
    return chipsOf(ScrambleChip::Kind::feedback);
}

QStringList ScrambleBoard::rowKeys() const {
    QStringList keys;
    for (ScrambleChip *chip : answerChips()) keys.append(chip->objectName());
    return keys;
}

bool ScrambleBoard::showsAllWordsUsed() const { return _allWordsUsed != nullptr; }
bool ScrambleBoard::showsEmptyAnswerHints() const { return _emptyHints != nullptr; }
bool ScrambleBoard::showsDragHint() const { return _dragHint != nullptr; }
bool ScrambleBoard::showsCorrectSentence() const { return _correctSentence != nullptr; }

#include "moc_scramble_board.cpp"
