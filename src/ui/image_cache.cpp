#include "ui/image_cache.h"

#include <QCache>
#include <QHash>

namespace {

// Room for a few full-window backdrops at both themes.
constexpr qsizetype kDerivedBytes = 64 * 1024 * 1024;

}  // namespace

QImage cachedImage(const QString &path) {
    static QHash<QString, QImage> images;
    const auto found = images.constFind(path);
    if (found != images.cend()) return *found;
    const QImage image(path);
    images.insert(path, image);
    return image;
}

QImage cachedDerivedImage(const QString &key, const std::function<QImage()> &make) {
    static QCache<QString, QImage> images(kDerivedBytes);
    if (const QImage *found = images.object(key)) return *found;
    QImage image = make();
    const qsizetype cost = std::max<qsizetype>(1, image.sizeInBytes());
    if (cost <= kDerivedBytes) images.insert(key, new QImage(image), cost);
    return image;
}
