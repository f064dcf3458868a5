#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// Locations inside the application are relative QUrls ("/conversation/abc?roadmapId=r1").
// They are only ever built from parts: each path segment and each query value is
// percent-encoded on the way in and decoded on the way out, so an id that holds "/", "?",
// "&", "=" or "#" stays one segment or one value and can neither change the path nor add
// query values.
namespace AppLocation {

using QueryItems = QList<QPair<QString, std::optional<QString>>>;

// How query values are written: every character but the unreserved letters, digits and
// - _ . ~ percent-encoded, or, as a URI component, ! * ' ( ) kept as well.
enum class QueryEncoding { strict, uriComponent };

// "/" + the encoded segments joined by "/", then the query items that have a value.
[[nodiscard]] QUrl make(const QStringList &segments, const QueryItems &query = {},
                        QueryEncoding encoding = QueryEncoding::strict);
// A location written as text, such as a path typed by hand or a link; already encoded.
[[nodiscard]] QUrl fromText(QStringView text);
// The decoded path segments ("/conversation/a%2Fb" gives "conversation", "a/b").
[[nodiscard]] QStringList segments(const QUrl &location);
// The path without its query, encoded as in the location.
[[nodiscard]] QString path(const QUrl &location);
// The first value of a query item, decoded; nothing when absent.
[[nodiscard]] std::optional<QString> query(const QUrl &location, QStringView name);
// A decimal integer query value; nothing when absent or not a whole number.
[[nodiscard]] std::optional<int> intQuery(const QUrl &location, QStringView name);
// The location as text, with its query ("/dashboard", "/tutor?guest=1").
[[nodiscard]] QString text(const QUrl &location);

}  // namespace AppLocation
