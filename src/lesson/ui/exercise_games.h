#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/random_source.h"
#include "core/timer_source.h"
#include "lesson/exercise_game_rules.h"
#include "lesson/matching_pairs_rules.h"
#include "lesson/swipe_physics.h"
#include "lesson/ui/exercise_game_frame.h"
#include "roadmap/exercise_service.h"

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class ScrambleBoard;
class VamuButton;

// The game of that content, ready to show in place of the exercises hub.
[[nodiscard]] ExerciseGame *makeExerciseGame(const ExerciseContent &content,
                                             ExerciseGameContext context);

// Rebuilding sentences from their shuffled words (or chunks of long ones): tap words into the
// answer, reorder it, check; a wrong answer may be retried. Takes the horizontal drags over it:
// fast to the left after a check moves on, fast to the right ends the game.
class SentenceScrambleGameView final : public ExerciseGame {
    Q_OBJECT
public:
    SentenceScrambleGameView(SentenceScrambleExercises exercises, ExerciseGameContext context,
                             QWidget *parent = nullptr);

    [[nodiscard]] bool takesHorizontalDrags() const override { return true; }
    void fling(qreal velocity) override;

    [[nodiscard]] const SentenceScrambleGame &game() const { return _game; }
    [[nodiscard]] ScrambleBoard *board() const { return _board; }
    // The one button of the action area; none while the answer is empty.
    [[nodiscard]] VamuButton *actionButton() const { return _action; }
    [[nodiscard]] bool isUnusable() const { return _unusable; }

private:
    void build();
    void render();
    void tap(const ScrambledToken &token, bool fromBank);
    void act();
    void nextSentence();

    SentenceScrambleGame _game;
    SystemRandomSource _random;
    bool _unusable = false;
    QScrollArea *_scroll = nullptr;
    QLabel *_counter = nullptr;
    QHBoxLayout *_dots = nullptr;
    QLabel *_prompt = nullptr;
    ScrambleBoard *_board = nullptr;
    QWidget *_actionArea = nullptr;
    VamuButton *_action = nullptr;
};

// A sentence with a gap and its options: pick one, check it, see the verdict (with the right
// answer when wrong), go on. No retry.
class FillInBlankGameView final : public ExerciseGame {
    Q_OBJECT
public:
    FillInBlankGameView(FillInBlankExercises exercises, ExerciseGameContext context,
                        QWidget *parent = nullptr);

    [[nodiscard]] const FillInBlankGame &game() const { return _game; }
    [[nodiscard]] QList<QAbstractButton *> options() const { return _options; }
    [[nodiscard]] VamuButton *actionButton() const { return _action; }
    [[nodiscard]] QLabel *sentenceLabel() const { return _sentence; }
    [[nodiscard]] QWidget *feedback() const { return _feedback; }

private:
    void build();
    void renderQuestion();
    void act();

    FillInBlankGame _game;
    QLabel *_counter = nullptr;
    QHBoxLayout *_dots = nullptr;
    QWidget *_page = nullptr;
    QLabel *_sentence = nullptr;
    QList<QAbstractButton *> _options;
    VamuButton *_action = nullptr;
    QWidget *_feedback = nullptr;
};

// Two columns of word cards: pick one on each side; a right pair flashes green and leaves, a
// wrong one flashes red and is let go. Takes the horizontal drags over it: fast to the right
// ends the game.
class MatchingPairsGameView final : public ExerciseGame {
    Q_OBJECT
public:
    MatchingPairsGameView(MatchingPairsExercise exercise, ExerciseGameContext context,
                          TimerSource &timers = QtTimerSource::instance(),
                          QWidget *parent = nullptr);
    ~MatchingPairsGameView() override;

    [[nodiscard]] bool takesHorizontalDrags() const override { return true; }
    [[nodiscard]] MatchingPairsRules &rules() const { return *_rules; }
    // The cards still in their columns, in order.
    [[nodiscard]] QList<QAbstractButton *> sourceCards() const { return _sourceCards; }
    [[nodiscard]] QList<QAbstractButton *> targetCards() const { return _targetCards; }

private:
    void render(const MatchingPairsState &state);

    std::unique_ptr<MatchingPairsRules> _rules;
    QWidget *_sourceColumn = nullptr;
    QWidget *_targetColumn = nullptr;
    QList<QAbstractButton *> _sourceCards;
    QList<QAbstractButton *> _targetCards;
};

class SwipeCardStack;

// A stack of word-and-translation cards judged one by one: thrown right when the translation is
// right, left when it is not (by dragging, or with the arrow keys). A summary counts the right
// judgements.
class SwipeGameView final : public ExerciseGame {
    Q_OBJECT
public:
    SwipeGameView(SwipeExercise exercise, ExerciseGameContext context, RandomSource &random,
                  QWidget *parent = nullptr);
    ~SwipeGameView() override;

    [[nodiscard]] const SwipeDeck &deck() const { return _deck; }
    [[nodiscard]] SwipeCardStack *stack() const { return _stack; }
    // Throws the top card as if released at `dragOffset` with that velocity.
    void release(QPointF dragOffset, QPointF velocity);
    // The keyboard's throw: right claims the translation is right.
    void throwCard(int direction);

private:
    void cardGone();
    void renderCounter();

    SwipeDeck _deck;
    QLabel *_counter = nullptr;
    SwipeCardStack *_stack = nullptr;
};
