#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

// The bytes of tests/fixtures/<relativePath> (or of the folder VAMU_FIXTURES names); a
// missing fixture fails the test.
inline QByteArray readFixture(const QString &relativePath) {
    QByteArray folder = qgetenv("VAMU_FIXTURES");
    if (folder.isEmpty()) folder = VAMU_FIXTURES_DIR;
    QFile file(QString::fromLocal8Bit(folder) + u'/' + relativePath);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no fixture " << relativePath.toStdString();
        return {};
    }
    return file.readAll();
}
