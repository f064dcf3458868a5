/*
 * Reads and writes the coach-mark flags. Every public call looks up the store and then the owner
 * anew, so the flags follow a change of user between calls. Writes wait until the store has saved
 * them, so a failed save reaches the caller.
 */
#include "data/storage/coach_mark_service.h"

#include "core/current_user.h"
#include "data/storage/key_value_store.h"

namespace {

QString flagKey(const QString &owner, const QString &markId) {
    return u"coach_mark_seen_" + owner + u'_' + markId;
}

}  // namespace

CoachMarkService::CoachMarkService(CurrentUser &currentUser) : _currentUser(currentUser) {}

CoachMarkService::CoachMarkService(CurrentUser &currentUser, KeyValueStore &store)
    : _currentUser(currentUser), _store(&store) {}

QCoro::Task<bool> CoachMarkService::hasSeen(QString markId) {
    KeyValueStore *const flags = co_await store();
    const QString resolved = co_await owner();
    // A flag that was never set or has been removed counts as not seen.
    co_return flags->getBool(flagKey(resolved, markId)).value_or(false);
}

QCoro::Task<void> CoachMarkService::markSeen(QString markId) {
    KeyValueStore *const flags = co_await store();
    const QString resolved = co_await owner();
    co_await flags->waitPersisted(flags->set(flagKey(resolved, markId), true));
}

QCoro::Task<void> CoachMarkService::resetAll(QStringList markIds) {
    KeyValueStore *const flags = co_await store();
    const QString resolved = co_await owner();
    // The owner was resolved once, so all removals concern the same user. A failed save ends the
    // loop and leaves the later flags in place.
    for (const QString &markId : markIds)
        co_await flags->waitPersisted(flags->remove(flagKey(resolved, markId)));
}

QCoro::Task<KeyValueStore *> CoachMarkService::store() {
    if (_store != nullptr) co_return _store;
    co_return co_await KeyValueStore::shared();
}

QCoro::Task<QString> CoachMarkService::owner() {
    try {
        co_return co_await _currentUser.sub();
    } catch (...) {
        co_return QStringLiteral("guest");
    }
}
