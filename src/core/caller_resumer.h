#pragma once

#include <QObject>
#include <coroutine>
#include <mutex>
#include <vector>

// Resumes, on the thread that owns it, coroutines whose answers arrive from other threads or
// from code that must not run them in place: one posted event carries every resumption that
// arrives before the thread gets to it.
class CallerResumer final : public QObject {
public:
    // The resumer of the calling thread, made on its first use there.
    [[nodiscard]] static CallerResumer &forCurrentThread();

    // Callable from any thread; the caller runs again from the owning thread's event loop.
    void resumeLater(std::coroutine_handle<> caller);

protected:
    bool event(QEvent *event) override;

private:
    std::mutex _mutex;
    std::vector<std::coroutine_handle<>> _pending;  // guarded by _mutex
    bool _posted = false;                           // guarded by _mutex
    // The batch being resumed, its buffer kept for the next one; owner thread only.
    std::vector<std::coroutine_handle<>> _ready;
    bool _resuming = false;
};
