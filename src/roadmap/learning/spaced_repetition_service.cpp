/*
 * Computes when a card is due again and how easy it is from its last review fields, an answer
 * quality and a given moment, and renders the result as text.
 */
#include "roadmap/learning/spaced_repetition_service.h"

#include <algorithm>
#include <cmath>

#include "core/ordered_json.h"
#include "domain/record_text.h"

namespace {
constexpr double kMinimumEaseFactor = 1.3;
constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;
}  // namespace

CardState scheduleReview(qint64 interval, qint64 quality, qint64 repetitions, double easeFactor,
                         const DateTime &now) {
    CardState state;
    if (quality < 3) {
        state.interval = 1;
        state.repetitions = 0;
    } else {
        if (repetitions == 0) {
            state.interval = 1;
        } else if (repetitions == 1) {
            state.interval = 6;
        } else {
            // Grows by the ease held before this answer: interval 6 with ease 2.5 gives 15 days.
            state.interval =
                static_cast<qint64>(std::round(static_cast<double>(interval) * easeFactor));
        }
        state.repetitions = repetitions + 1;
    }
    const double miss = static_cast<double>(5 - quality);
    // Failed answers lower the ease too. From 2.5, quality 5 gives 2.6, 4 leaves 2.5, 3 gives 2.36
    // and 0 gives 1.7; the floor stops repeated failures at 1.3.
    state.easeFactor =
        std::max(kMinimumEaseFactor, easeFactor + (0.1 - miss * (0.08 + 0.02 * miss)));
    state.nextReviewDate = now.toLocal().addSeconds(state.interval * kSecondsPerDay);
    state.isHard = state.easeFactor <= 2.3 || quality < 4;
    return state;
}

QString CardState::toString() const {
    return RecordText(u"CardState")
        .field(u"repetitions", repetitions)
        .field(u"interval", interval)
        .field(u"easeFactor", easeFactor)
        .field(u"nextReviewDate", nextReviewDate)
        .field(u"isHard", isHard)
        .toString();
}
