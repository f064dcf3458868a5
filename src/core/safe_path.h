#pragma once

#include <QString>
#include <optional>

// The one way outside text (an identity, an id from the backend, a language code) becomes
// part of a file or folder name. Nothing built here can leave the folder it is joined to.
namespace SafePath {

// Encoded names are at most this long, so a short prefix and suffix keep them within the
// file-name limits of the common file systems (255 bytes).
inline constexpr qsizetype kMaxComponentLength = 200;

// A different name for every different text: the text itself when it is a plain name
// ([A-Za-z0-9_-]+); "~" and the hex of its UTF-8 bytes when it is well-formed UTF-16;
// "~~" and four hex digits per UTF-16 unit when it is not (a lone surrogate). A longer
// result keeps its start and ends in "~h" and the SHA-256 of the whole. Plain names hold
// no "~" and the hex forms no "h" after it, so no two forms meet.
[[nodiscard]] QString encodeComponent(const QString &text);

// The text with every character outside [A-Za-z0-9_-] replaced by "-": readable, safe in
// any file name, but not reversible, so callers keep something else that tells texts apart.
[[nodiscard]] QString plainForm(const QString &text);

// True for a plain name ([A-Za-z0-9_-]+) of at most kMaxComponentLength characters: the strict
// form an id from outside must have to name a file or folder without encoding.
[[nodiscard]] bool isPlainName(const QString &text);

// True for a text usable as one path component as it stands: not empty, not "." or "..",
// no separator, no NUL or control character, no drive colon.
[[nodiscard]] bool isSafeComponent(const QString &text);

// folder + "/" + name, or nothing when the name is unsafe or the result would leave the folder.
[[nodiscard]] std::optional<QString> childPath(const QString &folder, const QString &name);

}  // namespace SafePath
