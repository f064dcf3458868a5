#include "localcloud/token_service.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

#include "core/json_read.h"
#include "core/ordered_json.h"
#include "localcloud/secrets.h"

namespace localcloud {
namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray encodePart(const QByteArray &bytes) { return bytes.toBase64(kBase64Url); }

std::optional<QByteArray> decodePart(QStringView part) {
    const QByteArray latin = part.toLatin1();
    // Base64 in any other shape (padding, the plain alphabet) is not one of ours.
    if (latin.isEmpty() || latin.contains('=') || latin.contains('+') || latin.contains('/'))
        return std::nullopt;
    auto decoded =
        QByteArray::fromBase64Encoding(latin, kBase64Url | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

std::optional<QJsonObject> decodeObject(QStringView part) {
    const auto bytes = decodePart(part);
    if (!bytes) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

}  // namespace

TokenService::TokenService(QByteArray signingKey, QString issuer, QString clientId,
                           const Clock &clock)
    : _signingKey(std::move(signingKey)),
      _issuer(std::move(issuer)),
      _clientId(std::move(clientId)),
      _clock(&clock) {}

qint64 TokenService::nowSeconds() const { return _clock->now().millisecondsSinceEpoch() / 1000; }

QByteArray TokenService::sign(const QByteArray &signingInput) const {
    return QMessageAuthenticationCode::hash(signingInput, _signingKey, QCryptographicHash::Sha256);
}

QString TokenService::mint(const TokenClaims &claims, TokenUse use,
                           std::chrono::seconds lifetime) const {
    const qint64 issuedAt = nowSeconds();
    const bool isId = use == TokenUse::Id;

    OrderedJson payload = OrderedJson::object({{QStringLiteral("sub"), claims.sub}});
    OrderedJson::Array groups;
    for (const QString &group : claims.groups) groups.emplace_back(group);
    payload.insert(kGroupsClaim.toString(), std::move(groups));
    payload.insert(QStringLiteral("iss"), _issuer);
    payload.insert(isId ? QStringLiteral("aud") : QStringLiteral("client_id"), _clientId);
    payload.insert(QStringLiteral("token_use"), isId ? u"id" : u"access");
    payload.insert(QStringLiteral("auth_time"), issuedAt);
    payload.insert(QStringLiteral("iat"), issuedAt);
    payload.insert(QStringLiteral("exp"), issuedAt + static_cast<qint64>(lifetime.count()));
    if (isId && !claims.email.isEmpty()) payload.insert(QStringLiteral("email"), claims.email);
    for (auto it = claims.extra.constBegin(); it != claims.extra.constEnd(); ++it)
        if (payload[it.key()].isNull())
            payload.insert(it.key(), OrderedJson::fromQJson(it.value()));

    const QByteArray header =
        OrderedJson::object({{QStringLiteral("alg"), u"HS256"}, {QStringLiteral("typ"), u"JWT"}})
            .toJsonText();
    const QByteArray signingInput = encodePart(header) + '.' + encodePart(payload.toJsonText());
    return QString::fromLatin1(signingInput + '.' + encodePart(sign(signingInput)));
}

TokenPair TokenService::mintPair(const TokenClaims &claims, std::chrono::seconds lifetime) const {
    return {mint(claims, TokenUse::Id, lifetime), mint(claims, TokenUse::Access, lifetime)};
}

std::optional<VerifiedToken> TokenService::verify(QStringView token) const {
    const QList<QStringView> parts = token.split(u'.');
    if (parts.size() != 3) return std::nullopt;

    // The signature is checked before anything the token says is believed.
    const auto signature = decodePart(parts[2]);
    const QByteArray signingInput = parts[0].toLatin1() + '.' + parts[1].toLatin1();
    if (!signature || !constantTimeEquals(*signature, sign(signingInput))) return std::nullopt;

    const auto header = decodeObject(parts[0]);
    const auto payload = decodeObject(parts[1]);
    if (!header || !payload) return std::nullopt;
    if (header->value(u"alg").toString() != u"HS256") return std::nullopt;

    const QJsonObject &claims = *payload;
    if (claims.value(u"iss").toString() != _issuer) return std::nullopt;
    const QJsonValue expiry = claims.value(u"exp");
    if (!isJsonInteger(expiry) || nowSeconds() >= expiry.toInteger()) return std::nullopt;

    VerifiedToken verified;
    const QString use = claims.value(u"token_use").toString();
    if (use == u"id")
        verified.use = TokenUse::Id;
    else if (use == u"access")
        verified.use = TokenUse::Access;
    else
        return std::nullopt;
    verified.sub = claims.value(u"sub").toString();
    if (verified.sub.isEmpty()) return std::nullopt;
    for (const QJsonValue &group : claims.value(kGroupsClaim).toArray())
        if (group.isString()) verified.groups.append(group.toString());
    verified.email = claims.value(u"email").toString();
    verified.claims = claims;
    return verified;
}

}  // namespace localcloud
