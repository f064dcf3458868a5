#pragma once

#include <QString>
#include <optional>

// The one way outside text (an identity, an id from the backend, a language code) becomes
// part of a file or folder name. Nothing built here can leave the folder it is joined to.
namespace SafePath {

// The text itself when it is a plain name ([A-Za-z0-9_-]+); otherwise "~" and the hex of
// its UTF-8 bytes. "~" never occurs in a plain name, so the two forms cannot collide.
[[nodiscard]] QString encodeComponent(const QString &text);

// The text with every character outside [A-Za-z0-9_-] replaced by "-": readable, safe in
// any file name, but not reversible, so callers keep something else that tells texts apart.
[[nodiscard]] QString plainForm(const QString &text);

// True for a text usable as one path component as it stands: not empty, not "." or "..",
// no separator, no NUL or control character, no drive colon.
[[nodiscard]] bool isSafeComponent(const QString &text);

// folder + "/" + name, or nothing when the name is unsafe or the result would leave the folder.
[[nodiscard]] std::optional<QString> childPath(const QString &folder, const QString &name);

}  // namespace SafePath
