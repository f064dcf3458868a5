/*
 * Draws a small flag for a language code with a faint shadow around it, and falls back to a grey
 * box with the upper-case code when the SVG can't be loaded. Painting turns the code into a flag
 * code, then a resource path, then a parsed renderer held in a process-wide map, and finally a
 * raster image from the image cache. The widget is larger than the flag by the bleed of the
 * shadow, so sizeHint and flagRect must work from the same shadow list.
 */
#include "ui/flag_icon.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <memory>

#include "ui/image_cache.h"
#include "ui/painting/box_shadow.h"
#include "ui/style/app_fonts.h"
#include "ui/style/vamu_colors.h"

namespace {

const ShadowList &faintShadow() {
    static const ShadowList shadow = {ShadowToken{QColor(0, 0, 0, 28), QPointF(0, 1), 3, 0}};
    return shadow;
}

// One parsed flag per code for the process.
QSvgRenderer *rendererFor(const QString &path) {
    // Entries are never removed, so the raw pointers handed out stay valid as long as the map
    // lives. The shared pointer also keeps a renderer at its address when the hash grows.
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto found = renderers.find(path);
    if (found == renderers.end())
        found = renderers.insert(path, std::make_shared<QSvgRenderer>(path));
    // A file that fails to load stays in the map as an invalid renderer, so later calls return
    // null without loading it again.
    return found->get()->isValid() ? found->get() : nullptr;
}

}  // namespace

FlagIcon::FlagIcon(QString code, int width, int height, qreal borderRadius, QWidget *parent)
    : QWidget(parent),
      _code(std::move(code)),
      _width(width),
      _height(height),
      _radius(borderRadius) {
    setFixedSize(sizeHint());
    setAccessibleName(_code.toUpper());
}

// The lookup ignores case but takes the whole string: "EN" gives "gb", while "pt-BR" becomes
// "pt-br", isn't in the table and so gives "gb" rather than "pt".
QString FlagIcon::flagCodeFor(QStringView languageCode) {
    static const QHash<QString, QString> flags = {
        {QStringLiteral("en"), QStringLiteral("gb")}, {QStringLiteral("de"), QStringLiteral("de")},
        {QStringLiteral("es"), QStringLiteral("es")}, {QStringLiteral("fr"), QStringLiteral("fr")},
        {QStringLiteral("it"), QStringLiteral("it")}, {QStringLiteral("ja"), QStringLiteral("jp")},
        {QStringLiteral("zh"), QStringLiteral("cn")}, {QStringLiteral("pt"), QStringLiteral("pt")},
        {QStringLiteral("ar"), QStringLiteral("ps")}, {QStringLiteral("sq"), QStringLiteral("al")},
        {QStringLiteral("ru"), QStringLiteral("ru")}, {QStringLiteral("el"), QStringLiteral("gr")},
    };
    return flags.value(languageCode.toString().toLower(), QStringLiteral("gb"));
}

QString FlagIcon::assetPathFor(QStringView languageCode) {
    return u":/res/flags/" + flagCodeFor(languageCode) + u".svg";
}

bool FlagIcon::hasImage() const { return rendererFor(assetPathFor(_code)) != nullptr; }

QSize FlagIcon::sizeHint() const {
    const QMarginsF bleed = BoxShadow::bleed(faintShadow());
    // With a bleed of 4 on each side, a 24 × 18 flag asks for 32 × 26.
    return QSize(_width, _height) + QSize(static_cast<int>(bleed.left() + bleed.right()),
                                          static_cast<int>(bleed.top() + bleed.bottom()));
}

QRectF FlagIcon::flagRect() const {
    const QMarginsF bleed = BoxShadow::bleed(faintShadow());
    return {bleed.left(), bleed.top(), static_cast<qreal>(_width), static_cast<qreal>(_height)};
}

void FlagIcon::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = flagRect();
    QPainterPath frame;
    if (isCircle()) {
        // The circle takes the shorter side and is centred: a 26 × 20 box gives a diameter of 20
        // that starts 3 in from the left edge.
        const qreal d = std::min(box.width(), box.height());
        frame.addEllipse(QRectF(box.center().x() - d / 2, box.center().y() - d / 2, d, d));
    } else {
        frame.addRoundedRect(box, _radius, _radius);
    }
    const qreal shadowRadius = isCircle() ? box.width() / 2 : _radius;
    BoxShadow::paint(painter, frame.boundingRect(), shadowRadius, faintShadow());
    const QString path = assetPathFor(_code);
    if (QSvgRenderer *renderer = rendererFor(path)) {
        // Parsing and drawing a vector flag costs more than the rest of a card: once per
        // look for the process.
        const qreal ratio = devicePixelRatioF();
        // The key holds the inputs that change the pixels. A new input to the drawing below must
        // be added here too, or an image made for another look would be returned.
        const QString key = QStringLiteral("flag:%1/%2x%3/%4/%5/%6")
                                .arg(path)
                                .arg(_width)
                                .arg(_height)
                                .arg(_radius)
                                .arg(isCircle())
                                .arg(ratio);
        const QImage flag = cachedDerivedImage(key, [&] {
            QImage image((box.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter flagPainter(&image);
            flagPainter.setRenderHint(QPainter::Antialiasing);
            // The image starts at the flag's corner while the frame is in widget coordinates, so
            // the clip is moved back by the bleed.
            flagPainter.setClipPath(frame.translated(-box.topLeft()));
            const QSizeF natural = renderer->defaultSize();
            // The larger of the two ratios makes the flag cover the box, and the excess is cut
            // evenly. A 60 × 30 flag in a 24 × 24 box scales by max(0.4, 0.8) = 0.8 to 48 × 24 and
            // is drawn from x = -12.
            const qreal scale =
                std::max(box.width() / natural.width(), box.height() / natural.height());
            const QSizeF covered = natural * scale;
            renderer->render(&flagPainter, QRectF((box.width() - covered.width()) / 2,
                                                  (box.height() - covered.height()) / 2,
                                                  covered.width(), covered.height()));
            return image;
        });
        painter.drawImage(box.topLeft(), flag);
        return;
    }
    painter.setClipPath(frame);
    painter.fillRect(box, Tokens::kPlaceholderGrey);
    painter.setPen(Tokens::kPlaceholderText);
    // The size is 40 % of the height but at least 8: a height of 18 gives 7 and is raised to 8, a
    // height of 30 gives 12.
    painter.setFont(AppFonts::font(AppFonts::kSans.toString(),
                                   std::max(8, static_cast<int>(box.height() * 0.4)), 700));
    painter.drawText(box, Qt::AlignCenter, _code.toUpper());
}

#include "moc_flag_icon.cpp"
