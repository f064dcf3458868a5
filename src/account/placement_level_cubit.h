#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "core/lifetime.h"
#include "core/state_cell.h"

class PlacementLevelService;

struct PlacementLevelState {
    enum class Phase { idle, applying, applied, failed };
    Phase phase = Phase::idle;
    // With `failed`: what the failing write said, as shown to the learner.
    QString failure;

    bool operator==(const PlacementLevelState &) const = default;
    [[nodiscard]] QString toString() const;
};

// The learner's own way out of a pending placement on one page: a level picked by hand is
// made the learner's level and the placement settled.
class PlacementLevelCubit final : public QObject {
    Q_OBJECT
public:
    explicit PlacementLevelCubit(PlacementLevelService &placement, QObject *parent = nullptr);

    [[nodiscard]] const PlacementLevelState &state() const { return _state.get(); }

    // `applied` once every write is done, `failed` with the first failing write's text; the
    // writes before it stay done. Ignored while a level is being applied.
    QCoro::Task<> applyManualLevel(QString band);

    void close() { _state.close(); }

Q_SIGNALS:
    void stateChanged(const PlacementLevelState &state);

private:
    void emitState(PlacementLevelState next) {
        if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
    }

    PlacementLevelService &_placement;
    StateCell<PlacementLevelState> _state;
    Lifetime _lifetime;
};
