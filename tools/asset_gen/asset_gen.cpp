// Draws the placeholder artwork of the application (logo, lesson placeholder, roadmap
// landscape) into the build's resource folder. Shapes only, so it needs no fonts or display.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

namespace {

const QColor kIndigo(0x4F, 0x46, 0xE5);
const QColor kViolet(0x8B, 0x5C, 0xF6);
const QColor kTeal(0x14, 0xB8, 0xA6);

QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage logo() {
    QImage image = canvas(256, 256);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 256, 256);
    fill.setColorAt(0, kIndigo);
    fill.setColorAt(1, kViolet);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 64, 64);
    QRadialGradient shine(QPointF(90, 70), 150);
    shine.setColorAt(0, QColor(255, 255, 255, 90));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 64, 64);
    QPainterPath v;
    v.moveTo(70, 78);
    v.lineTo(128, 186);
    v.lineTo(186, 78);
    p.setPen(QPen(Qt::white, 30, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(v);
    return image;
}

QImage scenarioNotFound() {
    QImage image = canvas(480, 360);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient halo(QPointF(240, 190), 170);
    halo.setColorAt(0, QColor(0xC7, 0xD2, 0xFE, 200));
    halo.setColorAt(1, QColor(0xC7, 0xD2, 0xFE, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(QPointF(240, 190), 170, 170);
    // A page with a folded corner and a few lines of text.
    QPainterPath page;
    page.moveTo(160, 70);
    page.lineTo(290, 70);
    page.lineTo(330, 110);
    page.lineTo(330, 290);
    page.lineTo(160, 290);
    page.closeSubpath();
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0x94, 0xA3, 0xB8), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(page);
    p.drawLine(QPointF(290, 70), QPointF(290, 110));
    p.drawLine(QPointF(290, 110), QPointF(330, 110));
    p.setPen(QPen(QColor(0xCB, 0xD5, 0xE1), 8, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(185, 140 + i * 30), QPointF(300 - i * 18, 140 + i * 30));
    // A magnifier with a cross in its lens.
    p.setPen(QPen(kIndigo, 14, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(345, 285), QPointF(385, 325));
    p.setBrush(QColor(255, 255, 255, 230));
    p.setPen(QPen(kIndigo, 10));
    p.drawEllipse(QPointF(310, 250), 48, 48);
    p.setPen(QPen(kViolet, 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(294, 234), QPointF(326, 266));
    p.drawLine(QPointF(326, 234), QPointF(294, 266));
    return image;
}

QImage landscape() {
    QImage image = canvas(1600, 900);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 900);
    sky.setColorAt(0, QColor(0xC9, 0xD6, 0xFF));
    sky.setColorAt(0.55, QColor(0xE9, 0xE3, 0xFB));
    sky.setColorAt(1, QColor(0xDC, 0xF2, 0xF3));
    p.fillRect(image.rect(), sky);
    QRadialGradient sun(QPointF(1180, 250), 160);
    sun.setColorAt(0, QColor(255, 244, 214, 255));
    sun.setColorAt(0.6, QColor(255, 226, 180, 160));
    sun.setColorAt(1, QColor(255, 226, 180, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(1180, 250), 160, 160);
    struct Ridge {
        int base;
        int amplitude;
        double phase;
        QColor near;
        QColor far;
    };
    const Ridge ridges[] = {
        {430, 110, 0.4, QColor(0xA5, 0xB4, 0xFC), QColor(0xC7, 0xD2, 0xFE)},
        {540, 90, 1.7, QColor(0x81, 0x8C, 0xF8), QColor(0xA5, 0xB4, 0xFC)},
        {650, 70, 2.9, QColor(0x5E, 0xB8, 0xC4), QColor(0x8E, 0xD1, 0xD6)},
        {760, 55, 4.1, QColor(0x3B, 0x9C, 0xA8), QColor(0x5E, 0xB8, 0xC4)},
    };
    for (const Ridge &ridge : ridges) {
        QPainterPath hill;
        hill.moveTo(0, 900);
        for (int x = 0; x <= 1600; x += 20) {
            const double t = x / 1600.0 * 6.2832;
            const double y =
                ridge.base - ridge.amplitude * (0.6 * std::sin(t * 1.3 + ridge.phase) +
                                                0.4 * std::sin(t * 2.7 + ridge.phase * 2));
            hill.lineTo(x, y);
        }
        hill.lineTo(1600, 900);
        hill.closeSubpath();
        QLinearGradient shade(0, ridge.base - ridge.amplitude, 0, 900);
        shade.setColorAt(0, ridge.far);
        shade.setColorAt(1, ridge.near);
        p.setBrush(shade);
        p.drawPath(hill);
    }
    return image;
}

bool save(const QImage &image, const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (image.save(path)) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vamu_asset_gen OUTPUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = save(logo(), out.filePath(QStringLiteral("res/images/vamu_logo_flat.png")));
    ok = save(scenarioNotFound(),
              out.filePath(QStringLiteral("res/images/scenario_not_found.png"))) &&
         ok;
    ok = save(landscape(), out.filePath(QStringLiteral("res/roadmap_bg_landscape.png"))) && ok;
    return ok ? 0 : 1;
}
