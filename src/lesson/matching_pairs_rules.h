#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "core/state_cell.h"
#include "core/timer_source.h"
#include "domain/exercise.h"

// Where the learner stands in a matching-pairs game: the card chosen in each column, the cards
// already matched (gone from their columns), the flash of a checked pair and the end.
struct MatchingPairsState {
    enum class Flash { none, right, wrong };

    std::optional<QString> selectedSourceId;
    std::optional<QString> selectedTargetId;
    QSet<QString> matchedSourceIds;
    QSet<QString> matchedTargetIds;
    Flash flash = Flash::none;
    bool complete = false;

    [[nodiscard]] QString toString() const;
    bool operator==(const MatchingPairsState &) const = default;
};

enum class MatchingColumn { source, target };

// The rules of the game as plain functions of the state, so they read as a table.
namespace MatchingPairs {

// How long a checked pair shows its verdict, and the pause between the last pair leaving the
// columns and the finished card.
inline constexpr std::chrono::milliseconds kRightFlash{600};
inline constexpr std::chrono::milliseconds kWrongFlash{1000};
inline constexpr std::chrono::milliseconds kFinishPause{300};

// The state after the learner picks the card `id` of `column`; none when the pick is ignored
// (the card is matched already, a verdict is showing, or the game is over). A pick replaces
// the column's earlier pick.
[[nodiscard]] std::optional<MatchingPairsState> select(const MatchingPairsState &state,
                                                       MatchingColumn column, const QString &id);
// Right or wrong once both columns have a pick; none before.
[[nodiscard]] std::optional<bool> verdict(const MatchingPairsExercise &exercise,
                                          const MatchingPairsState &state);
// The right pair leaves both columns; nothing is picked any more.
[[nodiscard]] MatchingPairsState settleRight(MatchingPairsState state);
// The wrong pair is let go and stays in its columns.
[[nodiscard]] MatchingPairsState settleWrong(MatchingPairsState state);
// Every card of the left column has found its partner; unpaired right cards may remain.
[[nodiscard]] bool allMatched(const MatchingPairsExercise &exercise,
                              const MatchingPairsState &state);
// The cards of a column still to be matched, in the exercise's order.
[[nodiscard]] QList<WordItem> remaining(const QList<WordItem> &words, const QSet<QString> &matched);

}  // namespace MatchingPairs

// One matching-pairs game while it is shown: the picks, the verdict's flash for its time, and
// the finished card a moment after the last pair has left. `answered` and `finished` tell the
// game when to play its sounds.
class MatchingPairsRules final : public QObject {
    Q_OBJECT
public:
    explicit MatchingPairsRules(MatchingPairsExercise exercise,
                                TimerSource &timers = QtTimerSource::instance(),
                                QObject *parent = nullptr);

    [[nodiscard]] const MatchingPairsState &state() const { return _state.get(); }
    [[nodiscard]] const MatchingPairsExercise &exercise() const { return _exercise; }

    void pick(MatchingColumn column, const QString &id);
    // Cancels what is waiting; publishes nothing afterwards.
    void close();

Q_SIGNALS:
    void stateChanged(const MatchingPairsState &state);
    void answered(bool right);
    void finished();

private:
    void emitState(MatchingPairsState next) {
        if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
    }
    void afterRightFlash();

    MatchingPairsExercise _exercise;
    TimerSource &_timers;
    StateCell<MatchingPairsState> _state;
    std::unique_ptr<ScheduledCall> _pending;
};
