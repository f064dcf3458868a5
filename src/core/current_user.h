#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// The signed-in user's stable identity, which scopes the local database, preference keys
// and cloud records. Never answers an empty text: every other outcome raises.
class CurrentUser {
public:
    virtual ~CurrentUser() = default;
    virtual QCoro::Task<QString> sub() = 0;
    // The identity, or nothing where sub() would raise. Callers that only ask whether
    // someone is signed in use this: being signed out is the usual case at start-up, and
    // raising there is needless work.
    virtual QCoro::Task<std::optional<QString>> findSub();
};
