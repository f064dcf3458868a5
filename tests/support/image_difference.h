#pragma once

#include <QImage>
#include <algorithm>
#include <cstdlib>

// The largest difference of one colour channel, alpha included, between two images of one size,
// compared unpremultiplied: a faint pixel of the wrong colour counts as much as a solid one.
inline int largestChannelDifference(const QImage &a, const QImage &b) {
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}
