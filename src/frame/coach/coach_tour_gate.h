#pragma once

#include <QString>
#include <functional>

#include "core/lifetime.h"

class ICoachMarks;

// Decides whether a screen's one-time tour shows and remembers it as seen; the tour on
// screen asks through this, so its waits live outside the screen.
class CoachTourGate final {
public:
    explicit CoachTourGate(ICoachMarks &coachMarks) : _coachMarks(coachMarks) {}

    // Reads whether the tour was seen and, if not, waits two frames for the screen to settle;
    // then calls `show` (unseen) or `skip` (seen, or unreadable). Calls neither once this gate
    // is gone; `show` and `skip` must not raise.
    void decide(QString tourId, std::function<void()> show, std::function<void()> skip);
    // Remembers the tour as seen; a failed write is logged and the tour shows again next time.
    void markSeen(QString tourId);

private:
    ICoachMarks &_coachMarks;
    Lifetime _lifetime;
};
