/*
 * Finds the first usable picture in a list of candidates and draws it to fill a card. Both
 * searches rely on naturalSize(), where an empty size marks a candidate to skip; SVG files get
 * theirs from a shared table of parsed renderers, other formats from cachedImage(). cover() passes
 * its drawing step to cachedDerivedImage() under a key that describes the result.
 */
#include "dashboard/ui/dashboard_pictures.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <memory>

#include "ui/image_cache.h"

using namespace Qt::StringLiterals;

namespace DashboardPictures {

namespace {

// Parsed once per path for the process; none for a file that is missing or unreadable.
QSvgRenderer *vectorOf(const QString &path) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> parsed;
    auto found = parsed.find(path);
    if (found == parsed.end()) {
        std::shared_ptr<QSvgRenderer> renderer;
        if (QFile::exists(path)) {
            renderer = std::make_shared<QSvgRenderer>(path);
            if (!renderer->isValid()) renderer.reset();
        }
        // Failures are stored as null too, so a path that failed once is not tried again while the
        // process runs.
        found = parsed.insert(path, renderer);
    }
    // The table keeps ownership; entries are never removed, so the pointer stays good.
    return found->get();
}

bool isVector(const QString &path) { return path.endsWith(u".svg"_s, Qt::CaseInsensitive); }

QSizeF naturalSize(const QString &path) {
    if (isVector(path)) {
        const QSvgRenderer *vector = vectorOf(path);
        return vector ? QSizeF(vector->defaultSize()) : QSizeF();
    }
    return QSizeF(cachedImage(path).size());
}

}  // namespace

QString path(QStringView name) { return u":/res/images/dashboard/"_s + name.toString(); }

QStringList tutorMascots() { return {path(u"ai-tutor-mascot.svg"), path(u"vamu-mascot-new.svg")}; }

QString welcomeCard(bool dark) {
    return path(dark ? u"card-welcome-dark.svg" : u"card-welcome-neutral.svg");
}

QString firstReadable(const QStringList &candidates) {
    for (const QString &candidate : candidates)
        if (!naturalSize(candidate).isEmpty()) return candidate;
    return {};
}

Picture cover(const QStringList &candidates, QSizeF size, qreal ratio) {
    if (size.isEmpty()) return {};
    for (const QString &candidate : candidates) {
        const QSizeF natural = naturalSize(candidate);
        if (natural.isEmpty()) continue;
        // Everything that changes the pixels must be in the key, or one size would be served for
        // another.
        const QString key = u"dashboardPicture:%1/%2x%3/%4"_s.arg(candidate)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(ratio);
        const QImage image = cachedDerivedImage(key, [&] {
            // A 300x120 size at ratio 2 makes 600x240 pixels, while the painter keeps working in
            // 300x120 units.
            QImage made((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            made.setDevicePixelRatio(ratio);
            made.fill(Qt::transparent);
            QPainter painter(&made);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // A 200x100 picture covering 300x300 grows to 600x300 and starts at x = -150, losing
            // 150 at each side.
            const QSizeF covered = natural.scaled(size, Qt::KeepAspectRatioByExpanding);
            const QRectF target(QPointF((size.width() - covered.width()) / 2,
                                        (size.height() - covered.height()) / 2),
                                covered);
            if (isVector(candidate))
                vectorOf(candidate)->render(&painter, target);
            else
                painter.drawImage(target, cachedImage(candidate));
            return made;
        });
        return {image, candidate};
    }
    return {};
}

}  // namespace DashboardPictures
