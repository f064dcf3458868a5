#pragma once

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

#include "lesson/exercises_hub_cubit.h"

class QLabel;
class QVBoxLayout;
class Tween;
class VamuButton;

// What the hub asks of the lesson page.
struct ExercisesHubActions {
    std::function<void(ExerciseType)> start;
    // On through the step's gate (the shortcut).
    std::function<void()> continueStep;
    // On whatever the gate says (the games are not ready).
    std::function<void()> skip;
};

// One game's card in the hub: its emoji on a tinted tile, its name and description, the count
// ("1 / 1", "0 / 1" or optional) and the done mark. The whole card is one button.
class ExerciseCard final : public QAbstractButton {
    Q_OBJECT
public:
    ExerciseCard(ExerciseType type, bool done, bool optional, bool dark, QWidget *parent = nullptr);

    [[nodiscard]] ExerciseType type() const { return _type; }
    [[nodiscard]] bool isDone() const { return _done; }
    [[nodiscard]] QString countText() const;
    [[nodiscard]] static QColor accentOf(ExerciseType type);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ExerciseType _type;
    bool _done;
    bool _optional;
    bool _dark;
    bool _hovered = false;
    Tween *_mark = nullptr;
};

// The exercises step: a wait while the lesson's games are generated, the not-ready view with a
// retry and a way on, and the grid of the four games with their done marks and, once enough of
// them are done, the shortcut to the next step.
class ExercisesHubView final : public QWidget {
    Q_OBJECT
public:
    enum class Face { generating, notReady, grid };

    ExercisesHubView(std::unique_ptr<ExercisesHubCubit> hub, bool dark, ExercisesHubActions actions,
                     QWidget *parent = nullptr);
    ~ExercisesHubView() override;

    [[nodiscard]] ExercisesHubCubit &hub() const { return *_hub; }
    [[nodiscard]] Face face() const { return _face; }
    [[nodiscard]] QList<ExerciseCard *> cards() const { return _cards; }
    [[nodiscard]] int cardsPerRow() const { return _perRow; }
    [[nodiscard]] VamuButton *retryButton() const { return _retry; }
    [[nodiscard]] VamuButton *skipButton() const { return _skip; }
    // The shortcut beside the title (wide windows) or under the cards; none until it is due.
    [[nodiscard]] VamuButton *shortcutPill() const { return _pill; }
    [[nodiscard]] VamuButton *shortcutButton() const { return _shortcut; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render(const ExercisesHubState &state);
    QWidget *makeGenerating();
    QWidget *makeNotReady();
    QWidget *makeGrid(const ExercisesHubState &state);
    void placeCards();
    [[nodiscard]] int windowWidth() const;

    std::unique_ptr<ExercisesHubCubit> _hub;
    bool _dark;
    ExercisesHubActions _actions;
    Face _face = Face::generating;
    bool _pillMode = true;
    int _perRow = 2;
    QVBoxLayout *_column = nullptr;
    QWidget *_content = nullptr;
    QWidget *_grid = nullptr;
    QList<ExerciseCard *> _cards;
    VamuButton *_retry = nullptr;
    VamuButton *_skip = nullptr;
    VamuButton *_pill = nullptr;
    VamuButton *_shortcut = nullptr;
};
