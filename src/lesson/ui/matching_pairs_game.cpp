/*
 * Draws a two-column matching exercise and passes clicks to MatchingPairsRules, which holds the
 * game's state. A click on a card calls pick(); when the rules report a changed state, render()
 * discards the cards of both columns and builds new ones from it. Cards therefore never change
 * after they are made, and what has to survive a render, such as the keyboard focus, is carried
 * over by object name. Sounds and the closing card answer to separate signals of the rules.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "lesson/ui/exercise_games.h"
#include "lesson/ui/lesson_style.h"
#include "lesson/ui/lesson_surfaces.h"
#include "practice/ui/practice_controls.h"
#include "ui/keyboard_access.h"

using namespace Qt::StringLiterals;
namespace C = PracticeColors;
namespace L = LessonStyle;
using Flash = MatchingPairsState::Flash;

namespace {

constexpr int kColumnGap = 24;
constexpr int kCardGap = 12;
constexpr int kCardHeight = 56;
// Pixels a selected card rises. paintEvent() keeps this much free at the top, so the raised card
// stays inside the widget.
constexpr int kLift = 2;
const QColor kSkyAccent{0x38, 0xBD, 0xF8};

// One word card of a column.
class PairCard final : public QAbstractButton {
public:
    // Selection and flash are fixed for the card's life; a change of either reaches the screen
    // through a new card from render().
    PairCard(const WordItem &word, bool selected, Flash flash, bool dark)
        : _selected(selected), _flash(flash), _dark(dark) {
        setText(word.word);
        setAccessibleName(word.word);
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(kCardHeight);
        setProperty("selected", selected);
        // The same 14 as the corners drawn in paintEvent(); change them together, or the focus
        // ring no longer follows the card.
        setProperty(KeyboardAccess::kFocusRingRadius, 14);
        if (selected) setAccessibleDescription(u"selected"_s);
    }
    [[nodiscard]] QSize sizeHint() const override { return {160, kCardHeight}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // In a height of 56 the resting card spans 4 to 54. Selected, it moves up to 2 to 52 and
        // its shadow lies at 5 to 55, so nothing is clipped.
        QRectF box = QRectF(rect()).adjusted(2, kLift + 2, -2, -2);
        QColor frame = L::textMuted(_dark);
        QColor fill = L::glassFill(_dark);
        QColor ink = C::text(_dark);
        QFont font = this->font();
        font.setPixelSize(16);
        font.setWeight(QFont::Medium);
        if (_selected) {
            // Every card is given the flash, but only a selected one shows it: green for right,
            // red for wrong, and the sky accent while there is no verdict.
            const QColor tone = _flash == Flash::right   ? C::kGreen
                                : _flash == Flash::wrong ? C::kRed
                                                         : kSkyAccent;
            box.translate(0, -kLift);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(Qt::black, _dark ? 0.35 : 0.12));
            painter.drawRoundedRect(box.translated(0, 3), 14, 14);
            frame = tone;
            fill = _dark ? QColor(0x1A, 0x22, 0x3A) : Tokens::kWhite;
            // An opaque base goes over the shadow first. The tint drawn later is only 14% opaque,
            // and the shadow would show through it.
            painter.setBrush(fill);
            painter.setPen(Qt::NoPen);
            painter.drawRoundedRect(box, 14, 14);
            fill = withOpacity(tone, 0.14);
            ink = _dark ? QColor(0xA5, 0xB4, 0xFC) : C::kIndigo;
            font.setWeight(QFont::Bold);
        }
        painter.setPen(QPen(frame, _selected ? 2 : 1.2));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 14, 14);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(box.adjusted(10, 0, -10, 0), Qt::AlignCenter | Qt::TextWordWrap, text());
    }

private:
    bool _selected;
    Flash _flash;
    bool _dark;
};

}  // namespace

// The rules object is created before any widget, and the first render() comes last, once both
// columns and all connections exist.
MatchingPairsGameView::MatchingPairsGameView(MatchingPairsExercise exercise,
                                             ExerciseGameContext context, TimerSource &timers,
                                             QWidget *parent)
    : ExerciseGame(std::move(context), parent),
      _rules(std::make_unique<MatchingPairsRules>(std::move(exercise), timers)) {
    setObjectName(u"matchingPairsGame"_s);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(L::kSideSpace, 8, L::kSideSpace, L::kSideSpace);
    column->setSpacing(16);
    auto *title = makePracticeLabel(Transloco::tr("exercises.matching_pairs.title"), 24, 800,
                                    C::text(dark()));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *row = new QHBoxLayout;
    row->setSpacing(kColumnGap);
    // Going through the addresses of the two members lets one loop build both columns. Each gets a
    // scroll area of its own, so they scroll independently.
    for (QWidget **side : {&_sourceColumn, &_targetColumn}) {
        *side = new QWidget;
        auto *cards = new QVBoxLayout(*side);
        cards->setContentsMargins(0, 0, 0, 0);
        cards->setSpacing(kCardGap);
        QScrollArea *scroll = makeLessonScrollArea(*side);
        row->addWidget(scroll, 1);
    }
    column->addLayout(row, 1);
    page->setMaximumWidth(L::kContentMaxWidth);
    setBody(page);

    connect(_rules.get(), &MatchingPairsRules::stateChanged, this,
            [this](const MatchingPairsState &state) {
                guardSlot(u"Exercises", [&] { render(state); });
            });
    connect(_rules.get(), &MatchingPairsRules::answered, this,
            [this](bool right) { sounds().playOutcome(right); });
    connect(_rules.get(), &MatchingPairsRules::finished, this, [this] {
        guardSlot(u"Exercises", [this] {
            sounds().playFinished();
            showFinishedCard({Transloco::tr("exercises.perfect_match"),
                              Transloco::tr("exercises.all_pairs_matched_message"),
                              Transloco::tr("exercises.next_exercise"), Icon::arrowForward, true,
                              false, 500, nullptr});
        });
    });
    // A signal sent before the connections above had no receiver here, so the starting state is
    // drawn by a direct call.
    render(_rules->state());
}

// Closes the rules while the whole view still exists; the members and the base class are torn down
// only after this body.
MatchingPairsGameView::~MatchingPairsGameView() { _rules->close(); }

// Rebuilds both columns from the given state, then puts the focus back. Once isFinished() holds it
// leaves the view as it is.
void MatchingPairsGameView::render(const MatchingPairsState &state) {
    if (isFinished()) return;
    // The name is noted before the cards are cleared, because hiding the focused card takes its
    // focus away and its replacement is a different object. Focus outside this view is not
    // recorded, so a render does not steal it.
    QString focused;
    if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focused = focus->objectName();
    const MatchingPairsExercise &exercise = _rules->exercise();
    const auto fill = [&](QWidget *side, const QList<WordItem> &words, MatchingColumn column,
                          const std::optional<QString> &selectedId,
                          QList<QAbstractButton *> &cards) {
        QLayout *layout = side->layout();
        // Emptying from the front until takeAt() returns null also removes the trailing stretch,
        // which has no widget. The caller owns a taken item, hence the delete.
        while (QLayoutItem *item = layout->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                widget->hide();
                // A render can run inside the clicked signal of one of these very cards, through
                // pick() and stateChanged. Deleting at once would destroy the sender in
                // mid-signal, so the card is hidden now and deleted later.
                widget->deleteLater();
            }
            delete item;
        }
        cards.clear();
        const QString prefix =
            column == MatchingColumn::source ? u"matchSource_"_s : u"matchTarget_"_s;
        for (const WordItem &word : words) {
            // An empty selectedId equals no id, so without a selection every card is built at
            // rest.
            auto *card = new PairCard(word, selectedId == word.id, state.flash, dark());
            card->setObjectName(prefix + word.id);
            // Copied because the handler outlives the word list, which is a temporary of the
            // fill() call.
            const QString id = word.id;
            connect(card, &QAbstractButton::clicked, this, [this, column, id] {
                guardSlot(u"Exercises", [&] { _rules->pick(column, id); });
            });
            cards.append(card);
            layout->addWidget(card);
        }
        // Takes up the spare height so that the remaining cards stay at the top. The cast holds
        // because the constructor gives each side a QVBoxLayout.
        static_cast<QVBoxLayout *>(layout)->addStretch(1);
    };
    fill(_sourceColumn, MatchingPairs::remaining(exercise.sourceWords, state.matchedSourceIds),
         MatchingColumn::source, state.selectedSourceId, _sourceCards);
    fill(_targetColumn, MatchingPairs::remaining(exercise.targetWords, state.matchedTargetIds),
         MatchingColumn::target, state.selectedTargetId, _targetCards);
    if (focused.isEmpty()) return;
    // The keyboard stays in its column when the focused card leaves it.
    const bool source = focused.startsWith(u"matchSource_");
    const QList<QAbstractButton *> &side = source ? _sourceCards : _targetCards;
    QWidget *again = nullptr;
    for (QAbstractButton *card : side)
        if (card->objectName() == focused) again = card;
    // If matchSource_a had the focus and is no longer in the source column, the first source card
    // gets it. An emptied column leaves the focus unset.
    if (!again && !side.isEmpty()) again = side.first();
    if (again) again->setFocus(Qt::OtherFocusReason);
}
