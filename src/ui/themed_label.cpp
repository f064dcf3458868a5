/*
 * Derives a label's font and colour from its role, with optional overrides for weight and colour.
 * Each setter stores its value and calls restyle(), which also runs on every theme change, so both
 * are recomputed together from the current state.
 */
#include "ui/themed_label.h"

#include "ui/style/app_fonts.h"
#include "ui/style/theme.h"

ThemedLabel::ThemedLabel(const QString &text, TextRole role, QWidget *parent)
    : QLabel(text, parent), _role(role) {
    setTextFormat(Qt::PlainText);
    restyle();
    connect(&Theme::instance(), &Theme::changed, this, &ThemedLabel::restyle);
}

void ThemedLabel::setRole(TextRole role) {
    _role = role;
    restyle();
}

void ThemedLabel::setColorPicker(ColorPicker picker) {
    _color = std::move(picker);
    restyle();
}

void ThemedLabel::setWeight(int weight) {
    _weight = weight;
    restyle();
}

void ThemedLabel::restyle() {
    const AppTheme &theme = Theme::current();
    const TextStyleToken &style = AppTheme::textStyle(_role);
    // A set weight rebuilds the font from the role's other measures; without one the theme's own
    // font is used.
    const QFont font =
        _weight ? AppFonts::font(style.family, style.pixelSize, *_weight, style.letterSpacing)
                : theme.font(_role);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, _color ? _color(theme) : theme.textColor(_role));
    setPalette(palette);
}

void ThemedLabel::paintEvent(QPaintEvent *event) {
    // QLabel paints the text itself whenever the picture reports that it did not.
    if (!_picture.paint(*this)) QLabel::paintEvent(event);
}

void ThemedLabel::hideEvent(QHideEvent *event) {
    QLabel::hideEvent(event);
    _picture.drop();
}

#include "moc_themed_label.cpp"
