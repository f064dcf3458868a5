#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/event_drain.h"

// Every test program gets an application object, so event loops, timers and network
// replies work; widget programs replace it with their own main.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    installEventDrain();
    return RUN_ALL_TESTS();
}
