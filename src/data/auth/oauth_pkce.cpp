/*
 * Turns bytes from the system's random generator, and SHA-256 digests, into base64url text that
 * can stand in a URL query unescaped.
 */
#include "data/auth/oauth_pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

QString base64Url(const QByteArray &bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString randomText(int bytes) {
    QByteArray buffer(bytes, Qt::Uninitialized);
    // fillRange counts 32-bit words, so bytes must be a multiple of 4 (32 gives 8 words); a
    // remainder would stay uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(buffer.data()), bytes / 4);
    return base64Url(buffer);
}

}  // namespace

QString OAuthPkce::makeVerifier() { return randomText(32); }

QString OAuthPkce::challengeFor(const QString &verifier) {
    return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

QString OAuthPkce::makeState() { return randomText(16); }
