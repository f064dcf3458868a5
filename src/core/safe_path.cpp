#include "core/safe_path.h"

#include <QCryptographicHash>
#include <QDir>

namespace SafePath {
namespace {

bool isPlain(const QString &text) {
    if (text.isEmpty()) return false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                        (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

QString encodeComponent(const QString &text) {
    QString encoded;
    if (isPlain(text)) {
        encoded = text;
    } else if (QStringView(text).isValidUtf16()) {
        encoded = u'~' + QString::fromLatin1(text.toUtf8().toHex());
    } else {
        encoded = QStringLiteral("~~");
        for (const QChar unit : text)
            encoded += QStringLiteral("%1").arg(unit.unicode(), 4, 16, QLatin1Char('0'));
    }
    if (encoded.size() <= kMaxComponentLength) return encoded;
    const QByteArray digest =
        QCryptographicHash::hash(encoded.toUtf8(), QCryptographicHash::Sha256).toHex();
    const QString suffix = u"~h" + QString::fromLatin1(digest);
    return encoded.left(kMaxComponentLength - suffix.size()) + suffix;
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
    const QString joined = QDir::cleanPath(base + u'/' + name);
    if (!joined.startsWith(base + u'/')) return std::nullopt;
    return joined;
}

}  // namespace SafePath
