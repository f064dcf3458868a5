#pragma once

#include <QEventLoop>
#include <QMetaObject>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

// A plain thread asleep until it is handed work, and a caller asleep in its event loop until a
// posted event says the work is done: handing work to another thread and back with nothing of
// the application's own. Against it, a benchmark of awaited jobs shows what the application
// adds, apart from what waking a sleeping thread costs on this machine (which, on a virtual
// machine, can be more than the work itself).
class BareHandOff final {
public:
    BareHandOff() : _thread([this] { serve(); }) {}
    ~BareHandOff() {
        {
            const std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_one();
        _thread.join();
    }
    BareHandOff(const BareHandOff &) = delete;
    BareHandOff &operator=(const BareHandOff &) = delete;

    // Runs work on the thread; returns once the caller's event loop was woken for it.
    template <typename Work>
    void run(Work &work) {
        QEventLoop loop;
        {
            const std::lock_guard lock(_mutex);
            _work = &work;
            _call = [](void *given) { (*static_cast<Work *>(given))(); };
            _loop = &loop;
        }
        _wake.notify_one();
        loop.exec();
    }

private:
    void serve() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _stopping || _work != nullptr; });
            if (_stopping) return;
            void *const work = std::exchange(_work, nullptr);
            QEventLoop *const loop = _loop;
            lock.unlock();
            _call(work);
            QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
            lock.lock();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    void *_work = nullptr;            // guarded by _mutex
    void (*_call)(void *) = nullptr;  // guarded by _mutex
    QEventLoop *_loop = nullptr;      // guarded by _mutex
    bool _stopping = false;           // guarded by _mutex
    std::thread _thread;              // last: starts once everything above exists
};
