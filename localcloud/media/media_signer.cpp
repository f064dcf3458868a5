#include "localcloud/media/media_signer.h"

#include <QMessageAuthenticationCode>
#include <QUrlQuery>

QByteArray MediaSigner::signature(const QString &key, qint64 expiresAtSeconds) const {
    return QMessageAuthenticationCode::hash(key.toUtf8() + '\n' + QByteArray::number(expiresAtSeconds),
                                            _secret, QCryptographicHash::Sha256)
        .toHex();
}

QUrl MediaSigner::signedUrl(const QUrl &base, const QString &key, qint64 expiresAtSeconds) const {
    QUrl url = base;
    url.setPath(QStringLiteral("/media"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("key"), QString::fromLatin1(QUrl::toPercentEncoding(key)));
    query.addQueryItem(QStringLiteral("expires"), QString::number(expiresAtSeconds));
    query.addQueryItem(QStringLiteral("signature"),
                       QString::fromLatin1(signature(key, expiresAtSeconds)));
    url.setQuery(query);
    return url;
}

bool MediaSigner::verify(const QString &key, const QString &expires, const QString &signatureText,
                         qint64 nowSeconds) const {
    bool ok = false;
    const qint64 expiresAt = expires.toLongLong(&ok);
    if (!ok || expiresAt < nowSeconds) return false;
    const QByteArray expected = signature(key, expiresAt);
    const QByteArray given = signatureText.toLatin1();
    if (given.size() != expected.size()) return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return difference == 0;
}
