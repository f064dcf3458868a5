#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The dashboard's artwork: vector pictures drawn once per size and pixel ratio and kept, as
// parsing and drawing one cost more than the rest of a card on every paint.
namespace DashboardPictures {

// The learning options' backgrounds, the tutor card's backdrop and its mascot, with the
// mascot drawn when the tutor's own cannot be read.
[[nodiscard]] QString path(QStringView name);
[[nodiscard]] QStringList tutorMascots();
// The narrow welcome card's artwork: night for the dark theme, a neutral morning for the light.
[[nodiscard]] QString welcomeCard(bool dark);

// The first candidate that can be read, or an empty path when none can.
[[nodiscard]] QString firstReadable(const QStringList &candidates);

struct Picture {
    QImage image;
    QString path;
};

// The first candidate that can be read, scaled to cover the size (centred, cropped) at the
// ratio; a null image and an empty path when none can, and the caller draws without it.
[[nodiscard]] Picture cover(const QStringList &candidates, QSizeF size, qreal ratio);

}  // namespace DashboardPictures
