#pragma once

#include <QImage>
#include <QString>

// Decoded pictures of the application's resources, decoded once per process (QImage shares
// its pixels, so copies are cheap). A missing picture is a null image.
[[nodiscard]] QImage cachedImage(const QString &path);
