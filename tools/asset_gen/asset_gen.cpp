// Draws the placeholder artwork of the application (logo, lesson placeholder, roadmap
// landscape, roadmap page backgrounds) into the build's resource folder. Shapes only, so it needs
// no fonts or display.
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

// The logo's gradient runs between these two colours and the magnifier in scenarioNotFound() uses
// them as well, so a change here shows in both pictures.
const QColor kIndigo(0x4F, 0x46, 0xE5);
const QColor kViolet(0x8B, 0x5C, 0xF6);

// A new QImage has uninitialised pixels, so it is cleared before painting; otherwise leftover
// memory would show wherever no shape is drawn.
QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A picture that covers its whole page has no use for an alpha channel: stored without one, it
// decodes straight to the screen's format, where an alpha channel costs a scan and a conversion
// on every first draw.
QImage opaqueCanvas(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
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
    // The shine is painted through the same rounded square as the fill, which keeps it inside the
    // badge: a radius of 150 around x = 90 would otherwise reach past the left edge. Beyond the
    // radius the last stop, with alpha 0, carries on and adds nothing.
    QRadialGradient shine(QPointF(90, 70), 150);
    shine.setColorAt(0, QColor(255, 255, 255, 90));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 64, 64);
    QPainterPath v;
    v.moveTo(70, 78);
    v.lineTo(128, 186);
    v.lineTo(186, 78);
    // Round caps and joins add half the pen width, 15, around the path, so the strokes reach from
    // x = 55 to 201 and stay within the badge's 8 to 248.
    p.setPen(QPen(Qt::white, 30, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this the shine brush would still be set, and drawPath would fill the open path as a
    // triangle.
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
    // The outline cuts straight from (290, 70) to (330, 110), leaving out the top right corner
    // that the fold replaces.
    page.moveTo(160, 70);
    page.lineTo(290, 70);
    page.lineTo(330, 110);
    page.lineTo(330, 290);
    page.lineTo(160, 290);
    page.closeSubpath();
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0x94, 0xA3, 0xB8), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(page);
    // These two edges meet at (290, 110) and, with the diagonal cut, enclose the triangle that
    // reads as the turned corner.
    p.drawLine(QPointF(290, 70), QPointF(290, 110));
    p.drawLine(QPointF(290, 110), QPointF(330, 110));
    p.setPen(QPen(QColor(0xCB, 0xD5, 0xE1), 8, Qt::SolidLine, Qt::RoundCap));
    // Each line ends 18 further left than the one above, at x = 300, 282, 264 and 246, which gives
    // the ragged edge of a paragraph.
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(185, 140 + i * 30), QPointF(300 - i * 18, 140 + i * 30));
    // A magnifier with a cross in its lens.
    p.setPen(QPen(kIndigo, 14, Qt::SolidLine, Qt::RoundCap));
    // The handle is drawn before the lens. It starts about 49.5 from the lens centre (35 across
    // and 35 down), right at the rim of radius 48, so the ring painted afterwards covers the
    // joint.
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
    // One range of hills. The y axis points down, so a larger base lies lower in the picture; far
    // is the colour at crest height and near the colour at the bottom edge.
    struct Ridge {
        int base;
        int amplitude;
        double phase;
        QColor near;
        QColor far;
    };
    // The order is back to front. Every hill is filled down to the bottom edge, so each ridge
    // covers the lower part of those before it; in reverse order the first ridge would hide most
    // of the others.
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
            // Runs from 0 to about one full turn across the picture. The step of 20 divides 1600
            // exactly, so the last point lies on the right edge and the outline drops straight
            // down from there.
            const double t = x / 1600.0 * 6.2832;
            // The weights 0.6 and 0.4 add up to 1, so a crest never leaves base ± amplitude: 320
            // to 540 for the first ridge. At x = 0 that ridge gives 430 - 110 * (0.6 * sin 0.4 +
            // 0.4 * sin 0.8), about 373.
            const double y =
                ridge.base - ridge.amplitude * (0.6 * std::sin(t * 1.3 + ridge.phase) +
                                                0.4 * std::sin(t * 2.7 + ridge.phase * 2));
            hill.lineTo(x, y);
        }
        hill.lineTo(1600, 900);
        hill.closeSubpath();
        // The shading starts at the highest point the ridge can reach, not at its actual crest, so
        // it needs no search for the maximum.
        QLinearGradient shade(0, ridge.base - ridge.amplitude, 0, 900);
        shade.setColorAt(0, ridge.far);
        shade.setColorAt(1, ridge.near);
        p.setBrush(shade);
        p.drawPath(hill);
    }
    return image;
}

