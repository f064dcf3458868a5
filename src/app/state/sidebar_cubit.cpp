/*
 * Holds the sidebar's collapsed flag, restoring it from local storage on construction and writing
 * changes back. Listeners are signalled only when the value differs.
 */
#include "app/state/sidebar_cubit.h"

#include <QPointer>

#include "data/storage/local_storage_service.h"

SidebarCubit::SidebarCubit(LocalStorageService &storage, QObject *parent)
    : QObject(parent), _storage(storage) {
    restore();
}

void SidebarCubit::emitState(bool next) {
    if (_state.update(next)) Q_EMIT stateChanged(_state.get());
}

QCoro::Task<> SidebarCubit::restore() {
    QPointer self(this);
    // Taken before the wait; afterwards the guarded pointer tells whether this object still exists
    // to receive the value.
    LocalStorageService *storage = &_storage;
    std::optional<bool> stored;
    try {
        stored = co_await storage->getBool(kCollapsedKey.toString());
    } catch (const std::exception &) {
    }
    if (self && stored) emitState(*stored);
}

QCoro::Task<> SidebarCubit::setCollapsed(bool collapsed) {
    if (collapsed == _state.get()) co_return;
    emitState(collapsed);
    co_await _storage.setBool(kCollapsedKey.toString(), collapsed);
}
