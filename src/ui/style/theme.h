#pragma once

#include <QObject>

#include "ui/motion.h"
#include "ui/style/app_theme.h"

// The theme in force. The root decides light or dark (from the learner's mode) and calls
// setDark; painted views read Theme::current() when they paint and repaint on `changed`.
class Theme final : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] static Theme &instance();
    // The theme in force; while a change animates, its token colours are in between.
    [[nodiscard]] static const AppTheme &current();
    [[nodiscard]] static const VamuColors &colors() { return current().colors; }
    [[nodiscard]] static bool isDark() { return current().dark; }

    // Switches to the light or dark theme; the token colours move over 200 ms (at once with
    // reduced motion). Also sets the application palette.
    void setDark(bool dark);
    // The platform's own preference, for the "system" mode.
    [[nodiscard]] static bool systemPrefersDark();

Q_SIGNALS:
    void changed();

private:
    Theme();
    void step();

    AppTheme _current;
    AppTheme _target;
    VamuColors _from;
    Motion::Timer _frames;
    qint64 _startedAt = 0;
    bool _systemDark;
};
