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
