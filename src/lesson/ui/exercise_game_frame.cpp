/*
 * Gives exercise games a common shell: one replaceable body, a closing card and a single way to
 * report completion. A game puts its widgets up through setBody() and ends with
 * showFinishedCard(), which swaps in a card whose button calls complete(). That in turn runs the
 * callback from the context, if there is one.
 */
#include "lesson/ui/exercise_game_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "lesson/ui/lesson_style.h"
#include "lesson/ui/lesson_surfaces.h"
#include "practice/ui/practice_controls.h"
#include "roadmap/ui/roadmap_painted.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;
namespace C = PracticeColors;
namespace L = LessonStyle;

// The player is made from _context because the parameter has already been moved from, so _context
// has to be declared before _sounds. Without a factory _sounds is null.
ExerciseGame::ExerciseGame(ExerciseGameContext context, QWidget *parent)
    : QWidget(parent),
      _context(std::move(context)),
      _sounds(_context.makePlayer ? _context.makePlayer() : nullptr) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

ExerciseGame::~ExerciseGame() = default;

void ExerciseGame::fling(qreal velocity) {
    if (takesHorizontalDrags() && velocity > kFlingVelocity) complete();
}

void ExerciseGame::complete() {
    if (_context.onComplete) _context.onComplete();
}

// The new body must be a different widget from the current one, which is scheduled for deletion
// here. Deletion is deferred because the swap may be started by a click inside the old body.
void ExerciseGame::setBody(QWidget *body) {
    if (_body) {
        layout()->removeWidget(_body);
        _body->hide();
        _body->deleteLater();
    }
    _body = body;
    layout()->addWidget(body);
    // Makes the body visible at once when the game itself is, so a caller can set the focus in it
    // right away.
    body->show();
}

void ExerciseGame::showFinishedCard(const FinishedCard &card) {
    _finished = true;
    const bool isDark = dark();
    auto *holder = new QWidget;
    holder->setObjectName(u"exerciseFinished"_s);
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(L::kSideSpace, 24, L::kSideSpace, 24);
    RoundedFrame *frame = makeLessonCard(isDark);
    frame->setMaximumWidth(card.maxWidth);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(14);
    auto *party = makePracticeLabel(u"\U0001F389"_s, 64, 400, C::text(isDark));
    party->setAlignment(Qt::AlignCenter);
    column->addWidget(party);
    auto *title =
        makePracticeLabel(card.title, 24, 800, card.greenTitle ? C::kGreen : L::textStrong(isDark));
    title->setObjectName(u"exerciseFinishedTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *message = makePracticeLabel(card.message, 16, 500, L::textBody(isDark));
    message->setObjectName(u"exerciseFinishedMessage"_s);
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    // The layout hands the extra widget to the card's frame, which then deletes it; null adds
    // nothing.
    if (card.extra) column->addWidget(card.extra);
    _finishButton = VamuButton::make(u"exerciseFinishButton"_s, card.button,
                                     VamuButton::Variant::Filled, card.buttonIcon, C::kGreen);
    _finishButton->setFullWidth(card.fullWidthButton);
    connect(_finishButton, &QAbstractButton::clicked, this,
            [this] { guardSlot(u"Exercises", [this] { complete(); }); });
    // An empty alignment lets the button fill the column, while centring would hold it at its own
    // width.
    column->addWidget(_finishButton, 0, card.fullWidthButton ? Qt::Alignment() : Qt::AlignHCenter);
    outer->addStretch(1);
    // The card takes its full width where there is room, rather than shrinking to its words.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(frame, 100);
    row->addStretch(1);
    outer->addLayout(row);
    // Twice the stretch below as above sets the card higher than the middle: 300 spare pixels
    // split into 100 above and 200 below.
    outer->addStretch(2);
    setBody(holder);
    // Comes after setBody(), once the button is part of this widget's tree.
    _finishButton->setFocus(Qt::OtherFocusReason);
}

// Both numbers are shown as passed, with no offset added to `current`.
QString questionCountText(int current, int total) {
    return Transloco::tr("exercises.question_count", {{u"current"_s, QString::number(current)},
                                                      {u"total"_s, QString::number(total)}});
}

// The text is fixed when the label is made, so a later question needs a new label or a fresh
// questionCountText().
QLabel *makeQuestionCounter(int current, int total, bool dark) {
    auto *label = makePracticeLabel(questionCountText(current, total), 14, 600, L::textBody(dark));
    label->setObjectName(u"exerciseQuestionCounter"_s);
    return label;
}

#include "moc_exercise_game_frame.cpp"
