#pragma once

#include <QTest>
#include <chrono>

// Runs the event loop until `done` holds or `limit` passes; answers `done()`.
template <typename Predicate>
bool waitUntil(Predicate done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return QTest::qWaitFor(done, static_cast<int>(limit.count()));
}
