/*
 * Stores short texts in files that only their owner may read or write. Content goes into a sibling
 * named with the suffix .new and is renamed over the target once complete, so a failure before the
 * rename leaves the old file as it was. readOrCreate returns the stored text while it passes the
 * caller's check; otherwise it generates a value and saves it through write before handing it out.
 */
#include "localcloud/owner_only_file.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "localcloud/log_line.h"

namespace localcloud::OwnerOnlyFile {
namespace {

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

[[noreturn]] void fail(const QString &what, const QString &path) {
    throw Exception(what + u' ' + QFileInfo(path).fileName());
}

}  // namespace

void write(const QString &path, const QByteArray &content) {
    const QString temporary = path + u".new";
    // A leftover from an interrupted run would make the NewOnly open below fail.
    QFile::remove(temporary);
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        fail(QStringLiteral("Cannot create"), path);
    // The creation mode is subject to the umask; this is not.
    if (!file.setPermissions(kOwnerOnly)) fail(QStringLiteral("Cannot restrict"), path);
    if (file.write(content) != content.size() || !file.flush()) {
        file.remove();
        fail(QStringLiteral("Cannot write"), path);
    }
    file.close();
    // std::rename replaces an existing target on POSIX systems, whereas QFile::rename refuses when
    // the name is taken.
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        fail(QStringLiteral("Cannot replace"), path);
    }
}

QString readOrCreate(const QString &path, const std::function<QString()> &generate,
                     const std::function<bool(const QString &)> &isValid) {
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("Cannot read"), path);
        const QString text = QString::fromUtf8(file.readAll()).trimmed();
        file.close();
        if (isValid(text)) {
            if (!QFile::setPermissions(path, kOwnerOnly))
                fail(QStringLiteral("Cannot restrict"), path);
            return text;
        }
        // Logs the file name only, not the rejected text.
        logLine(u"replacing unusable " + QFileInfo(path).fileName());
    }
    const QString value = generate();
    write(path, value.toUtf8());
    return value;
}

}  // namespace localcloud::OwnerOnlyFile
