#pragma once

#include <QString>

namespace CanonicalWordId {

// The comparison key of a word: trimmed, lower-cased, every run of white space one blank.
[[nodiscard]] QString normalizeLemma(QStringView text);

}  // namespace CanonicalWordId
