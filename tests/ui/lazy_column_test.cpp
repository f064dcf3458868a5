#include "ui/lazy_column.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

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

// A change deep inside a built item, on show or scrolled out of view, is measured: its layouts
// tell the column.
TEST(LazyColumn, MeasuresAnItemAgainWhenAWidgetInsideItChanges) {
    LazyColumn column;
    QList<QPointer<QLabel>> labels(100);
    column.setFactory([&labels](int index) {
        auto *item = new QWidget;
        auto *layout = new QVBoxLayout(item);
        auto *inner = new QWidget;
        auto *innerLayout = new QVBoxLayout(inner);
        auto *label = new QLabel(QStringLiteral("short"));
        label->setWordWrap(true);
        innerLayout->addWidget(label);
        layout->addWidget(inner);
        labels[index] = label;
        return item;
    });
    column.reset(100);
    column.resize(400, 300);
    column.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
    QCoreApplication::processEvents();
    ASSERT_FALSE(labels[0].isNull());
    const int shortHeight = column.itemHeight(0);

    // Its layouts pass the change up one level at a time, each in a turn of the event loop.
    labels[0]->setText(kLongText + kLongText);
    EXPECT_TRUE(QTest::qWaitFor([&] { return column.itemHeight(0) > shortHeight; }, 1000));
    const int longHeight = column.itemHeight(0);
    EXPECT_EQ(column.builtItem(0)->height(), longHeight);

    // Out of view it is hidden but kept.
    column.verticalScrollBar()->setValue(600);
    QCoreApplication::processEvents();
    ASSERT_NE(column.builtItem(0), nullptr);
    ASSERT_FALSE(column.builtItem(0)->isVisible());
    labels[0]->setText(QStringLiteral("short"));
    QTest::qWait(20);
    column.verticalScrollBar()->setValue(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return column.itemHeight(0) == shortHeight; }, 1000));
}

}  // namespace
