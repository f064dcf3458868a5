#pragma once

#include <QByteArray>
#include <QString>

namespace localcloud {

// A stored password: PBKDF2-HMAC-SHA256 with a per-user random salt.
struct PasswordHash {
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;
};

namespace PasswordHasher {

inline constexpr int kIterations = 120'000;
inline constexpr qsizetype kSaltBytes = 16;
inline constexpr qsizetype kHashBytes = 32;

[[nodiscard]] PasswordHash hash(const QString &password);
[[nodiscard]] QByteArray newSalt();
[[nodiscard]] QByteArray derive(const QString &password, const QByteArray &salt, int iterations);
// Compares in constant time.
[[nodiscard]] bool verify(const QString &password, const PasswordHash &stored);
// Spends the same work as a verification of a password hashed with `iterations`, for answers
// that must not tell an unknown user from a wrong password by their timing.
void spendVerificationTime(const QString &password, int iterations = kIterations);

}  // namespace PasswordHasher
}  // namespace localcloud
