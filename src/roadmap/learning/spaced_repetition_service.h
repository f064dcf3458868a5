#pragma once

#include <QString>

#include "core/clock.h"
#include "core/date_time.h"

// The result of one SM-2 step.
struct CardState {
    qint64 repetitions = 0;
    qint64 interval = 0;
    double easeFactor = 2.5;
    DateTime nextReviewDate;
    bool isHard = false;

    [[nodiscard]] QString toString() const;
    bool operator==(const CardState &) const = default;
};

// SM-2 as a pure function of the card's review fields, the answer quality (0 to 5; other
// values go into the formula as they come) and the moment of the review.
[[nodiscard]] CardState scheduleReview(qint64 interval, qint64 quality, qint64 repetitions,
                                       double easeFactor, const DateTime &now);

class ISpacedRepetitionService {
public:
    virtual ~ISpacedRepetitionService() = default;
    [[nodiscard]] virtual CardState calculate(qint64 interval, qint64 quality, qint64 repetitions,
                                              double easeFactor) const = 0;
};

class SpacedRepetitionService final : public ISpacedRepetitionService {
public:
    explicit SpacedRepetitionService(const Clock &clock = SystemClock::instance())
        : _clock(clock) {}
    [[nodiscard]] CardState calculate(qint64 interval, qint64 quality, qint64 repetitions,
                                      double easeFactor) const override {
        return scheduleReview(interval, quality, repetitions, easeFactor, _clock.now());
    }

private:
    const Clock &_clock;
};
