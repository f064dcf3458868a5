#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include "ui/style/vamu_colors.h"

// The roles of the text theme.
enum class TextRole {
    displayLarge,
    displayMedium,
    displaySmall,
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,
};

struct TextStyleToken {
    QString family;
    int pixelSize = 14;
    int weight = 500;
    qreal letterSpacing = 0;  // pixels
    bool strong = false;      // strong colour, else body colour
};

// Raised buttons of the light theme; the dark theme keeps the toolkit default look.
struct RaisedButtonToken {
    QColor fill;
    QColor label;
    qreal radius = 16;
    int paddingHorizontal = 24;
    int paddingVertical = 12;
    int labelWeight = 700;
};

// One complete visual theme: scheme colours, text theme and the token set.
struct AppTheme {
    bool dark = false;
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor surface;
    QColor onSurface;
    QColor pageBackground;
    QColor divider;
    QColor bodyText;
    QColor strongText;
    QColor error;
    RaisedButtonToken raisedButton;
    VamuColors colors;

    [[nodiscard]] static AppTheme lightTheme();
    [[nodiscard]] static AppTheme darkTheme();

    [[nodiscard]] static const TextStyleToken &textStyle(TextRole role);
    // The style's font, with the emoji and CJK families behind it.
    [[nodiscard]] QFont font(TextRole role) const;
    [[nodiscard]] QColor textColor(TextRole role) const;
    [[nodiscard]] QPalette palette() const;
};

// The system bar style for a theme (status and navigation bars, where the platform has them).
struct SystemUiOverlayStyle {
    bool statusBarTransparent = true;
    bool navigationBarTransparent = true;
    bool navigationBarDividerTransparent = true;
    bool navigationBarIconsLight = false;
    bool navigationBarContrastEnforced = true;
    bool statusBarContrastEnforced = false;
    bool statusBarContentLight = false;
    bool operator==(const SystemUiOverlayStyle &) const = default;
};
[[nodiscard]] SystemUiOverlayStyle vamuSystemUiOverlayStyle(bool isDark,
                                                            bool forceLightStatusBar = false);
