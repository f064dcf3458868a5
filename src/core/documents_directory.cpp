/*
 * Asks Qt for the path on every call, creating nothing.
 */
#include "core/documents_directory.h"

#include <QStandardPaths>

QString StandardDocumentsDirectory::path() const {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
