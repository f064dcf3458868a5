#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include "core/lifetime.h"
#include "core/state_cell.h"

class LocalStorageService;

// Whether the desktop sidebar is collapsed; expanded until the stored value is read.
class SidebarCubit final : public QObject {
    Q_OBJECT
public:
    static constexpr QStringView kCollapsedKey = u"sidebar_collapsed";

    explicit SidebarCubit(LocalStorageService &storage, QObject *parent = nullptr);
    ~SidebarCubit() override { close(); }

    [[nodiscard]] bool state() const { return _state.get(); }
    // Publishes first, then stores; the current value changes and stores nothing.
    QCoro::Task<> setCollapsed(bool collapsed);
    QCoro::Task<> toggle() { return setCollapsed(!_state.get()); }
    void close() { _state.close(); }

Q_SIGNALS:
    void stateChanged(bool collapsed);

private:
    QCoro::Task<> restore();
    void emitState(bool next);

    LocalStorageService &_storage;
    StateCell<bool> _state{false};
    Lifetime _lifetime;
};
