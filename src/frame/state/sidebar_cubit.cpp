/*
 * Keeps the sidebar's collapsed flag in step with storage: read once at construction, written at
 * each real change. A missing or unreadable value leaves the flag as it is.
 */
#include "frame/state/sidebar_cubit.h"

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/storage/local_storage_service.h"

SidebarCubit::SidebarCubit(LocalStorageService &storage, QObject *parent)
    : QObject(parent), _storage(storage) {
    restore();
}

void SidebarCubit::emitState(bool next) {
    if (_state.update(next)) Q_EMIT stateChanged(_state.get());
}

QCoro::Task<> SidebarCubit::restore() {
    const Lifetime::Watch alive = _lifetime.watch();
    LocalStorageService *storage = &_storage;
    std::optional<bool> stored;
    try {
        const QString key = kCollapsedKey.toString();
        stored = co_await storage->getBool(key);
    } catch (const std::exception &error) {
        diag::print(u"SidebarCubit",
                    u"The stored sidebar state could not be read: " + describeException(error));
    }
    alive.check();
    if (stored) emitState(*stored);
}

QCoro::Task<> SidebarCubit::setCollapsed(bool collapsed) {
    if (collapsed == _state.get()) co_return;
    emitState(collapsed);
    const QString key = kCollapsedKey.toString();
    // The new value is already published, so it stays even if this write fails. Nothing of this
    // object is used after the wait, so no watch is taken.
    co_await _storage.setBool(key, collapsed);
}

#include "moc_sidebar_cubit.cpp"