// The roadmap page's own background: soft glows on a dark slate or on white.
QImage roadmapPage(bool dark) {
    QImage image = opaqueCanvas(900, 1600);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Paints every pixel with an opaque colour, so the black from opaqueCanvas() does not remain
    // visible.
    p.fillRect(image.rect(), dark ? QColor(0x0F, 0x17, 0x2A) : QColor(0xFF, 0xFF, 0xFF));
    struct Glow {
        QPointF centre;
        qreal radius;
        QColor colour;
    };
    const Glow glows[] = {
        {{120, 180}, 520, dark ? QColor(0x4F, 0x46, 0xE5, 120) : QColor(0xC7, 0xD2, 0xFE, 200)},
        {{820, 620}, 560, dark ? QColor(0x0E, 0x74, 0x90, 110) : QColor(0xCC, 0xFB, 0xF1, 190)},
        {{200, 1250}, 600, dark ? QColor(0x7C, 0x3A, 0xED, 90) : QColor(0xED, 0xE9, 0xFE, 220)},
        {{780, 1500}, 420, dark ? QColor(0x0D, 0x94, 0x88, 80) : QColor(0xE0, 0xF2, 0xFE, 200)},
    };
    p.setPen(Qt::NoPen);
    // The glows are blended in list order where they overlap. Their centres lie near the edges, so
    // the picture cuts parts of them off: the first spans x = -400 to 640.
    for (const Glow &glow : glows) {
        QRadialGradient shade(glow.centre, glow.radius);
        shade.setColorAt(0, glow.colour);
        // Fades to the same hue with alpha 0, so only the opacity changes towards the rim and the
        // circle has no visible edge.
        QColor clear = glow.colour;
        clear.setAlpha(0);
        shade.setColorAt(1, clear);
        p.setBrush(shade);
        p.drawEllipse(glow.centre, glow.radius, glow.radius);
    }
    if (dark) {
        // A sprinkle of faint stars.
        quint32 seed = 7;
        // The seed is a constant, so each run draws the same sky. Every star takes three steps of
        // the generator, for x, y and alpha; one more step inside the loop would move all the
        // stars after it.
        for (int i = 0; i < 90; ++i) {
            // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The lowest bits
            // of such a sequence repeat quickly, so they are shifted out before the remainder is
            // taken: the first step gives 1025555898, shifted 4006077, and x = 177.
            seed = seed * 1664525u + 1013904223u;
            const qreal x = (seed >> 8) % 900;
            seed = seed * 1664525u + 1013904223u;
            const qreal y = (seed >> 8) % 1600;
            seed = seed * 1664525u + 1013904223u;
            // Gives an alpha from 40 to 129, so even the brightest star stays about half
            // transparent.
            const int alpha = 40 + static_cast<int>((seed >> 8) % 90);
            p.setBrush(QColor(255, 255, 255, alpha));
            p.drawEllipse(QPointF(x, y), 1.1, 1.1);
        }
    }
    return image;
}

