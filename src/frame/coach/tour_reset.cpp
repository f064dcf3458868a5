/*
 * Clears the seen flags of a list of tours in a coroutine that nobody awaits, then tells the
 * caller through a callback.
 */
#include "frame/coach/tour_reset.h"

#include <QCoro/QCoroTask>

#include "core/slot_guard.h"
#include "frame/coach/coach_marks.h"

namespace {

// The list and the callback are owned by the coroutine, so the caller may return before the reset
// ends.
QCoro::Task<> reset(ICoachMarks *marks, QStringList tourIds, std::function<void()> done) {
    try {
        co_await marks->resetAll(std::move(tourIds));
    } catch (...) {
        reportEscapedException(u"TourReset", std::current_exception());
        co_return;
    }
    guardSlot(u"TourReset", [&] {
        // An empty callback is allowed.
        if (done) done();
    });
}

}  // namespace

void resetGuidedTours(ICoachMarks &marks, QStringList tourIds, std::function<void()> done) {
    reset(&marks, std::move(tourIds), std::move(done));
}

QStringList allGuidedTours() {
    // A tour id added to CoachTours must be added here too, or a reset of all tours leaves it out.
    return {CoachTours::kTutor.toString(), CoachTours::kReading.toString(),
            CoachTours::kFocusDrill.toString(), CoachTours::kPractice.toString(),
            CoachTours::kDashboard.toString()};
}
