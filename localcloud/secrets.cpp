/*
 * Loads the signing key and the API key from the data directory, creating either one when its file
 * is absent or its text has the wrong form. The checks passed to readOrCreate must accept what the
 * generators produce, or a new value would be made at each start.
 */
#include "localcloud/secrets.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <vector>

#include "core/diagnostics.h"
#include "localcloud/owner_only_file.h"

namespace localcloud {
namespace {

// Lower case only, which is what toHex writes.
bool isHex(const QString &text, qsizetype length) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]+$"));
    return text.size() == length && hex.match(text).hasMatch();
}

}  // namespace

// Rounds up to whole 32-bit words and then cuts: 5 bytes take 2 words and yield 10 digits.
QString randomHex(qsizetype bytes) {
    std::vector<quint32> words(static_cast<size_t>((bytes + 3) / 4));
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    const QByteArray raw(reinterpret_cast<const char *>(words.data()), bytes);
    return QString::fromLatin1(raw.toHex());
}

// Gathers the differences over the full length, so the duration does not show where the first
// mismatch lies.
bool constantTimeEquals(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

Secrets Secrets::loadOrCreate(const QString &dataDir) {
    const QString signingHex = OwnerOnlyFile::readOrCreate(
        dataDir + u'/' + kSigningKeyFile, [] { return randomHex(kSigningKeyBytes); },
        [](const QString &text) { return isHex(text, kSigningKeyBytes * 2); });
    const QString apiKey = OwnerOnlyFile::readOrCreate(
        dataDir + u'/' + kApiKeyFile, [] { return QString(u"lc-" + randomHex(16)); },
        [](const QString &text) { return text.startsWith(u"lc-") && isHex(text.mid(3), 32); });
    diag::registerSecret(signingHex);
    diag::registerSecret(apiKey);
    return Secrets(QByteArray::fromHex(signingHex.toLatin1()), apiKey);
}

}  // namespace localcloud