// A dusk sky over rolling hills with two speech bubbles: the sign-in screens' picture.
QImage loginHero(int width, int height) {
    // Needs no initial fill, because the opaque sky below is painted over the whole picture before
    // anything is blended onto it.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0x31, 0x2E, 0x81));
    sky.setColorAt(0.45, QColor(0x6D, 0x28, 0xD9));
    sky.setColorAt(0.8, QColor(0xF4, 0x72, 0xB6));
    sky.setColorAt(1, QColor(0xFD, 0xBA, 0x74));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    // Positions and radii are fractions of the given size, since main() asks for two different
    // proportions, 1200 by 1400 and 900 by 1600.
    QRadialGradient glow(QPointF(width * 0.7, height * 0.62), width * 0.45);
    glow.setColorAt(0, QColor(255, 214, 170, 200));
    glow.setColorAt(1, QColor(255, 214, 170, 0));
    p.setBrush(glow);
    p.drawEllipse(QPointF(width * 0.7, height * 0.62), width * 0.45, width * 0.45);
    const QColor hills[] = {QColor(0x4C, 0x1D, 0x95), QColor(0x3B, 0x17, 0x64),
                            QColor(0x1E, 0x1B, 0x4B)};
    for (int i = 0; i < 3; ++i) {
        QPainterPath hill;
        // Each hill sits 9% of the height below the one behind it: at a height of 1400 the bases
        // are 1008, 1134 and 1260. They are painted back to front.
        const double base = height * (0.72 + 0.09 * i);
        hill.moveTo(0, height);
        for (int x = 0; x <= width; x += 16) {
            const double t = double(x) / width * 6.2832;
            // Both the wavelength and the phase depend on i, so the three outlines do not run
            // parallel. The swing is 5% of the height either way.
            hill.lineTo(x, base - height * 0.05 * std::sin(t * (1.1 + 0.4 * i) + i * 1.9));
        }
        hill.lineTo(width, height);
        hill.closeSubpath();
        p.setBrush(hills[i]);
        p.drawPath(hill);
    }
    // Draws one speech bubble with three dots. It paints through the shared painter and leaves its
    // brush changed, so anything drawn after a call has to set its own.
    const auto bubble = [&](QRectF box, QColor fill, bool tailLeft) {
        QPainterPath shape;
        shape.addRoundedRect(box, box.height() * 0.45, box.height() * 0.45);
        QPainterPath tail;
        const double tx =
            tailLeft ? box.left() + box.width() * 0.2 : box.right() - box.width() * 0.2;
        // The tail starts 4 pixels above the bottom of the box so that the two shapes overlap and
        // can be joined without a gap. Its measures are plain pixels and do not grow with the
        // picture.
        tail.moveTo(tx - 18, box.bottom() - 4);
        tail.lineTo(tx + (tailLeft ? -30 : 30), box.bottom() + 34);
        tail.lineTo(tx + 18, box.bottom() - 4);
        tail.closeSubpath();
        p.setBrush(fill);
        // Box and tail are united before filling because the colour is translucent; painted
        // separately, their overlap would be blended twice and show as a darker or lighter strip.
        p.drawPath(shape.united(tail));
        // The dots are placed at -1, 0 and 1 times 0.38 of the box height from the centre. In a
        // box 154 high that is 58.5 pixels apart, with a radius of 15.4.
        p.setBrush(QColor(0x4F, 0x46, 0xE5, 150));
        for (int d = 0; d < 3; ++d)
            p.drawEllipse(
                QPointF(box.center().x() + (d - 1) * box.height() * 0.38, box.center().y()),
                box.height() * 0.1, box.height() * 0.1);
    };
    bubble(QRectF(width * 0.12, height * 0.26, width * 0.42, height * 0.11),
           QColor(255, 255, 255, 230), true);
    bubble(QRectF(width * 0.44, height * 0.42, width * 0.4, height * 0.1),
           QColor(0xE0, 0xE7, 0xFF, 210), false);
    return image;
}

