#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

// The bytes of tests/fixtures/<relativePath>; a missing fixture fails the test.
inline QByteArray readFixture(const QString &relativePath) {
    const QByteArray folder = qgetenv("VAMU_FIXTURES");
    QFile file(QString::fromLocal8Bit(folder) + u'/' + relativePath);
    if (folder.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no fixture " << relativePath.toStdString();
        return {};
    }
    return file.readAll();
}
