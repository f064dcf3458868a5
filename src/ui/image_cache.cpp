#include "ui/image_cache.h"

#include <QHash>

QImage cachedImage(const QString &path) {
    static QHash<QString, QImage> images;
    const auto found = images.constFind(path);
    if (found != images.cend()) return *found;
    const QImage image(path);
    images.insert(path, image);
    return image;
}
