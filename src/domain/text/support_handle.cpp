/*
 * Hashes a user id into a short, repeatable code, so the same id gives the same handle without
 * storage.
 */
#include "domain/text/support_handle.h"

#include <QCryptographicHash>

QString deriveSupportHandle(const QString &userId) {
    const QByteArray digest =
        QCryptographicHash::hash(userId.toUtf8(), QCryptographicHash::Sha256).toHex();
    const QString code = QString::fromLatin1(digest.left(8)).toUpper();
    return u"VAMU-" + code.left(4) + u'-' + code.mid(4, 4);
}
