#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

// After every test, delivers what the test left queued (finished replies, timers due, objects
// to delete), so a coroutine that resumes on an object the test destroyed does so inside the
// test that left it suspended, where the sanitizers name it, and not in a later test.
class EventDrain final : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo &) override {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
};

inline void installEventDrain() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EventDrain);
}
