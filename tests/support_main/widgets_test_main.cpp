#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "ui/motion.h"

int main(int argc, char **argv) {
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    Motion::setReduced(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
