/*
 * Times one run with two timers: one sends frames, the other ends the run. The value is worked out
 * from the clock when asked, so late or missing frames do not slow it. Time from before a pause is
 * kept in _elapsedBefore, and the current stretch is added to it.
 */
#include "roadmap/ui/celebration_praise_controller.h"

#include <algorithm>

#include "ui/style/tokens.h"

CelebrationPraiseController::CelebrationPraiseController(std::chrono::milliseconds duration,
                                                         QObject *parent)
    : QObject(parent), _duration(duration) {
    _frames.setInterval(Tokens::Duration::kFrame);
    _end.setSingleShot(true);
    connect(&_frames, &Motion::Timer::timeout, this, [this] {
        if (_running && !_paused) Q_EMIT ticked();
    });
    connect(&_end, &Motion::Timer::timeout, this, &CelebrationPraiseController::finish);
}

// Sends no signal and leaves a pause in force.
void CelebrationPraiseController::reset() {
    stopTimers();
    _running = false;
    _value = 0;
    _elapsedBefore = 0;
}

void CelebrationPraiseController::forward() {
    if (_running) return;
    _running = true;
    _still = Motion::reduced();
    // After a completed run _value is 1 and no time is left, so a new run needs reset() first.
    _elapsedBefore = static_cast<qint64>(_value * static_cast<qreal>(_duration.count()));
    if (!_paused) startTimers();
    Q_EMIT ticked();
}

void CelebrationPraiseController::setPaused(bool paused) {
    if (_paused == paused) return;
    if (paused && _running) {
        // Read before _paused is set, since elapsedMs() leaves out the current stretch once
        // paused. A 3000 ms run paused at 1200 resumes with 1800 left.
        _elapsedBefore = elapsedMs();
        stopTimers();
    }
    _paused = paused;
    if (!paused && _running) startTimers();
}

qint64 CelebrationPraiseController::elapsedMs() const {
    if (!_running || _paused) return _elapsedBefore;
    return _elapsedBefore + Motion::clock().nowMs() - _stretchStartedAt;
}

qreal CelebrationPraiseController::value() const {
    if (!_running) return _value;
    if (_duration.count() <= 0) return 1;
    return std::clamp(static_cast<qreal>(elapsedMs()) / static_cast<qreal>(_duration.count()), 0.0,
                      1.0);
}

void CelebrationPraiseController::startTimers() {
    _stretchStartedAt = Motion::clock().nowMs();
    const qint64 left = std::max<qint64>(0, _duration.count() - _elapsedBefore);
    _end.start(std::chrono::milliseconds(left));
    if (!_still) _frames.start();
}

void CelebrationPraiseController::stopTimers() {
    _frames.stop();
    _end.stop();
}

void CelebrationPraiseController::finish() {
    stopTimers();
    // The state is final before the signals go out, so a listener reads 1 and may start another
    // run from completed().
    _running = false;
    _value = 1;
    _elapsedBefore = _duration.count();
    Q_EMIT ticked();
    Q_EMIT completed();
}

#include "moc_celebration_praise_controller.cpp"
