/*
 * Adapts the stored coach-mark service to the interface that tours use. Reads turn a failure into
 * an answer, while writes and resets let it reach the caller.
 */
#include "frame/coach/stored_coach_marks.h"

#include "data/storage/coach_mark_service.h"

StoredCoachMarks::StoredCoachMarks(CurrentUser &currentUser, KeyValueStore *store)
    : _service(store ? std::make_unique<CoachMarkService>(currentUser, *store)
                     : std::make_unique<CoachMarkService>(currentUser)) {}

// Defined here because unique_ptr needs the complete CoachMarkService to delete it.
StoredCoachMarks::~StoredCoachMarks() = default;

QCoro::Task<bool> StoredCoachMarks::hasSeen(QString tourId) {
    try {
        const bool seen = co_await _service->hasSeen(std::move(tourId));
        co_return seen;
    } catch (...) {
        // An unreadable flag counts as unseen, so the tour gate goes on to show the tour.
        co_return false;
    }
}

QCoro::Task<void> StoredCoachMarks::markSeen(QString tourId) {
    co_await _service->markSeen(std::move(tourId));
}

QCoro::Task<void> StoredCoachMarks::resetAll(QStringList tourIds) {
    co_await _service->resetAll(std::move(tourIds));
}
