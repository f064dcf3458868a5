#include "core/caller_resumer.h"

#include <QCoreApplication>
#include <QEvent>
#include <memory>
#include <utility>

namespace {

const QEvent::Type kResumeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

CallerResumer &CallerResumer::forCurrentThread() {
    thread_local const std::unique_ptr<CallerResumer> resumer = std::make_unique<CallerResumer>();
    return *resumer;
}

void CallerResumer::resumeLater(std::coroutine_handle<> caller) {
    bool post = false;
    {
        const std::lock_guard lock(_mutex);
        _pending.push_back(caller);
        post = !std::exchange(_posted, true);
    }
    if (post) QCoreApplication::postEvent(this, new QEvent(kResumeEvent));
}

bool CallerResumer::event(QEvent *event) {
    if (event->type() != kResumeEvent) return QObject::event(event);
    // A resumed caller may wait again, in a nested event loop too; its answer then comes with
    // a later event, never with this batch, and that nested batch has a buffer of its own.
    std::vector<std::coroutine_handle<>> nested;
    const bool outer = !_resuming;
    std::vector<std::coroutine_handle<>> &ready = outer ? _ready : nested;
    {
        const std::lock_guard lock(_mutex);
        ready.swap(_pending);
        _posted = false;
    }
    _resuming = true;
    for (const std::coroutine_handle<> caller : ready) caller.resume();
    ready.clear();
    if (outer) _resuming = false;
    return true;
}

#include "moc_one_shot_notice.cpp"
#include "moc_time_limit.cpp"
