#pragma once

#include <QImage>

// An approximate Gaussian blur (three box passes each way) of a premultiplied ARGB image, in
// place. sigma is the Gaussian's standard deviation in pixels; 0 or less leaves the image.
void blurImage(QImage &image, qreal sigma);

// The standard deviation that a blur radius stands for, as the toolkits of the design use it.
[[nodiscard]] qreal sigmaForBlurRadius(qreal radius);