// The lesson's daylight backdrop: a pale sky-to-lavender wash with soft coloured glows, quiet
// enough for frosted cards and dark text. Drawn at the size the window starts with, so the first
// lesson of a session draws it without scaling it first.
QImage lessonBackground() {
    const int width = 1280;
    const int height = 800;
    // The glow radii below are written for a picture 1600 wide and scaled by this factor, here
    // 0.8, so 520 becomes 416. Centres are fractions of the size and need no scaling.
    const double unit = width / 1600.0;
    QImage image = opaqueCanvas(width, height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wash(0, 0, width, height);
    wash.setColorAt(0, QColor(0xEE, 0xF4, 0xFF));
    wash.setColorAt(0.5, QColor(0xF3, 0xF0, 0xFF));
    wash.setColorAt(1, QColor(0xEC, 0xFB, 0xF7));
    p.fillRect(image.rect(), wash);
    p.setPen(Qt::NoPen);
    // The colour is taken by value, so it can be turned into its own transparent end stop without
    // touching the caller's.
    const auto glow = [&](QPointF centre, double radius, QColor color) {
        QRadialGradient light(centre, radius);
        light.setColorAt(0, color);
        color.setAlpha(0);
        light.setColorAt(1, color);
        p.setBrush(light);
        p.drawEllipse(centre, radius, radius);
    };
    glow(QPointF(width * 0.12, height * 0.08), 520 * unit, QColor(0xC7, 0xD2, 0xFE, 150));
    glow(QPointF(width * 0.88, height * 0.18), 460 * unit, QColor(0xDD, 0xD6, 0xFE, 140));
    glow(QPointF(width * 0.70, height * 0.92), 560 * unit, QColor(0xA7, 0xF3, 0xD0, 90));
    glow(QPointF(width * 0.05, height * 0.85), 380 * unit, QColor(0xBA, 0xE6, 0xFD, 110));
    return image;
}

// A city at dusk for the landing page's languages: a sky in the city's colours, a sun, a
// row of towers and roofs drawn from a seed, and water or hills in front. Shapes only.
struct CityLook {
    // A bare file name; main() puts the folder in front, and the extension decides the format in
    // which save() writes it.
    const char *file;
    QColor skyTop;
    QColor skyBottom;
    // Used three ways: as it is for the near buildings, mixed with skyBottom for the far ones, and
    // darkened for the water.
    QColor skyline;
    unsigned seed;
};

// Sun, buildings, windows and reflections all draw from one generator started at look.seed. Adding
// or removing a next() call therefore changes everything that is drawn after it.
QImage city(const CityLook &look) {
    const int width = 1024;
    const int height = 768;
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, look.skyTop);
    sky.setColorAt(1, look.skyBottom);
    p.fillRect(image.rect(), sky);
    unsigned state = look.seed;
    // Returns a value from 0 to bound - 1 and advances the captured state. The bound must be above
    // zero, as it is used as a divisor.
    const auto next = [&state](int bound) {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) % unsigned(bound));
    };
    p.setPen(Qt::NoPen);
    // Places the sun between 20% and 79% of the width and 18% and 32% of the height. It is painted
    // before the buildings, so a tall one can stand in front of it.
    const QPointF sun(width * (0.2 + next(60) / 100.0), height * (0.18 + next(15) / 100.0));
    QRadialGradient glow(sun, 220);
    glow.setColorAt(0, QColor(255, 240, 200, 200));
    glow.setColorAt(1, QColor(255, 240, 200, 0));
    p.setBrush(glow);
    p.drawEllipse(sun, 220, 220);
    p.setBrush(QColor(255, 248, 225));
    p.drawEllipse(sun, 46, 46);
    // Two rows of buildings, the far one paler.
    for (int row = 0; row < 2; ++row) {
        QColor color = look.skyline;
        // Mixes 55% skyline with 45% horizon colour to suggest haze. For the Paris look the red
        // part becomes 0.55 * 49 + 0.45 * 251, about 140. The weights add up to 1, so each part
        // stays within the range fromRgbF accepts.
        if (row == 0)
            color = QColor::fromRgbF(color.redF() * 0.55 + look.skyBottom.redF() * 0.45,
                                     color.greenF() * 0.55 + look.skyBottom.greenF() * 0.45,
                                     color.blueF() * 0.55 + look.skyBottom.blueF() * 0.45);
        p.setBrush(color);
        const double base = height * (row == 0 ? 0.70 : 0.80);
        // Starts outside the picture so that the left edge cuts through a building instead of
        // lining up with a wall.
        int x = -20;
        // Always ends, because each building is at least 40 wide; the last one may run past the
        // right edge.
        while (x < width) {
            const int w = 40 + next(70);
            const int h = 60 + next(row == 0 ? 260 : 180);
            QPainterPath building;
            // The body is far taller than what shows: it ends at base + height, below the picture,
            // so no sky appears beneath a building. The near row and the water cover the surplus.
            building.addRect(x, base - h, w, h + height);
            // One of four outcomes has no case of its own and leaves the roof flat.
            switch (next(4)) {
                case 0: {  // a dome
                    // Centred on the roof line, so the dome rises 0.42 of the width above it, 42
                    // pixels for a building 100 wide.
                    building.addEllipse(QPointF(x + w / 2.0, base - h), w * 0.42, w * 0.42);
                    break;
                }
                case 1: {  // a spire
                    QPainterPath spire;
                    spire.moveTo(x + w * 0.3, base - h);
                    // The tip stands 40 to 119 pixels above the roof. Only this case takes an
                    // extra number from the generator.
                    spire.lineTo(x + w * 0.5, base - h - 40 - next(80));
                    spire.lineTo(x + w * 0.7, base - h);
                    spire.closeSubpath();
                    building.addPath(spire);
                    break;
                }
                case 2: {  // a pitched roof
                    QPainterPath roof;
                    // The eaves stick out 4 pixels on either side of the walls.
                    roof.moveTo(x - 4, base - h);
                    roof.lineTo(x + w / 2.0, base - h - w * 0.4);
                    roof.lineTo(x + w + 4, base - h);
                    roof.closeSubpath();
                    building.addPath(roof);
                    break;
                }
                default:
                    break;
            }
            p.drawPath(building.simplified());
            if (row == 1) {  // lit windows
                p.setBrush(QColor(255, 221, 150, 170));
                // Tries a grid of 22 by 16 pixels kept clear of the walls and lights about one
                // window in three. A number is drawn for every grid position, lit or not, so the
                // spacing also affects the buildings that follow.
                for (int wy = int(base - h + 16); wy < base - 10; wy += 22)
                    for (int wx = x + 8; wx < x + w - 10; wx += 16)
                        if (next(3) == 0) p.drawRect(QRectF(wx, wy, 6, 9));
                // Puts the wall colour back, which the next building in this row is painted with.
                p.setBrush(color);
            }
            x += w + next(12);
        }
    }
    // Water in front, with the sun's reflection.
    QLinearGradient water(0, height * 0.86, 0, height);
    water.setColorAt(0, look.skyline.darker(130));
    water.setColorAt(1, look.skyline.darker(200));
    p.fillRect(QRectF(0, height * 0.86, width, height * 0.14), water);
    p.setBrush(QColor(255, 240, 200, 70));
    // Six streaks, 14 pixels apart from about y = 676 to 746. Each starts 60 to 21 pixels left of
    // the sun's centre and is 80 to 139 wide, so all of them pass beneath the sun.
    for (int i = 0; i < 6; ++i)
        p.drawRoundedRect(QRectF(sun.x() - 60 + next(40), height * 0.88 + i * 14, 80 + next(60), 4),
                          2, 2);
    return image;
}

