#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

#include "core/clock.h"

namespace localcloud {

enum class TokenUse { Id, Access };

// What a token says about its holder. `extra` adds claims but never replaces the ones the
// service sets itself.
struct TokenClaims {
    QString sub;
    QStringList groups;
    QString email;
    QJsonObject extra;
};

struct VerifiedToken {
    QString sub;
    QStringList groups;
    QString email;
    TokenUse use = TokenUse::Id;
    QJsonObject claims;
};

struct TokenPair {
    QString idToken;
    QString accessToken;
};

// Signs and checks the user pool's tokens: HS256 over base64url parts without padding.
class TokenService final {
public:
    static constexpr std::chrono::seconds kDefaultLifetime{3600};
    static constexpr QStringView kGroupsClaim = u"cognito:groups";

    TokenService(QByteArray signingKey, QString issuer, QString clientId,
                 const Clock &clock = SystemClock::instance());

    // A lifetime below zero gives a token that is already expired.
    [[nodiscard]] QString mint(const TokenClaims &claims, TokenUse use,
                               std::chrono::seconds lifetime = kDefaultLifetime) const;
    [[nodiscard]] TokenPair mintPair(const TokenClaims &claims,
                                     std::chrono::seconds lifetime = kDefaultLifetime) const;
    // The claims of a token this service signed, when it is well formed, carries an intact
    // signature, names this issuer and has not expired; nothing otherwise.
    [[nodiscard]] std::optional<VerifiedToken> verify(QStringView token) const;

    [[nodiscard]] const QString &issuer() const { return _issuer; }
    [[nodiscard]] const QString &clientId() const { return _clientId; }
    void setClock(const Clock &clock) { _clock = &clock; }

private:
    [[nodiscard]] QByteArray sign(const QByteArray &signingInput) const;
    [[nodiscard]] qint64 nowSeconds() const;

    QByteArray _signingKey;
    QString _issuer;
    QString _clientId;
    const Clock *_clock;
};

}  // namespace localcloud
