/*
 * Builds the text labels, icon labels and glass cards of the review screens, with dark or light
 * passed in by the caller. Colours are settled at the time of the call, so a label made for one
 * theme has to be made again for the other.
 */
#include "vocabulary/ui/flashcard_style.h"

#include <QLabel>

#include "ui/glass_container.h"
#include "ui/style/app_fonts.h"
#include "ui/style/tokens.h"
#include "ui/style/vamu_colors.h"

QColor StudyStyle::ink(bool dark) { return dark ? Tokens::kWhite : QColor(0x1B, 0x22, 0x38); }

QColor StudyStyle::muted(bool dark) {
    return dark ? withOpacity(Tokens::kWhite, 0.6) : QColor(0x64, 0x74, 0x8B);
}

QLabel *StudyStyle::label(const QString &text, int pixelSize, int weight, const QColor &colour,
                          bool italic) {
    auto *label = new QLabel(text);
    QFont font = AppFonts::font(AppFonts::kSans.toString(), pixelSize, weight);
    font.setItalic(italic);
    label->setFont(font);
    label->setWordWrap(true);
    // QLabel draws its text in the palette's WindowText role, so the colour needs no style sheet.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QLabel *StudyStyle::icon(Icon icon, const QColor &colour, int size) {
    auto *label = new QLabel;
    label->setPixmap(Icons::make(icon, colour, size).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

GlassContainer *StudyStyle::frostedCard(QWidget *inside, QMargins padding, bool dark,
                                        qreal lightOpacity) {
    GlassLook look;
    look.padding = padding;
    look.blur = 12;
    // lightOpacity counts in the light theme alone; the dark fill is fixed at 0.08.
    look.color =
        dark ? withOpacity(Tokens::kWhite, 0.08) : withOpacity(Tokens::kWhite, lightOpacity);
    return new GlassContainer(inside, look);
}
