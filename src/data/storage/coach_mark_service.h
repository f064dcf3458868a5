#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

class CurrentUser;
class KeyValueStore;

// Which coach-mark tours a user has seen: one flag per user and tour in the device's
// key-value store, under "coach_mark_seen_<owner>_<tour id>". The owner is the signed-in
// user, or "guest" when nobody is; a failing identity lookup is never reported.
class CoachMarkService final {
public:
    // On the process-wide store.
    explicit CoachMarkService(CurrentUser &currentUser);
    // On a given store, which must outlive the service.
    CoachMarkService(CurrentUser &currentUser, KeyValueStore &store);

    [[nodiscard]] QCoro::Task<bool> hasSeen(QString markId);
    [[nodiscard]] QCoro::Task<void> markSeen(QString markId);
    // Forgets the current owner's flags of these tours, one after the other.
    [[nodiscard]] QCoro::Task<void> resetAll(QStringList markIds);

private:
    [[nodiscard]] QCoro::Task<KeyValueStore *> store();
    [[nodiscard]] QCoro::Task<QString> owner();

    CurrentUser &_currentUser;
    KeyValueStore *_store = nullptr;
};
