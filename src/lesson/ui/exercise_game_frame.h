#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "lesson/game_sounds.h"
#include "ui/icons.h"

class QLabel;
class VamuButton;

// What every exercise game is given besides its content.
struct ExerciseGameContext {
    bool dark = false;
    // The learner has finished the game.
    std::function<void()> onComplete;
    // The game's own player for its sound effects; none leaves it silent.
    GameSounds::MakePlayer makePlayer;
};

// An exercise game shown in place of the exercises hub: it owns its sounds and reports the end
// through onComplete, from its finished card or, in the games that take every horizontal drag
// over their area, from a fast fling to the right.
class ExerciseGame : public QWidget {
    Q_OBJECT
public:
    // A rightward fling faster than this (logical px/s) ends such a game at once.
    static constexpr qreal kFlingVelocity = 1000;

    explicit ExerciseGame(ExerciseGameContext context, QWidget *parent = nullptr);
    ~ExerciseGame() override;

    // The page gives such a game the horizontal drags over it instead of moving between steps.
    [[nodiscard]] virtual bool takesHorizontalDrags() const { return false; }
    // The end of a horizontal drag over the game at that velocity (right positive).
    virtual void fling(qreal velocity);
    [[nodiscard]] bool isFinished() const { return _finished; }
    [[nodiscard]] GameSounds &sounds() { return _sounds; }
    [[nodiscard]] VamuButton *finishButton() const { return _finishButton; }

protected:
    [[nodiscard]] bool dark() const { return _context.dark; }
    void complete();

    // The finished card that replaces the game: the party emoji, a title, a message, what the
    // game adds under it, and one button that ends the game.
    struct FinishedCard {
        QString title;
        QString message;
        QString button;
        std::optional<Icon> buttonIcon;
        bool greenTitle = true;
        bool fullWidthButton = true;
        int maxWidth = 500;
        QWidget *extra = nullptr;
    };
    void showFinishedCard(const FinishedCard &card);
    // The game's own content goes here; showFinishedCard replaces it.
    void setBody(QWidget *body);

private:
    ExerciseGameContext _context;
    GameSounds _sounds;
    QWidget *_body = nullptr;
    VamuButton *_finishButton = nullptr;
    bool _finished = false;
};

// "Question 2 of 5".
[[nodiscard]] QString questionCountText(int current, int total);
[[nodiscard]] QLabel *makeQuestionCounter(int current, int total, bool dark);
