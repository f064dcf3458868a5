#pragma once

#include <QDateTime>

#include "core/date_time.h"

// The time source of every rule that depends on "now", so tests never wait or guess.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual DateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    [[nodiscard]] DateTime now() const override {
        return DateTime::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch(), false);
    }
    [[nodiscard]] static SystemClock &instance() {
        static SystemClock clock;
        return clock;
    }
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(DateTime now) : _now(now) {}
    [[nodiscard]] DateTime now() const override { return _now; }
    void set(DateTime now) { _now = now; }
    void advanceSeconds(std::int64_t seconds) { _now = _now.addSeconds(seconds); }

private:
    DateTime _now;
};
