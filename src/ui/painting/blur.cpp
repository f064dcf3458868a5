#include "ui/painting/blur.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

// Widths of three box filters whose repeated use approximates a Gaussian of sigma.
std::array<int, 3> boxWidths(qreal sigma) {
    const int passes = 3;
    const qreal ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const qreal m = std::round(
        (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) /
        (-4.0 * lower - 4.0));
    std::array<int, 3> widths{};
    for (int i = 0; i < passes; ++i) widths[static_cast<std::size_t>(i)] = i < m ? lower : upper;
    return widths;
}

// One box pass over a line of count pixels spaced stride apart.
void boxLine(const QRgb *in, QRgb *out, int count, int stride, int radius) {
    if (radius <= 0) {
        for (int i = 0; i < count; ++i) out[i * stride] = in[i * stride];
        return;
    }
    const int window = 2 * radius + 1;
    std::array<int, 4> sum{};
    auto add = [&sum](QRgb p, int sign) {
        sum[0] += sign * qAlpha(p);
        sum[1] += sign * qRed(p);
        sum[2] += sign * qGreen(p);
        sum[3] += sign * qBlue(p);
    };
    auto at = [&](int i) -> QRgb { return (i < 0 || i >= count) ? 0u : in[i * stride]; };
    for (int i = -radius; i <= radius; ++i) add(at(i), 1);
    for (int i = 0; i < count; ++i) {
        out[i * stride] = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
        add(at(i + radius + 1), 1);
        add(at(i - radius), -1);
    }
}

}  // namespace

qreal sigmaForBlurRadius(qreal radius) { return radius > 0 ? radius * 0.57735 + 0.5 : 0; }

void blurImage(QImage &image, qreal sigma) {
    if (sigma <= 0 || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    std::vector<QRgb> scratch(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    auto *pixels = reinterpret_cast<QRgb *>(image.bits());
    const qsizetype stride = image.bytesPerLine() / 4;
    for (int box : boxWidths(sigma)) {
        const int radius = (box - 1) / 2;
        for (int y = 0; y < height; ++y)
            boxLine(pixels + y * stride, scratch.data() + static_cast<qsizetype>(y) * width, width,
                    1, radius);
        for (int x = 0; x < width; ++x)
            boxLine(scratch.data() + x, pixels + x, height, static_cast<int>(stride), radius);
    }
}
