/*
 * Turns arbitrary text into names for files and folders and joins such names to a folder.
 * encodeComponent keeps different texts apart, plainForm only makes them readable, and two checks
 * tell whether a text can serve unchanged. childPath asks isSafeComponent first and answers
 * nothing when it refuses.
 */
#include "core/safe_path.h"

#include <QCryptographicHash>
#include <QDir>

namespace SafePath {
namespace {

bool isPlainCharacter(QChar ch) {
    const char16_t c = ch.unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'-';
}

bool isPlain(const QString &text) {
    if (text.isEmpty()) return false;
    for (const QChar ch : text)
        if (!isPlainCharacter(ch)) return false;
    return true;
}

}  // namespace

QString encodeComponent(const QString &text) {
    QString encoded;
    if (isPlain(text)) {
        encoded = text;
    } else if (QStringView(text).isValidUtf16()) {
        // For example "a b" gives ~612062; empty text is not plain and gives a lone ~.
        encoded = u'~' + QString::fromLatin1(text.toUtf8().toHex());
    } else {
        encoded = QStringLiteral("~~");
        for (const QChar unit : text)
            encoded += QStringLiteral("%1").arg(unit.unicode(), 4, 16, QLatin1Char('0'));
    }
    if (encoded.size() <= kMaxComponentLength) return encoded;
    // The digest covers the whole encoded form, so long texts with the same start still differ.
    // The suffix takes 2 + 64 = 66 characters, which leaves 200 - 66 = 134 of the start.
    const QByteArray digest =
        QCryptographicHash::hash(encoded.toUtf8(), QCryptographicHash::Sha256).toHex();
    const QString suffix = u"~h" + QString::fromLatin1(digest);
    return encoded.left(kMaxComponentLength - suffix.size()) + suffix;
}

QString plainForm(const QString &text) {
    QString plain = text;
    // Works per UTF-16 unit, so a surrogate pair becomes two dashes.
    for (QChar &ch : plain)
        if (!isPlainCharacter(ch)) ch = u'-';
    return plain;
}

bool isPlainName(const QString &text) {
    return text.size() <= kMaxComponentLength && isPlain(text);
}

bool isSafeComponent(const QString &text) {
    if (text.isEmpty() || text == u"." || text == u"..") return false;
    for (const QChar ch : text) {
        if (ch == u'/' || ch == u'\\' || ch == u':' || ch.unicode() < 0x20) return false;
    }
    return true;
}

std::optional<QString> childPath(const QString &folder, const QString &name) {
    if (!isSafeComponent(name) || folder.isEmpty()) return std::nullopt;
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    // A safe component holds no separator and is neither "." nor "..", so joining it to a
    // clean folder gives a clean path inside that folder.
    if (base == u"/") return std::nullopt;
    return base + u'/' + name;
}

}  // namespace SafePath
