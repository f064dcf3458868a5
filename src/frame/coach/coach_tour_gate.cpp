/*
 * Runs the wait between a screen asking for its tour and the tour starting, and writes the seen
 * flag afterwards. Both jobs are coroutines that nobody awaits, so each one catches its own
 * failures. The decision follows the gate's lifetime, while the write carries on without the gate.
 */
#include "frame/coach/coach_tour_gate.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "frame/coach/coach_marks.h"

using namespace Qt::StringLiterals;

namespace {

// Waits for the end of the current frame.
QCoro::Task<> endOfFrame() { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); }

QCoro::Task<> decideTour(Lifetime::Watch alive, ICoachMarks *marks, QString tourId,
                         std::function<void()> show, std::function<void()> skip) {
    try {
        const bool seen = co_await marks->hasSeen(tourId);
        // The gate may be destroyed during any wait, so each wait is followed by a check before a
        // callback can run.
        alive.check();
        if (seen) {
            skip();
            co_return;
        }
        co_await endOfFrame();
        alive.check();
        co_await endOfFrame();
        alive.check();
    } catch (const ReleasedError &) {
        // The gate has gone, so neither callback may run.
        co_return;
    } catch (const std::exception &error) {
        diag::print(u"CoachTour", u"The tour could not start: "_s + describeException(error));
        if (alive.alive()) skip();
        co_return;
    }
    // Outside the try block, so a failure in show is not mistaken for a failed start and answered
    // with skip as well.
    show();
}

// Runs on its own: the flag is written even when the tour's screen has gone.
QCoro::Task<> markSeenQuietly(ICoachMarks *marks, QString tourId) {
    try {
        co_await marks->markSeen(tourId);
    } catch (const std::exception &error) {
        diag::print(u"CoachTour", u"Could not remember the tour: "_s + describeException(error));
    }
}

}  // namespace

void CoachTourGate::decide(QString tourId, std::function<void()> show, std::function<void()> skip) {
    decideTour(_lifetime.watch(), &_coachMarks, std::move(tourId), std::move(show),
               std::move(skip));
}

void CoachTourGate::markSeen(QString tourId) { markSeenQuietly(&_coachMarks, std::move(tourId)); }
