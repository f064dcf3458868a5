#include "localcloud/user_pool/password_hasher.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include "localcloud/secrets.h"

namespace localcloud {
QByteArray PasswordHasher::derive(const QString &password, const QByteArray &salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, PasswordHasher::kHashBytes);
}

QByteArray PasswordHasher::newSalt() {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    return salt;
}

PasswordHash PasswordHasher::hash(const QString &password) {
    const QByteArray salt = newSalt();
    return PasswordHash{salt, derive(password, salt, kIterations), kIterations};
}

bool PasswordHasher::verify(const QString &password, const PasswordHash &stored) {
    if (stored.iterations <= 0 || stored.hash.isEmpty()) {
        spendVerificationTime(password);
        return false;
    }
    return constantTimeEquals(derive(password, stored.salt, stored.iterations), stored.hash);
}

void PasswordHasher::spendVerificationTime(const QString &password, int iterations) {
    static const QByteArray kDummySalt(kSaltBytes, '\x5a');
    (void)derive(password, kDummySalt, iterations);
}

}  // namespace localcloud
