#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>

// Whether a Secret Service (the desktop's keyring) answers on the session bus. Asked before
// the keychain is touched: without one, the keychain's own calls wait for the bus's 25 s
// time-out while the sign-in shows its spinner.
class SecretServiceProbe {
public:
    virtual ~SecretServiceProbe() = default;
    virtual QCoro::Task<bool> isPresent() = 0;
};

// Asks the bus whether anyone owns "org.freedesktop.secrets", giving up after kTimeout. A
// keyring that is only activatable counts as absent: starting one is what hangs.
class DBusSecretServiceProbe final : public SecretServiceProbe {
public:
    static constexpr std::chrono::milliseconds kTimeout{300};

    // An empty address: the session bus.
    explicit DBusSecretServiceProbe(QString busAddress = {});

    QCoro::Task<bool> isPresent() override;

private:
    QString _busAddress;
};
