/*
 * Makes and checks links that carry their own proof. Signing and checking meet in one private hash
 * helper: signedUrl puts the key, the expiry and the hash into the query, parseQuery takes the
 * three texts back out, and verify computes the hash again and compares. No issued link is
 * recorded, so a link holds until its expiry passes or the secret changes.
 */
#include "localcloud/media/media_signer.h"

#include <QMessageAuthenticationCode>

#include "localcloud/secrets.h"

namespace localcloud {

QByteArray MediaSigner::signature(const QString &key, qint64 expiresAtSeconds) const {
    return QMessageAuthenticationCode::hash(
               key.toUtf8() + '\n' + QByteArray::number(expiresAtSeconds), _secret,
               QCryptographicHash::Sha256)
        .toHex();
}

QUrl MediaSigner::signedUrl(const QUrl &base, const QString &key, qint64 expiresAtSeconds) const {
    QUrl url = base;
    url.setPath(QStringLiteral("/media"));
    // The key is percent-encoded before it joins the query, so "a/b&c" travels as "a%2Fb%26c" and
    // cannot split the pair.
    url.setQuery(u"key=" + QString::fromLatin1(QUrl::toPercentEncoding(key)) + u"&expires=" +
                     QString::number(expiresAtSeconds) + u"&signature=" +
                     QString::fromLatin1(signature(key, expiresAtSeconds)),
                 QUrl::StrictMode);
    return url;
}

std::optional<MediaSigner::Request> MediaSigner::parseQuery(const QString &encodedQuery) {
    std::optional<QString> key;
    std::optional<QString> expires;
    std::optional<QString> signatureText;
    // Pairs are split before their values are decoded, so an encoded "%26" stays inside its value.
    // A repeated name keeps its last value.
    for (const QString &pair : encodedQuery.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals < 0) continue;
        const QString name = pair.left(equals);
        const QString value = QUrl::fromPercentEncoding(pair.mid(equals + 1).toLatin1());
        if (name == u"key")
            key = value;
        else if (name == u"expires")
            expires = value;
        else if (name == u"signature")
            signatureText = value;
    }
    if (!key || !expires || !signatureText) return std::nullopt;
    return Request{*key, *expires, *signatureText};
}

bool MediaSigner::verify(const Request &request, qint64 nowSeconds) const {
    bool ok = false;
    const qint64 expiresAt = request.expires.toLongLong(&ok);
    // A link is still good in the very second it expires.
    if (!ok || expiresAt < nowSeconds) return false;
    return constantTimeEquals(request.signature.toLatin1(), signature(request.key, expiresAt));
}

}  // namespace localcloud
