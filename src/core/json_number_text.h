#pragma once

#include <QString>
#include <optional>

// The JSON decoder folds 15.0 and 1.7e9 into integers; where the written form matters,
// the answer's text tells. Looks at the first member of that name anywhere in the text.
namespace JsonNumberText {

// True when written as a whole number ("15"), false when with a fraction or an exponent
// ("15.0", "1.7e9"), nothing when the member is absent or not a number.
[[nodiscard]] std::optional<bool> isWrittenAsInteger(const QString &jsonText, QStringView key);

}  // namespace JsonNumberText
