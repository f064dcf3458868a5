/*
 * Keeps a list of pending calls beside a settable time, so timer-driven code runs without real
 * waiting. callAfter() files a call and returns the handle that owns it, and advance() takes due
 * calls off the list and runs them on the caller's stack.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "core/clock.h"
#include "core/timer_source.h"

// A clock and timer source that move only when the test says so: advance() fires every
// call that falls due, in time order, with now() at the call's due time.
class ManualTime final : public Clock, public TimerSource {
public:
    explicit ManualTime(DateTime start = DateTime::utc(2026, 3, 7, 9, 0)) : _now(start) {}
    // Handles may outlive this object; clearing the owner keeps their destructors from touching
    // the dead list.
    ~ManualTime() override {
        for (const auto &pending : _pending) pending->owner = nullptr;
    }

    [[nodiscard]] DateTime now() const override { return _now; }
    // Fires nothing itself: calls this jumps past wait for the next advance(), even one of zero.
    void setNow(DateTime now) { _now = now; }

    [[nodiscard]] std::unique_ptr<ScheduledCall> callAfter(
        std::chrono::milliseconds delay, std::function<void()> callback) override {
        auto pending = std::make_shared<Pending>();
        pending->owner = this;
        pending->due = _now.addMicroseconds(std::chrono::microseconds(delay).count());
        pending->order = ++_order;
        pending->callback = std::move(callback);
        _pending.push_back(pending);
        // The caller must keep the handle, since destroying it cancels the call.
        return std::make_unique<Handle>(pending);
    }

    // With calls due at 10 and 20 ms, advance(15ms) runs the first at 10 and ends at 15. The
    // earliest call is sought anew each round because callbacks may add or cancel calls: one added
    // at 10 with a 3 ms delay still fires, at 13.
    void advance(std::chrono::milliseconds step) {
        const DateTime end = _now.addMicroseconds(std::chrono::microseconds(step).count());
        for (;;) {
            auto next = std::min_element(_pending.begin(), _pending.end(),
                                         [](const auto &a, const auto &b) {
                                             // Calls due at the same moment fire in the order they
                                             // were made.
                                             if (a->due == b->due) return a->order < b->order;
                                             return a->due.isBefore(b->due);
                                         });
            if (next == _pending.end() || (*next)->due.isAfter(end)) break;
            std::shared_ptr<Pending> due = *next;
            _pending.erase(next);
            _now = due->due;
            // The call is off the list and ownerless before it runs, so the callback may destroy
            // its own handle.
            auto callback = std::move(due->callback);
            due->owner = nullptr;
            if (callback) callback();
        }
        _now = end;
    }

    // Calls still waiting to fire.
    [[nodiscard]] int pendingCount() const { return static_cast<int>(_pending.size()); }

private:
    struct Pending {
        ManualTime *owner = nullptr;
        DateTime due;
        unsigned long long order = 0;
        std::function<void()> callback;
    };
    class Handle final : public ScheduledCall {
    public:
        explicit Handle(std::shared_ptr<Pending> pending) : _pending(std::move(pending)) {}
        ~Handle() override {
            if (ManualTime *owner = _pending->owner) std::erase(owner->_pending, _pending);
        }

    private:
        std::shared_ptr<Pending> _pending;
    };

    DateTime _now;
    unsigned long long _order = 0;
    std::vector<std::shared_ptr<Pending>> _pending;
};
