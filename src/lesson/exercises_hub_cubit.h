#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include "core/state_cell.h"
#include "domain/exercise.h"
#include "lesson/lesson_flow_state.h"
#include "roadmap/exercise_service.h"

class LessonFlowCubit;

// What the exercises hub shows: whether the games exist yet, which of them the learner finished
// in this lesson, and whether the sentence scramble is optional because the focus drill already
// had sentences put in order.
struct ExercisesHubState {
    ExerciseAvailability availability = ExerciseAvailability::checking;
    QSet<ExerciseType> completed;
    bool scrambleOptional = false;

    [[nodiscard]] bool isDone(ExerciseType type) const { return completed.contains(type); }
    // Only the sentence scramble can be optional, and only until it is done.
    [[nodiscard]] bool isOptional(ExerciseType type) const;
    // The games whose completion counts towards the shortcut.
    [[nodiscard]] QList<ExerciseType> countedTypes() const;
    // Three quarters of the counted games are done.
    [[nodiscard]] bool showsShortcut() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const ExercisesHubState &) const = default;
};

namespace ExercisesHub {

// A grid wider than this lays out four cards a row, else two.
inline constexpr int kFourPerRowAbove = 900;
// A window this wide or narrower shows the shortcut as a button under the cards.
inline constexpr int kCompactWindow = 600;
inline constexpr int kCardGap = 16;
inline constexpr int kCardHeight = 220;

[[nodiscard]] int cardsPerRow(int gridWidth);
[[nodiscard]] int cardWidth(int gridWidth);
// The shortcut sits as a pill beside the title (true) or as a button under the cards.
[[nodiscard]] bool shortcutAsPill(int windowWidth);

// The games finished in this lesson, as its exercises progress lists them.
[[nodiscard]] QSet<ExerciseType> completedTypes(const QVariantMap &exercisesProgress);
// The focus drill of the lesson had sentences done in its scramble mode.
[[nodiscard]] bool scrambleDoneInFocusDrill(const LessonFlowState::Active &lesson);

}  // namespace ExercisesHub

// The exercises hub of one lesson while it is shown: polls for the lesson's games from open()
// to close(), and follows the lesson's progress for the done marks. Hubs of the same lesson may
// overlap while the page rebuilds; the poll stops when the last of them closes.
class ExercisesHubCubit final : public QObject {
    Q_OBJECT
public:
    ExercisesHubCubit(IExerciseService &exercises, LessonFlowCubit &lesson, QString scenarioId,
                      QObject *parent = nullptr);
    ~ExercisesHubCubit() override;

    [[nodiscard]] const ExercisesHubState &state() const { return _state.get(); }
    [[nodiscard]] const QString &scenarioId() const { return _scenarioId; }

    void open();
    // Publishes nothing afterwards.
    void close();
    // The not-ready view's retry: a fresh poll.
    void retry();

Q_SIGNALS:
    void stateChanged(const ExercisesHubState &state);

private:
    template <typename Change>
    void change(Change &&apply) {
        ExercisesHubState next = _state.get();
        apply(next);
        if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
    }
    void followLesson(const LessonFlowState &lesson);

    IExerciseService &_exercises;
    LessonFlowCubit &_lesson;
    QString _scenarioId;
    StateCell<ExercisesHubState> _state;
    bool _open = false;
};
