/*
 * Builds locations from raw parts and takes them apart again. Both directions work on the encoded
 * form: splitting at "/", "&" and "=" comes first and decoding second, so a separator inside a
 * value is still escaped when the split happens.
 */
#include "frame/router/app_location.h"

namespace {

// Percent-encodes everything but the unreserved characters.
QByteArray encode(const QString &part) { return QUrl::toPercentEncoding(part); }

}  // namespace

QUrl AppLocation::make(const QStringList &segments, const QueryItems &query,
                       QueryEncoding encoding) {
    QByteArray encoded;
    for (const QString &segment : segments) encoded += '/' + encode(segment);
    // No segments means the root, which still needs its slash.
    if (encoded.isEmpty()) encoded = "/";
    const QByteArray kept = encoding == QueryEncoding::uriComponent ? "!*'()" : "";
    QByteArray queryText;
    for (const auto &[name, value] : query) {
        // An absent value drops the whole item; a present but empty one is written as "name=".
        if (!value) continue;
        if (!queryText.isEmpty()) queryText += '&';
        queryText += encode(name) + '=' + QUrl::toPercentEncoding(*value, kept);
    }
    if (!queryText.isEmpty()) encoded += '?' + queryText;
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QUrl AppLocation::fromText(QStringView text) {
    return QUrl::fromEncoded(text.toUtf8(), QUrl::TolerantMode);
}

QStringList AppLocation::segments(const QUrl &location) {
    const QString encoded = location.path(QUrl::FullyEncoded);
    QStringList decoded;
    for (const QString &segment : encoded.split(u'/', Qt::SkipEmptyParts))
        decoded.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    return decoded;
}

QString AppLocation::path(const QUrl &location) {
    const QString encoded = location.path(QUrl::FullyEncoded);
    // An empty path reads as the root, so both compare equal to "/".
    return encoded.isEmpty() ? QStringLiteral("/") : encoded;
}

// A name without "=" gives an empty string, not nothing, and of duplicates the first wins:
// "a=1&a=2" gives "1" for "a".
std::optional<QString> AppLocation::query(const QUrl &location, QStringView name) {
    const QString encoded = location.query(QUrl::FullyEncoded);
    if (encoded.isEmpty()) return std::nullopt;
    for (const QString &item : encoded.split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        const QString key = equals < 0 ? item : item.left(equals);
        if (QUrl::fromPercentEncoding(key.toUtf8()) != name) continue;
        // "+" is a plus sign here: locations are never form-encoded.
        return equals < 0 ? QString() : QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8());
    }
    return std::nullopt;
}

std::optional<int> AppLocation::intQuery(const QUrl &location, QStringView name) {
    const std::optional<QString> value = query(location, name);
    if (!value) return std::nullopt;
    bool ok = false;
    // Out-of-range numbers fail too: "2147483648" does not fit an int and gives nothing.
    const int number = value->toInt(&ok, 10);
    return ok ? std::optional<int>(number) : std::nullopt;
}

QString AppLocation::text(const QUrl &location) {
    return QString::fromUtf8(location.toEncoded(QUrl::FullyEncoded));
}
