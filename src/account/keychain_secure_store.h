#pragma once

#include "data/auth/secure_store.h"

// The system keychain through QtKeychain, without its plain-text fallback. A missing
// backend (no secret service, no D-Bus) makes the store unavailable for the process; no
// call raises.
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("vamu"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    [[nodiscard]] bool isKnownUnavailable() const { return _unavailable; }

private:
    void noteFailure(int error, const QString &text);

    QString _service;
    bool _unavailable = false;
};
