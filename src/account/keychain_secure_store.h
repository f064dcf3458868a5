#pragma once

#include <memory>

#include "account/secret_service_probe.h"
#include "core/lifetime.h"
#include "data/auth/secure_store.h"

// The system keychain through QtKeychain, without its plain-text fallback. Before the first
// keychain call the probe tells whether a Secret Service is there at all; without one, or on
// a missing backend (no D-Bus, an error it cannot name), the store is unavailable for the
// process: nothing is kept anywhere and no call raises.
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(
        QString service = QStringLiteral("vamu"),
        std::shared_ptr<SecretServiceProbe> probe = std::make_shared<DBusSecretServiceProbe>());

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    [[nodiscard]] bool isKnownUnavailable() const { return _unavailable; }

private:
    // Asks the probe once; false once the store is known to be unavailable.
    QCoro::Task<bool> usable();
    void noteFailure(int error, const QString &text);

    QString _service;
    std::shared_ptr<SecretServiceProbe> _probe;
    bool _probed = false;
    bool _unavailable = false;
    Lifetime _lifetime;
};
