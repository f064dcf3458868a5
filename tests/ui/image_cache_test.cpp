#include "ui/image_cache.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A picture read ahead is the file's, and is kept: the file is not read again.
TEST(ImageCache, APreparedPictureIsTheFilesAndIsKept) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("artwork.png"));
    QImage drawn(40, 30, QImage::Format_RGB32);
    drawn.fill(QColor(200, 120, 40));
    drawn.setPixelColor(39, 29, QColor(10, 20, 30));
    ASSERT_TRUE(drawn.save(path));

    prepareImage(path);
    // Waits for the read ahead if it is still going.
    const QImage read = cachedImage(path);
    ASSERT_EQ(read.size(), drawn.size());
    EXPECT_EQ(read.pixelColor(0, 0), QColor(200, 120, 40));
    EXPECT_EQ(read.pixelColor(39, 29), QColor(10, 20, 30));

    ASSERT_TRUE(QFile::remove(path));
    prepareImage(path);
    EXPECT_EQ(cachedImage(path).cacheKey(), read.cacheKey());
}

TEST(ImageCache, AMissingPictureReadAheadIsNull) {
    const QString path = QStringLiteral(":/no/such/picture.png");
    prepareImage(path);
    EXPECT_TRUE(cachedImage(path).isNull());
}

}  // namespace
