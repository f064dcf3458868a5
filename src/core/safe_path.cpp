#include "core/safe_path.h"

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
    if (isPlain(text)) return text;
    return u'~' + QString::fromLatin1(text.toUtf8().toHex());
}

QString plainForm(const QString &text) {
    QString plain = text;
    for (QChar &ch : plain)
        if (!isPlainCharacter(ch)) ch = u'-';
    return plain;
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
