/*
 * Blurs an image with three box filters in a row, which together come close to a Gaussian.
 * blurImage takes the widths from boxWidths and, for each, runs boxRows into a scratch buffer and
 * boxColumns back into the image. Both slide running sums along, so the work per pixel does not
 * grow with the radius.
 */
#include "ui/painting/blur.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Widths of three box filters whose repeated use approximates a Gaussian of sigma.
std::array<int, 3> boxWidths(qreal sigma) {
    const int passes = 3;
    const qreal ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    // Widths stay odd so that each window has a centre pixel. For sigma 2 the ideal is 4.12, lower
    // becomes 3 and upper 5; m comes to 2, giving 3, 3 and 5.
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const qreal m = std::round(
        (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) /
        (-4.0 * lower - 4.0));
    std::array<int, 3> widths{};
    for (int i = 0; i < passes; ++i) widths[static_cast<std::size_t>(i)] = i < m ? lower : upper;
    return widths;
}

// The running sums of one box window, one per channel, divided by the window through a
// fixed-point reciprocal: a division per channel and pixel costs more than the whole rest.
struct Window {
    std::uint32_t a = 0, r = 0, g = 0, b = 0;
    void add(QRgb p) {
        a += qAlpha(p);
        r += qRed(p);
        g += qGreen(p);
        b += qBlue(p);
    }
    void remove(QRgb p) {
        a -= qAlpha(p);
        r -= qRed(p);
        g -= qGreen(p);
        b -= qBlue(p);
    }
};

std::uint64_t reciprocal(int window) {
    // Rounded up so that exact quotients survive the shift: a sum of 765 over a window of 3 gives
    // 255, where a reciprocal rounded down would give 254.
    return ((std::uint64_t{1} << 32) + std::uint64_t(window) - 1) / std::uint64_t(window);
}

int scaled(std::uint32_t sum, std::uint64_t inverse) { return int((sum * inverse) >> 32); }

// One box pass along each row; pixels beyond the edges count as transparent.
void boxRows(const QRgb *in, qsizetype inStride, QRgb *out, qsizetype outStride, int width,
             int height, int radius) {
    const std::uint64_t inverse = reciprocal(2 * radius + 1);
    for (int y = 0; y < height; ++y) {
        const QRgb *row = in + y * inStride;
        QRgb *target = out + y * outStride;
        Window window;
        // Loads the right half of the first window. In the loop each pixel is written first, then
        // the one radius + 1 ahead enters and the one radius behind leaves. That last read needs
        // the original value, so in and out must be different buffers.
        for (int i = 0; i <= radius && i < width; ++i) window.add(row[i]);
        for (int x = 0; x < width; ++x) {
            target[x] = qRgba(scaled(window.r, inverse), scaled(window.g, inverse),
                              scaled(window.b, inverse), scaled(window.a, inverse));
            if (x + radius + 1 < width) window.add(row[x + radius + 1]);
            if (x - radius >= 0) window.remove(row[x - radius]);
        }
    }
}

// One box pass down each column, a row at a time so that memory is read in order.
void boxColumns(const QRgb *in, qsizetype inStride, QRgb *out, qsizetype outStride, int width,
                int height, int radius) {
    const std::uint64_t inverse = reciprocal(2 * radius + 1);
    // One window per column, all moved down together; otherwise the steps are those of boxRows.
    std::vector<Window> windows(static_cast<std::size_t>(width));
    const auto addRow = [&](int y) {
        const QRgb *row = in + y * inStride;
        for (int x = 0; x < width; ++x) windows[static_cast<std::size_t>(x)].add(row[x]);
    };
    for (int y = 0; y <= radius && y < height; ++y) addRow(y);
    for (int y = 0; y < height; ++y) {
        QRgb *target = out + y * outStride;
        for (int x = 0; x < width; ++x) {
            const Window &window = windows[static_cast<std::size_t>(x)];
            target[x] = qRgba(scaled(window.r, inverse), scaled(window.g, inverse),
                              scaled(window.b, inverse), scaled(window.a, inverse));
        }
        if (y + radius + 1 < height) addRow(y + radius + 1);
        if (y - radius >= 0) {
            const QRgb *row = in + (y - radius) * inStride;
            for (int x = 0; x < width; ++x) windows[static_cast<std::size_t>(x)].remove(row[x]);
        }
    }
}

}  // namespace

// Radius 10 gives about 6.27.
qreal sigmaForBlurRadius(qreal radius) { return radius > 0 ? radius * 0.57735 + 0.5 : 0; }

void blurImage(QImage &image, qreal sigma) {
    if (sigma <= 0 || image.isNull()) return;
    // Averaging needs premultiplied colour; otherwise transparent pixels would lend their hidden
    // colour to their neighbours.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    std::vector<QRgb> scratch(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    auto *pixels = reinterpret_cast<QRgb *>(image.bits());
    // Strides count pixels, not bytes, and a row may be longer than width.
    const qsizetype stride = image.bytesPerLine() / 4;
    for (int box : boxWidths(sigma)) {
        const int radius = (box - 1) / 2;
        // A width of 1 changes nothing. For sigma 0.5 all three widths are 1, so the image stays
        // as it was.
        if (radius <= 0) continue;
        boxRows(pixels, stride, scratch.data(), width, width, height, radius);
        boxColumns(scratch.data(), width, pixels, stride, width, height, radius);
    }
}
