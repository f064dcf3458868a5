#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

#include "core/lifetime.h"
#include "core/state_cell.h"
#include "domain/admin_cost_overview.h"

class ICostRepository;

enum class AdminCostStatus { initial, loading, success, failure };

struct AdminCostState {
    AdminCostStatus status = AdminCostStatus::initial;
    std::optional<AdminCostOverview> overview;
    std::optional<QString> errorMessage;

    // The overview and message are kept where none is given, so neither is ever cleared.
    [[nodiscard]] AdminCostState copyWith(AdminCostStatus nextStatus,
                                          std::optional<AdminCostOverview> nextOverview = {},
                                          std::optional<QString> nextMessage = {}) const;
    [[nodiscard]] QString toString() const;
    bool operator==(const AdminCostState &) const = default;
};

// The cost overview of the admin tab, fetched afresh at every load; a failed load keeps the
// overview it had.
class AdminCostCubit final : public QObject {
    Q_OBJECT
public:
    explicit AdminCostCubit(ICostRepository &repository, QObject *parent = nullptr);
    ~AdminCostCubit() override;

    [[nodiscard]] const AdminCostState &state() const { return _state.get(); }
    // Never raises; ends once the result is published.
    QCoro::Task<> loadData();
    void close();

Q_SIGNALS:
    void stateChanged(const AdminCostState &state);

private:
    void emitState(AdminCostState next);

    ICostRepository &_repository;
    StateCell<AdminCostState> _state;
    Lifetime _lifetime;
};

// "initial", "loading", "success" or "failure".
[[nodiscard]] QString loadStatusName(AdminCostStatus status);
