#pragma once

#include <memory>

#include "frame/coach/coach_marks.h"

class CoachMarkService;
class CurrentUser;
class KeyValueStore;

// The tour flags in the device's key-value store, one per owner and tour.
class StoredCoachMarks final : public ICoachMarks {
public:
    // On the process-wide store, or on `store` when given (which must outlive this).
    explicit StoredCoachMarks(CurrentUser &currentUser, KeyValueStore *store = nullptr);
    ~StoredCoachMarks() override;

    QCoro::Task<bool> hasSeen(QString tourId) override;
    QCoro::Task<void> markSeen(QString tourId) override;
    QCoro::Task<void> resetAll(QStringList tourIds) override;

private:
    std::unique_ptr<CoachMarkService> _service;
};
