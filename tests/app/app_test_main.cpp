/*
 * Runs the GoogleTest suite inside a QApplication with reduced motion switched on.
 */
#include "ui/motion.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    Motion::setReduced(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
