#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

// The folder of the fixtures: the one VAMU_FIXTURES names, else tests/fixtures of this checkout,
// so that a test program finds them from any working folder.
inline QString fixturesFolder() {
    const QString named = qEnvironmentVariable("VAMU_FIXTURES");
    return named.isEmpty() ? QStringLiteral(VAMU_FIXTURES_DIR) : named;
}

// The bytes of <fixtures folder>/<relativePath>; a missing fixture fails the test.
inline QByteArray readFixture(const QString &relativePath) {
    QFile file(fixturesFolder() + u'/' + relativePath);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no fixture " << relativePath.toStdString();
        return {};
    }
    return file.readAll();
}
