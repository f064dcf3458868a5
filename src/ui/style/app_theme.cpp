/*
 * Turns fixed colour values and one table of text styles into a light and a dark AppTheme, then
 * derives fonts, text colours and the Qt palette from them. Each factory call builds a fresh
 * value, and nothing here applies it to the application. The text styles are shared by both
 * themes, so a role's font does not depend on the theme, while its colour does.
 */
#include "ui/style/app_theme.h"

#include <array>

#include "ui/style/app_fonts.h"
#include "ui/style/tokens.h"

namespace {

// fromRgba keeps the top byte as alpha, where constructing a QColor directly from a QRgb would
// make it opaque. The dark divider 0x1AFFFFFF needs this: its alpha is 26 of 255, about 10 %
// white.
QColor argbAppTheme(QRgb value) { return QColor::fromRgba(value); }

// The row number is the numeric value of TextRole, so the rows must stay in the enum's order:
// titleMedium is 7 and gets the 16 px sans row of weight 800.
const std::array<TextStyleToken, 15> &textStyles() {
    const QString serif = AppFonts::kSerif.toString();
    const QString sans = AppFonts::kSans.toString();
    // Spacing is in pixels and does not follow a changed size by itself. The first six rows come
    // to -0.02 of the size (57 gives -1.14), the 22 px row to -0.015.
    static const std::array<TextStyleToken, 15> styles = {{
        {serif, 57, 500, -1.14, true},
        {serif, 45, 500, -0.9, true},
        {serif, 36, 500, -0.72, true},
        {serif, 32, 500, -0.64, true},
        {serif, 28, 500, -0.56, true},
        {serif, 24, 500, -0.48, true},
        {serif, 22, 500, -0.33, true},
        {sans, 16, 800, 0, true},
        {sans, 14, 800, 0, true},
        {sans, 16, 500, 0, false},
        {sans, 14, 500, 0, false},
        {sans, 12, 500, 0, false},
        {sans, 14, 700, 0, false},
        {sans, 12, 700, 0, false},
        {sans, 11, 700, 0, false},
    }};
    return styles;
}

}  // namespace

// strongText, bodyText and surface equal textPrimary, textSecondary and surface of VamuColors, in
// both themes, but are separate literals: keeping them equal means editing both places.
AppTheme AppTheme::lightTheme() {
    AppTheme theme;
    theme.dark = false;
    theme.primary = argbAppTheme(0xFF4F46E5);
    theme.onPrimary = Tokens::kWhite;
    theme.secondary = argbAppTheme(0xFF5D5C72);
    theme.surface = argbAppTheme(0xFFFFFFFF);
    theme.onSurface = argbAppTheme(0xFF525E7D);
    theme.pageBackground = argbAppTheme(0xFFF8FAFC);
    theme.divider = argbAppTheme(0xFFE2E8F0);
    theme.bodyText = argbAppTheme(0xFF525E7D);
    theme.strongText = argbAppTheme(0xFF1B2238);
    theme.error = argbAppTheme(0xFFBA1A1A);
    theme.raisedButton = {argbAppTheme(0xFF4F46E5), Tokens::kWhite, 16, 24, 12, 700};
    theme.colors = VamuColors::light();
    return theme;
}

AppTheme AppTheme::darkTheme() {
    AppTheme theme;
    theme.dark = true;
    theme.primary = argbAppTheme(0xFF8B7BEF);
    theme.onPrimary = argbAppTheme(0xFF1B1457);
    theme.secondary = argbAppTheme(0xFF25BECB);
    theme.surface = argbAppTheme(0xFF16242E);
    theme.onSurface = argbAppTheme(0xFFAEBBCB);
    theme.pageBackground = argbAppTheme(0xFF07121A);
    theme.divider = argbAppTheme(0x1AFFFFFF);
    theme.bodyText = argbAppTheme(0xFFAEBBCB);
    theme.strongText = argbAppTheme(0xFFF1F4FA);
    theme.error = argbAppTheme(0xFFFFB4AB);
    // No raised-button override in the dark theme: the scheme's primary carries the fill.
    theme.raisedButton = {argbAppTheme(0xFF8B7BEF), argbAppTheme(0xFF1B1457), 16, 24, 12, 700};
    theme.colors = VamuColors::dark();
    return theme;
}

// The reference stays valid because the table is static. A value cast from outside the enum's 0 to
// 14 makes at() throw std::out_of_range.
const TextStyleToken &AppTheme::textStyle(TextRole role) {
    return textStyles().at(static_cast<std::size_t>(role));
}

QFont AppTheme::font(TextRole role) const {
    const TextStyleToken &style = textStyle(role);
    return AppFonts::font(style.family, style.pixelSize, style.weight, style.letterSpacing);
}

QColor AppTheme::textColor(TextRole role) const {
    return textStyle(role).strong ? strongText : bodyText;
}

// The result mixes scheme and token colours, so it should come from a finished theme;
// Theme::setDark calls it on the target, not on the half-blended current one.
QPalette AppTheme::palette() const {
    QPalette palette;
    palette.setColor(QPalette::Window, pageBackground);
    palette.setColor(QPalette::WindowText, strongText);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::AlternateBase, colors.accentSoft);
    palette.setColor(QPalette::Text, bodyText);
    palette.setColor(QPalette::PlaceholderText, colors.textTertiary);
    palette.setColor(QPalette::Button, surface);
    palette.setColor(QPalette::ButtonText, strongText);
    palette.setColor(QPalette::BrightText, Tokens::kWhite);
    palette.setColor(QPalette::Highlight, primary);
    palette.setColor(QPalette::HighlightedText, onPrimary);
    palette.setColor(QPalette::Link, colors.accentText);
    palette.setColor(QPalette::LinkVisited, colors.accentText);
    palette.setColor(QPalette::ToolTipBase, surface);
    palette.setColor(QPalette::ToolTipText, strongText);
    palette.setColor(QPalette::Light, colors.glassHighlight);
    palette.setColor(QPalette::Midlight, colors.borderSubtle);
    palette.setColor(QPalette::Mid, colors.borderStrong);
    palette.setColor(QPalette::Dark, colors.textMuted);
    palette.setColor(QPalette::Shadow, Tokens::kBlack);
    // setColor without a group writes to all groups, so these disabled overrides must come after
    // the calls above or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, colors.textMuted);
    return palette;
}

// The two flags differ only for a light theme with forceLightStatusBar: light status bar content,
// but navigation icons that are not light.
SystemUiOverlayStyle vamuSystemUiOverlayStyle(bool isDark, bool forceLightStatusBar) {
    SystemUiOverlayStyle style;
    style.navigationBarIconsLight = isDark;
    style.statusBarContentLight = isDark || forceLightStatusBar;
    return style;
}
