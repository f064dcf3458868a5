#include "ui/lazy_column.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QTest>

namespace {

const QString kLongText = QStringLiteral(
    "A sentence long enough to wrap onto several lines when the column is narrow, and onto "
    "fewer when it is wide, so its height tells the width it was measured for.");

// A column of wrapped labels that remembers which items it was asked to build.
struct Column {
    explicit Column(int count) {
        column.setFactory([this](int index) {
            built.append(index);
            auto *label = new QLabel(kLongText);
            label->setWordWrap(true);
            return label;
        });
        column.reset(count);
    }

    [[nodiscard]] int builtNow() const {
        int now = 0;
        for (int i = 0; i < column.count(); ++i) now += column.builtItem(i) ? 1 : 0;
        return now;
    }

    LazyColumn column;
    QList<int> built;
};

TEST(LazyColumn, BuildsNothingWhileHiddenThenMeasuresAtTheShownWidth) {
    Column list(50);
    list.column.resize(120, 600);
    EXPECT_TRUE(list.built.isEmpty());

    list.column.resize(700, 600);
    list.column.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list.column));
    ASSERT_FALSE(list.built.isEmpty());
    EXPECT_EQ(list.built.first(), 0);

    QLabel probe(kLongText);
    probe.setWordWrap(true);
    const int width = list.column.viewport()->width();
    EXPECT_EQ(list.column.itemHeight(0), probe.heightForWidth(width));
    EXPECT_EQ(list.column.builtItem(0)->width(), width);
}

TEST(LazyColumn, ThousandsOfItemsBuildOnlyThoseNearTheVisiblePart) {
    Column list(5000);
    list.column.resize(700, 600);
    list.column.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list.column));
    // The visible part and half of it again below.
    const int nearby = 2 * list.column.viewport()->height() / list.column.itemHeight(0) + 2;
    const int atTop = list.builtNow();
    EXPECT_GT(atTop, 0);
    EXPECT_LE(atTop, nearby);

    list.column.scrollToItem(4000, 0, std::chrono::milliseconds(0));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(list.column.builtItem(4000), nullptr);
    EXPECT_EQ(list.column.builtItem(0), nullptr);
    // Kept: a few screens above and below, for scrolling back.
    EXPECT_LE(list.builtNow(), 7 * nearby);
}

}  // namespace
