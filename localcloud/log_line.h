#pragma once

#include <QString>
#include <QStringView>

namespace localcloud {

// The text with every control character written as an escape ("\n", "\u001b"), so that a
// value from a request can never start a line of its own in the console.
[[nodiscard]] QString escapeControlCharacters(QStringView text);

// "[localcloud] <message>" with its control characters escaped. Every console line of the
// stand-in goes through here, since most of them carry something a caller sent.
void logLine(const QString &message);

}  // namespace localcloud
