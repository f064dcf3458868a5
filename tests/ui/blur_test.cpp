/*
 * Checks the blur on small generated images by reading pixels back: it spreads evenly, adds no
 * opacity, treats the outside as transparent and leaves an image alone at radius 0. square makes
 * the image, and totalAlpha sums its opacity so that before and after can be compared.
 */
#include "ui/painting/blur.h"

#include <gtest/gtest.h>

namespace {

QImage square(int side, QRgb fill) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

qint64 totalAlpha(const QImage &image) {
    qint64 total = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) total += qAlpha(image.pixel(x, y));
    return total;
}

}  // namespace

TEST(BlurTest, ABlotSpreadsEvenlyAndKeepsItsInk) {
    // Wide enough that nothing reaches the edges.
    QImage image = square(61, 0);
    // A block of 5 by 5 opaque pixels centred on (30, 30), so its ink is 25 × 255 = 6375.
    for (int y = 28; y <= 32; ++y)
        for (int x = 28; x <= 32; ++x) image.setPixel(x, y, qRgba(255, 255, 255, 255));
    QImage wide = image;
    const qint64 ink = totalAlpha(image);
    blurImage(image, 2);
    EXPECT_LT(qAlpha(image.pixel(30, 30)), 255);
    // x = 34 lies two pixels outside the block, which ends at 32.
    EXPECT_GT(qAlpha(image.pixel(30, 30)), qAlpha(image.pixel(34, 30)));
    for (int d = 1; d <= 8; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(image.pixel(30 - d, 30), image.pixel(30 + d, 30));
        EXPECT_EQ(image.pixel(30, 30 - d), image.pixel(30, 30 + d));
    }
    // Each pass floors its averages: a little ink is lost, never gained.
    EXPECT_LE(totalAlpha(image), ink);
    // At least 5737 of the 6375 must remain.
    EXPECT_GE(totalAlpha(image), ink * 9 / 10);
    // A wider blur spreads further.
    blurImage(wide, 6);
    // Ten pixels past the block: within reach of radius 6, beyond that of radius 2.
    EXPECT_GT(qAlpha(wide.pixel(42, 30)), 0);
    EXPECT_EQ(qAlpha(image.pixel(42, 30)), 0);
}

TEST(BlurTest, AnEvenAreaStaysEvenAndEdgesFadeIntoTransparency) {
    QImage image = square(40, qRgba(255, 255, 255, 255));
    blurImage(image, 3);
    EXPECT_EQ(image.pixel(20, 20), qRgba(255, 255, 255, 255));
    EXPECT_LT(qAlpha(image.pixel(0, 20)), 255) << "beyond the edge counts as transparent";
    // Premultiplied colour never exceeds its alpha.
    for (int x = 0; x < 40; ++x) {
        // The top row is faded by the edge and includes both corners.
        const QRgb p = image.pixel(x, 0);
        EXPECT_LE(qRed(p), qAlpha(p)) << x;
    }
    QImage still = square(8, qRgba(10, 20, 30, 40));
    blurImage(still, 0);
    EXPECT_EQ(still, square(8, qRgba(10, 20, 30, 40)));
}
