/*
 * Splits a token at its dots and parses only the middle part as a JSON object; the other two parts
 * just have to be there.
 */
#include "data/auth/jwt_claims.h"

#include "core/exceptions.h"
#include "core/json_read.h"

QJsonObject JwtClaims::decodePayload(const QString &token) {
    const QList<QStringView> parts = QStringView(token).split(u'.');
    if (parts.size() != 3) throw FormatException(QStringLiteral("Malformed token"));
    // Without the abort flag Qt skips invalid characters, so a damaged payload would decode to
    // other bytes.
    const auto decoded = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw FormatException(QStringLiteral("Malformed token payload"));
    return JsonRead::parseObject(*decoded);
}
