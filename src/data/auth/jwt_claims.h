#pragma once

#include <QJsonObject>
#include <QString>

// Reading the claims of a signed token without checking its signature: the client trusts
// the tokens its own sign-in client obtained; the server side verifies them.
namespace JwtClaims {

// The payload of "header.payload.signature". Throws FormatException when malformed.
[[nodiscard]] QJsonObject decodePayload(const QString &token);

}  // namespace JwtClaims
