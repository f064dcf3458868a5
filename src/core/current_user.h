#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// The signed-in user's stable identity, which scopes the local database, preference keys
// and cloud records. Never answers an empty text: every other outcome raises.
class CurrentUser {
public:
    virtual ~CurrentUser() = default;
    virtual QCoro::Task<QString> sub() = 0;
};