// A friendly portrait for a testimonial: head and shoulders on a soft circle of colour.
QImage portrait(QColor background, QColor skin, QColor hair, QColor shirt, bool longHair) {
    const int size = 256;
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawEllipse(QRectF(0, 0, size, size));
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, size, size));
    // From here on the background circle cuts everything off. The shoulders need this: their
    // ellipse goes down to y = 340 in a picture 256 high.
    p.setClipPath(clip);
    // Long hair is painted first so that shoulders, neck and face, which follow, cover its middle
    // and leave only the sides visible.
    if (longHair) {
        p.setBrush(hair);
        p.drawRoundedRect(QRectF(70, 70, 116, 150), 50, 50);
    }
    p.setBrush(shirt);
    p.drawEllipse(QRectF(40, 180, 176, 160));
    p.setBrush(skin);
    p.drawRoundedRect(QRectF(110, 150, 36, 40), 10, 10);
    p.drawEllipse(QRectF(82, 62, 92, 108));
    p.setBrush(hair);
    QPainterPath top;
    top.moveTo(80, 112);
    // The first curve goes over the skull from temple to temple and peaks at y = 58, just above
    // the head's top at 62. The second returns along the hairline, at about y = 88 in the middle,
    // and closes the shape at its start.
    top.cubicTo(70, 40, 186, 40, 176, 112);
    top.cubicTo(160, 84, 110, 76, 80, 112);
    p.drawPath(top);
    p.setBrush(QColor(0x33, 0x2B, 0x2B));
    p.drawEllipse(QPointF(111, 118), 5, 6);
    p.drawEllipse(QPointF(145, 118), 5, 6);
    p.setPen(QPen(QColor(0x9A, 0x3B, 0x3B), 4, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Going 140
    // degrees from 200 to 340 covers the lower part of the ellipse, which makes a smile.
    p.drawArc(QRectF(110, 124, 36, 22), 200 * 16, 140 * 16);
    return image;
}

// Creates the target folder if needed and lets QImage pick the format from the extension. The
// result of mkpath is not looked at, since a missing folder makes the write itself fail and be
// reported.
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
    // save() stands to the left of && here and below, so it runs even after an earlier failure.
    // With ok first, one failed file would keep all the later ones from being written.
    ok = save(scenarioNotFound(),
              out.filePath(QStringLiteral("res/images/scenario_not_found.png"))) &&
         ok;
    ok = save(landscape(), out.filePath(QStringLiteral("res/roadmap_bg_landscape.png"))) && ok;
    ok = save(lessonBackground(), out.filePath(QStringLiteral("res/lesson_flow_bg.png"))) && ok;
    ok =
        save(roadmapPage(true), out.filePath(QStringLiteral("res/roadmap_page_bg_dark.png"))) && ok;
    ok = save(roadmapPage(false), out.filePath(QStringLiteral("res/roadmap_page_bg_light.png"))) &&
         ok;
    // The light pages of the signed-in learner (dashboard, vocabulary, flashcards) share the
    // soft glows; the dark dashboard backdrop is the flashcards page's too.
    ok = save(roadmapPage(false), out.filePath(QStringLiteral("res/dashboard-bg.png"))) && ok;
    ok = save(roadmapPage(true), out.filePath(QStringLiteral("res/dashboard-dark-bg.png"))) && ok;
    ok = save(loginHero(1200, 1400), out.filePath(QStringLiteral("res/images/login_hero.jpg"))) &&
         ok;
    ok = save(loginHero(900, 1600),
              out.filePath(QStringLiteral("res/images/login_background_mobile.png"))) &&
         ok;
    // The last number of each row is the seed; a different one gives another skyline even with the
    // same colours.
    const CityLook cities[] = {
        {"spanish-madrid.jpg", QColor(0xF9, 0x73, 0x16), QColor(0xFD, 0xE6, 0x8A),
         QColor(0x7C, 0x2D, 0x12), 11},
        {"paris.jpg", QColor(0x63, 0x66, 0xF1), QColor(0xFB, 0xCF, 0xE8), QColor(0x31, 0x2E, 0x81),
         23},
        {"german-berlin.jpg", QColor(0x1E, 0x3A, 0x8A), QColor(0x93, 0xC5, 0xFD),
         QColor(0x1F, 0x29, 0x37), 37},
        {"italian-rome.jpg", QColor(0xEA, 0x58, 0x0C), QColor(0xFE, 0xD7, 0xAA),
         QColor(0x78, 0x35, 0x0F), 41},
        {"japan.jpg", QColor(0xDB, 0x27, 0x77), QColor(0xFC, 0xE7, 0xF3), QColor(0x50, 0x07, 0x24),
         53},
        {"chinese-beijing.jpg", QColor(0xB9, 0x1C, 0x1C), QColor(0xFE, 0xCA, 0xCA),
         QColor(0x45, 0x0A, 0x0A), 67},
        {"portuguese-lisbon.jpg", QColor(0x0E, 0xA5, 0xE9), QColor(0xFE, 0xF3, 0xC7),
         QColor(0x0C, 0x4A, 0x6E), 71},
        {"arabic-cairo.jpg", QColor(0xD9, 0x77, 0x06), QColor(0xFE, 0xF0, 0x8A),
         QColor(0x71, 0x3F, 0x12), 83},
        {"tirana.jpg", QColor(0x7C, 0x3A, 0xED), QColor(0xFD, 0xBA, 0x74), QColor(0x3B, 0x07, 0x64),
         97},
        {"moscow.jpg", QColor(0x0F, 0x17, 0x2A), QColor(0x60, 0xA5, 0xFA), QColor(0x0B, 0x11, 0x20),
         101},
        {"athens.jpg", QColor(0x03, 0x69, 0xA1), QColor(0xE0, 0xF2, 0xFE), QColor(0x1E, 0x3A, 0x5F),
         113},
    };
    for (const CityLook &look : cities)
        ok = save(city(look),
                  out.filePath(QStringLiteral("res/images/") + QString::fromLatin1(look.file))) &&
             ok;
    // The colours are, in order, background, skin, hair and shirt.
    ok = save(portrait(QColor(0xC7, 0xD2, 0xFE), QColor(0xF1, 0xC2, 0x9B), QColor(0x5B, 0x3A, 0x29),
                       QColor(0x4F, 0x46, 0xE5), true),
              out.filePath(QStringLiteral("res/images/testimonial_1.png"))) &&
         ok;
    ok = save(portrait(QColor(0xA7, 0xF3, 0xD0), QColor(0x8D, 0x5A, 0x3B), QColor(0x1F, 0x17, 0x12),
                       QColor(0x05, 0x96, 0x69), false),
              out.filePath(QStringLiteral("res/images/testimonial_2.png"))) &&
         ok;
    ok = save(portrait(QColor(0xFD, 0xE6, 0x8A), QColor(0xE8, 0xB4, 0x8A), QColor(0xA1, 0x62, 0x07),
                       QColor(0xDB, 0x27, 0x77), true),
              out.filePath(QStringLiteral("res/images/testimonial_3.png"))) &&
         ok;
    // 1 means that at least one picture could not be written, as opposed to 2 for a wrong command
    // line.
    return ok ? 0 : 1;
}
