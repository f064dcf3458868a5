/*
 * Runs the GoogleTest suite inside a QApplication, with test-mode paths, reduced motion, keyboard
 * access and the event drain set up beforehand.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "support/event_drain.h"
#include "ui/keyboard_access.h"
#include "ui/motion.h"

int main(int argc, char **argv) {
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    Motion::setReduced(true);
    KeyboardAccess::install();
    ::testing::InitGoogleTest(&argc, argv);
    installEventDrain();
    return RUN_ALL_TESTS();
}
