#pragma once

#include <QImage>
#include <QString>
#include <functional>

// Decoded pictures of the application's resources, decoded once per process (QImage shares
// its pixels, so copies are cheap). A missing picture is a null image.
[[nodiscard]] QImage cachedImage(const QString &path);

// Reads the picture into the cache ahead of need, on a thread of its own that runs only while
// the processor has nothing else to do: decoding a window-sized picture takes tens of
// milliseconds, which the first frame of the screen showing it would otherwise wait for. A
// screen that needs it before the read is done waits for that read rather than starting another.
void prepareImage(const QString &path);

// A picture made from resources (scaled to a window, faded, a rendered vector flag), made once
// per key and kept while it is among the recently used; the key names everything the picture
// depends on.
[[nodiscard]] QImage cachedDerivedImage(const QString &key, const std::function<QImage()> &make);

// How many derived pictures the cache keeps now.
[[nodiscard]] qsizetype derivedImagesKept();
