/*
 * Holds the one live theme and fades its token colours when the mode changes. setDark records the
 * starting colours and the target, then step blends them on each timer tick and emits changed
 * until the target is reached.
 */
#include "ui/style/theme.h"

#include <QApplication>
#include <QPalette>

#include "ui/style/tokens.h"

Theme::Theme()
    : _current(AppTheme::lightTheme()),
      _target(_current),
      _from(_current.colors),
      // Read before this theme sets the application palette, which would answer for it later.
      _systemDark(qGuiApp && QGuiApplication::palette().color(QPalette::Window).lightness() < 128) {
    // The first use of instance() fixes _systemDark, so it must come after the application object
    // exists; without one the answer is false.
    _frames.setInterval(Tokens::Duration::kFrame);
    connect(&_frames, &Motion::Timer::timeout, this, &Theme::step);
}

Theme &Theme::instance() {
    static Theme theme;
    return theme;
}

const AppTheme &Theme::current() { return instance()._current; }

bool Theme::systemPrefersDark() { return instance()._systemDark; }

// A call during a fade starts again from the colours now shown, so reversing midway causes no
// jump.
void Theme::setDark(bool dark) {
    if (_target.dark == dark && _current.dark == dark && !_frames.isActive()) return;
    _from = _current.colors;
    _target = dark ? AppTheme::darkTheme() : AppTheme::lightTheme();
    const VamuColors targetColors = _target.colors;
    // Scheme colours and the dark flag switch at once; only the token colours are held back for
    // the fade.
    _current = _target;
    _current.colors = _from;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setPalette(_target.palette());
    _startedAt = Motion::clock().nowMs();
    if (Motion::duration(Tokens::Duration::kThemeChange).count() == 0) {
        _current.colors = targetColors;
        _frames.stop();
        Q_EMIT changed();
        return;
    }
    _frames.start();
    // Emits changed right away, so views need not wait a frame for the switched fields.
    step();
}

// Progress follows the clock, not the tick count: 50 ms gives t = 0.25, and a late tick at 230 ms
// is capped at 1.
void Theme::step() {
    const auto total = static_cast<qreal>(Tokens::Duration::kThemeChange.count());
    const qreal t = std::min(1.0, static_cast<qreal>(Motion::clock().nowMs() - _startedAt) / total);
    _current.colors = _from.lerp(&_target.colors, t);
    if (t >= 1.0) {
        _current.colors = _target.colors;
        _frames.stop();
    }
    Q_EMIT changed();
}

#include "moc_theme.cpp"
