#pragma once

#include "core/current_user.h"
#include "core/exceptions.h"

// A current user with a fixed identity, or none (sub() then fails like a signed-out session).
class FixedCurrentUser final : public CurrentUser {
public:
    explicit FixedCurrentUser(QString sub = QStringLiteral("user-1")) : _sub(std::move(sub)) {}
    QCoro::Task<QString> sub() override {
        ++_calls;
        if (_sub.isEmpty()) throw StateError(QStringLiteral("No user pool tokens"));
        // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
        co_return QString(_sub);
    }
    void setSub(QString sub) { _sub = std::move(sub); }
    [[nodiscard]] int calls() const { return _calls; }

private:
    QString _sub;
    int _calls = 0;
};
