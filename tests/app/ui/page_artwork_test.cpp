#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QString>

#include "app/ui/main_common.h"

using namespace Qt::StringLiterals;

namespace {

// A backdrop that covers its whole page and still carries an alpha channel makes every first
// draw of it scan and convert the picture; the artwork is made without one.
TEST(PageArtworkTest, BackdropsThatCoverTheirPageDecodeWithoutAnAlphaChannel) {
    const QString backdrops[] = {
        u":/res/lesson_flow_bg.png"_s,       u":/res/roadmap_page_bg_light.png"_s,
        u":/res/roadmap_page_bg_dark.png"_s, u":/res/dashboard-bg.png"_s,
        u":/res/dashboard-dark-bg.png"_s,
    };
    for (const QString &path : backdrops) {
        SCOPED_TRACE(path.toStdString());
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_FALSE(image.hasAlphaChannel());
    }
}

// The first lesson of a session would otherwise scale the whole backdrop before it paints.
TEST(PageArtworkTest, TheLessonBackdropIsDrawnAtTheSizeTheWindowStartsWith) {
    QImageReader reader(u":/res/lesson_flow_bg.png"_s);
    EXPECT_EQ(reader.size(), kDefaultWindowSize);
}

}  // namespace
