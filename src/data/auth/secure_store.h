#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// The system's credential store for secrets (refresh and guest tokens). Where none is
// available nothing is kept: reads answer nothing and writes answer false, so secrets are
// never written anywhere in the clear.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    // Nothing when absent or when no store is available.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // False when no store is available and the value was not kept.
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    // Removing an absent key, or with no store available, does nothing.
    virtual QCoro::Task<void> remove(QString key) = 0;
};
