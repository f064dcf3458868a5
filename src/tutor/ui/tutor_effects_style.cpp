/*
 * Builds the shared text label and the pill button whose caption is such a label recoloured dark.
 * Both come back without a parent, so the caller has to place them in a layout or give them one.
 */
#include "tutor/ui/tutor_effects_style.h"

#include <QLabel>

#include "frame/i18n/transloco.h"
#include "ui/frame_button.h"
#include "ui/style/tokens.h"

namespace TutorEffectsStyle {

FrameButton *whitePillButton(const QString &key, const QString &objectName) {
    FrameButton::Look look;
    look.fill = [](const AppTheme &, bool hovered) {
        return hovered ? QColor(0xF1, 0xF5, 0xF9) : QColor(Qt::white);
    };
    look.border = [](const AppTheme &, bool) { return QColor(Qt::transparent); };
    look.radius = 24;
    look.padding = QMargins(Tokens::Space::kXl, 14, Tokens::Space::kXl, 14);
    auto *button = new FrameButton(look);
    button->setObjectName(objectName);
    auto *label = whiteText(QString(), 16, QFont::Bold);
    label->setObjectName(objectName + QStringLiteral("Label"));
    // whiteText() has already put white into the palette, which would vanish on the white fill, so
    // the text role is replaced with ink.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kInk);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    Transloco::bind(label, "text", key);
    // The caption belongs to the child label, so the button needs its own binding to have a name
    // for assistive tools.
    Transloco::bind(button, "accessibleName", key);
    button->add(label, 1, Qt::AlignCenter);
    return button;
}

QLabel *whiteText(const QString &text, int pixelSize, int weight, qreal opacity) {
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    label->setWordWrap(true);
    QColor color(Qt::white);
    color.setAlphaF(float(opacity));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

}  // namespace TutorEffectsStyle
