#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Files only the owner may read (mode 0600): secrets and anything that quotes them.
namespace localcloud::OwnerOnlyFile {

// Replaces the file atomically. Throws Exception on failure.
void write(const QString &path, const QByteArray &content);

// The trimmed text of the file when it passes the check; otherwise a generated value,
// which is written first. Tightens the mode of a file that is reused.
[[nodiscard]] QString readOrCreate(const QString &path, const std::function<QString()> &generate,
                                   const std::function<bool(const QString &)> &isValid);

}  // namespace localcloud::OwnerOnlyFile
