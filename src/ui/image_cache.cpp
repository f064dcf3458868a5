#include "ui/image_cache.h"

#include <QCache>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <future>
#include <memory>

namespace {

// Room for a few full-window backdrops at both themes.
constexpr qsizetype kDerivedBytes = 64 * 1024 * 1024;

// Each picture read or being read, by path. A reader that comes second waits for the first.
struct Pictures {
    QMutex lock;
    QHash<QString, std::shared_future<QImage>> byPath;
};

Pictures &pictures() {
    static Pictures all;
    return all;
}

// The read of `path` when it is the first to ask for it, else none.
std::shared_ptr<std::promise<QImage>> claim(const QString &path,
                                            std::shared_future<QImage> *earlier) {
    Pictures &all = pictures();
    const QMutexLocker locked(&all.lock);
    const auto found = all.byPath.constFind(path);
    if (found != all.byPath.cend()) {
        *earlier = *found;
        return nullptr;
    }
    auto read = std::make_shared<std::promise<QImage>>();
    all.byPath.insert(path, read->get_future().share());
    return read;
}

QImage readInto(std::promise<QImage> &read, const QString &path) {
    QImage image;
    try {
        image = QImage(path);
    } catch (...) {
        // Out of memory: the picture is missing, as an unreadable one would be.
    }
    read.set_value(image);
    return image;
}

QCache<QString, QImage> &derivedImages() {
    static QCache<QString, QImage> images(kDerivedBytes);
    return images;
}

}  // namespace

QImage cachedImage(const QString &path) {
    std::shared_future<QImage> earlier;
    const std::shared_ptr<std::promise<QImage>> read = claim(path, &earlier);
    if (!read) return earlier.get();
    return readInto(*read, path);
}

void prepareImage(const QString &path) {
    std::shared_future<QImage> earlier;
    std::shared_ptr<std::promise<QImage>> read = claim(path, &earlier);
    if (!read) return;
    QThread *reader = QThread::create([read, path] { (void)readInto(*read, path); });
    QObject::connect(reader, &QThread::finished, reader, &QObject::deleteLater);
    reader->start(QThread::IdlePriority);
}

QImage cachedDerivedImage(const QString &key, const std::function<QImage()> &make) {
    QCache<QString, QImage> &images = derivedImages();
    if (const QImage *found = images.object(key)) return *found;
    QImage image = make();
    const qsizetype cost = std::max<qsizetype>(1, image.sizeInBytes());
    if (cost <= kDerivedBytes) images.insert(key, new QImage(image), cost);
    return image;
}

qsizetype derivedImagesKept() { return derivedImages().size(); }
