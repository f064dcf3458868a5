#include "core/sleeper.h"

#include <QCoro/QCoroSignal>
#include <memory>

ScopedSleeper::ScopedSleeper(CompositionLifetime &composition)
    : _alive(composition.watch()), _released(composition.onRelease([this] { wakeAll(); })) {}

QCoro::Task<> ScopedSleeper::sleep(std::chrono::milliseconds duration) {
    const Lifetime::Watch alive = _alive;
    alive.check();
    // The timer belongs to this frame: a caller destroyed mid-sleep takes it along, and the
    // list then holds a null pointer instead of a dangling one.
    const auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    _pending.removeAll(nullptr);
    _pending.append(timer.get());
    QTimer *const raw = timer.get();
    raw->start(duration);
    co_await qCoro(raw, &QTimer::timeout);
    alive.check();
}

void ScopedSleeper::wakeAll() {
    const QList<QPointer<QTimer>> pending = std::exchange(_pending, {});
    for (const QPointer<QTimer> &timer : pending) {
        if (timer) timer->start(0);
    }
}

qsizetype ScopedSleeper::pendingCount() const {
    qsizetype count = 0;
    for (const QPointer<QTimer> &timer : _pending) {
        if (timer && timer->isActive()) ++count;
    }
    return count;
}
