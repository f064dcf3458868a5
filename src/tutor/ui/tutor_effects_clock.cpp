/*
 * Keeps a pausable time axis for frame animations, and on top of it runs a view's repaints while
 * there is loudness to show. Samples enter through addAmplitude(), which stamps their arrival and
 * calls refresh(). Each frame repaints the view and calls refresh() again, so the clock stops
 * itself once its conditions lapse.
 */
#include "tutor/ui/tutor_effects_clock.h"

#include <QWidget>
#include <algorithm>

#include "core/slot_guard.h"
#include "ui/style/tokens.h"

EffectClock::EffectClock(QStringView component, std::function<void()> onFrame, QObject *parent)
    : QObject(parent), _component(component.toString()), _onFrame(std::move(onFrame)) {
    _frames.setInterval(Tokens::Duration::kFrame);
    connect(&_frames, &Motion::Timer::timeout, this, [this] {
        guardSlot(_component, [&] {
            if (_onFrame) _onFrame();
        });
    });
}

void EffectClock::start() {
    if (_frames.isActive()) return;
    // Backdating the start hides the pause: after 2500 ms of running, a start at 10000 stores
    // 7500, and at 10500 seconds() gives 3.0.
    _startedAt = Motion::clock().nowMs() - _pausedAt;
    _frames.start();
}

void EffectClock::stop() {
    // A repeated stop must not recompute _pausedAt, or the time spent stopped would count as
    // running.
    if (!_frames.isActive()) return;
    _pausedAt = Motion::clock().nowMs() - _startedAt;
    _frames.stop();
}

void EffectClock::restart() {
    _frames.stop();
    _pausedAt = 0;
    start();
}

double EffectClock::seconds() const {
    const qint64 ms = _frames.isActive() ? Motion::clock().nowMs() - _startedAt : _pausedAt;
    return double(ms) / 1000.0;
}

AmplitudeClock::AmplitudeClock(QStringView component, QWidget *view)
    : QObject(view),
      _view(view),
      _clock(new EffectClock(
          component,
          [this] {
              _view->update();
              refresh();
          },
          this)) {}

void AmplitudeClock::addAmplitude(double amplitude) {
    _smoother.add(amplitude);
    _lastValueAt = Motion::clock().nowMs();
    refresh();
}

double AmplitudeClock::time() const {
    return std::min(_clock->seconds(), VoiceHaloFigures::kClockEnd);
}

void AmplitudeClock::refresh() {
    const bool quiet = Motion::clock().nowMs() - _lastValueAt > kQuietAfterMs;
    const bool wanted = _view->isVisible() && !Motion::reduced() && !_smoother.atRest() && !quiet &&
                        _clock->seconds() < VoiceHaloFigures::kClockEnd;
    if (wanted) {
        _clock->start();
    } else if (_clock->isRunning()) {
        // No further frame will come, so one last repaint shows the state at rest.
        _clock->stop();
        _view->update();
    }
}

#include "moc_tutor_effects_clock.cpp"
