#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace localcloud {

// The token-signing key and the API key of one data folder. Nothing is built in: both are
// generated on the first start and read back, unchanged, on every later one.
class Secrets final {
public:
    static constexpr QStringView kSigningKeyFile = u"signing-key";
    static constexpr QStringView kApiKeyFile = u"api-key";
    static constexpr qsizetype kSigningKeyBytes = 32;

    // Throws Exception when the folder cannot be read or written.
    [[nodiscard]] static Secrets loadOrCreate(const QString &dataDir);

    [[nodiscard]] const QByteArray &signingKey() const { return _signingKey; }
    [[nodiscard]] const QString &apiKey() const { return _apiKey; }

private:
    Secrets(QByteArray signingKey, QString apiKey)
        : _signingKey(std::move(signingKey)), _apiKey(std::move(apiKey)) {}

    QByteArray _signingKey;
    QString _apiKey;
};

// Lower-case hex of `bytes` bytes from the system's secure generator.
[[nodiscard]] QString randomHex(qsizetype bytes);

// Compares without an early exit, so the time taken tells nothing about where they differ.
[[nodiscard]] bool constantTimeEquals(QByteArrayView a, QByteArrayView b);

}  // namespace localcloud
