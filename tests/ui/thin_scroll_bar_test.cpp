#include "ui/thin_scroll_bar.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>

namespace {

constexpr int kAreaHeight = 300;

struct ThinArea {
    explicit ThinArea(int contentHeight) {
        area.resize(200, kAreaHeight);
        area.setFrameShape(QFrame::NoFrame);
        auto *content = new QWidget;
        content->setFixedHeight(contentHeight);
        area.setWidget(content);
        area.setWidgetResizable(true);
        useThinScrollBar(bar());
        area.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&area));
    }
    QScrollBar &bar() { return *area.verticalScrollBar(); }
    QRect part(QStyle::SubControl part) {
        QStyleOptionSlider option;
        option.initFrom(&bar());
        option.subControls = QStyle::SC_All;
        option.orientation = bar().orientation();
        option.minimum = bar().minimum();
        option.maximum = bar().maximum();
        option.sliderPosition = bar().sliderPosition();
        option.sliderValue = bar().value();
        option.pageStep = bar().pageStep();
        option.singleStep = bar().singleStep();
        return bar().style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar());
    }
    QScrollArea area;
};

// The bar is slim and has no arrows; its thumb's length shows how much of the content is in
// view, never shorter than a finger's width, and it runs from 2 px below the bar's top to 2 px
// above its bottom as the content scrolls.
TEST(ThinScrollBarTest, ThumbShowsTheShareInViewAndTravelsTheWholeBar) {
    const struct {
        int contentHeight;
        int thumb;
    } cases[] = {
        {600, (kAreaHeight - 4) * kAreaHeight / 600},
        {1200, (kAreaHeight - 4) * kAreaHeight / 1200},
        {60000, 32},
    };
    for (const auto &[contentHeight, thumb] : cases) {
        SCOPED_TRACE(contentHeight);
        ThinArea thin(contentHeight);
        EXPECT_EQ(thin.bar().width(), 8);
        EXPECT_EQ(thin.area.viewport()->width(), 200 - 8);
        EXPECT_TRUE(thin.part(QStyle::SC_ScrollBarAddLine).isEmpty());
        EXPECT_TRUE(thin.part(QStyle::SC_ScrollBarSubLine).isEmpty());
        const QRect top = thin.part(QStyle::SC_ScrollBarSlider);
        EXPECT_EQ(top.top(), 2);
        EXPECT_NEAR(top.height(), thumb, 1);
        EXPECT_EQ(top.width(), 8);
        thin.bar().setValue(thin.bar().maximum());
        EXPECT_EQ(thin.part(QStyle::SC_ScrollBarSlider).bottom(), kAreaHeight - 3);
    }
}

// Only the thumb is painted, in a grey that reads on light and dark pages alike: the track
// lets what lies beneath show through.
TEST(ThinScrollBarTest, PaintsTheThumbOnNoTrack) {
    ThinArea thin(1200);
    const QRect thumb = thin.part(QStyle::SC_ScrollBarSlider);
    QImage picture(thin.bar().size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    thin.bar().render(&picture, {}, {}, QWidget::RenderFlags());
    EXPECT_EQ(picture.pixelColor(4, thumb.bottom() + 20), QColor(Qt::white));
    const QColor middle = picture.pixelColor(4, thumb.center().y());
    EXPECT_NEAR(middle.red(), 255 - (255 - 120) * 0.45, 3);
    EXPECT_NEAR(middle.blue(), 255 - (255 - 150) * 0.45, 3);
}

// A click on the track below the thumb turns a page, as on any bar.
TEST(ThinScrollBarTest, AClickBelowTheThumbTurnsAPage) {
    ThinArea thin(1200);
    const QRect thumb = thin.part(QStyle::SC_ScrollBarSlider);
    QTest::mousePress(&thin.bar(), Qt::LeftButton, {}, QPoint(4, thumb.bottom() + 30));
    QTest::mouseRelease(&thin.bar(), Qt::LeftButton, {}, QPoint(4, thumb.bottom() + 30));
    EXPECT_EQ(thin.bar().value(), thin.bar().pageStep());
}

}  // namespace
