// The keyboard across the kit: Enter presses the focused button, a ring shows where the
// keyboard is, and rows that wrap start at the right edge right to left.
#include "ui/keyboard_access.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "ui/vamu_button.h"
#include "ui/wrap_layout.h"

using namespace Qt::StringLiterals;

namespace {

TEST(KeyboardAccess, EnterPressesTheFocusedButtonAndARingFollowsTheKeyboardOnly) {
    KeyboardAccess::install();
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *field = new QLineEdit;
    auto *plain = new QPushButton(u"Plain"_s);
    auto *kit = new VamuButton(u"Kit"_s, VamuButton::Variant::Filled);
    for (QWidget *control : {static_cast<QWidget *>(field), static_cast<QWidget *>(plain),
                             static_cast<QWidget *>(kit)})
        column->addWidget(control);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), plain);
    ASSERT_NE(KeyboardAccess::visibleRing(), nullptr);
    EXPECT_EQ(KeyboardAccess::visibleRing()->parentWidget(), plain);
    EXPECT_EQ(KeyboardAccess::visibleRing()->geometry(), plain->rect());

    QSignalSpy plainClicks(plain, &QAbstractButton::clicked);
    QSignalSpy kitClicks(kit, &QAbstractButton::clicked);
    // Each press shows the button down for a moment before it clicks.
    QTest::keyClick(plain, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return plainClicks.size() == 1; }, 2000));
    QTest::keyClick(plain, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return plainClicks.size() == 2; }, 2000));
    QTest::keyClick(plain, Qt::Key_Space);
    ASSERT_EQ(plainClicks.size(), 3);
    QTest::keyClick(plain, Qt::Key_Return, Qt::ControlModifier);

    // The kit's button draws its own ring; none is added over it.
    QTest::keyClick(plain, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), kit);
    EXPECT_EQ(KeyboardAccess::visibleRing(), nullptr);
    QTest::keyClick(kit, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return kitClicks.size() == 1; }, 2000));
    EXPECT_EQ(plainClicks.size(), 3) << "a modified Enter presses nothing";

    // A click ends the ring until a key is pressed again.
    plain->setFocus(Qt::TabFocusReason);
    ASSERT_NE(KeyboardAccess::visibleRing(), nullptr);
    QTest::mouseClick(field, Qt::LeftButton);
    plain->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(KeyboardAccess::visibleRing(), nullptr);
}

TEST(WrapLayout, RowsStartAtTheRightEdgeRightToLeft) {
    QWidget holder;
    holder.setLayoutDirection(Qt::RightToLeft);
    auto *layout = new WrapLayout(&holder, 10, false);
    QList<QWidget *> items;
    for (int i = 0; i < 3; ++i) {
        auto *item = new QWidget;
        item->setFixedSize(100, 30);
        layout->addWidget(item);
        items.append(item);
    }
    holder.resize(250, 100);
    holder.show();
    layout->setGeometry(holder.rect());
    EXPECT_EQ(items[0]->geometry(), QRect(150, 0, 100, 30));
    EXPECT_EQ(items[1]->geometry(), QRect(40, 0, 100, 30));
    EXPECT_EQ(items[2]->geometry(), QRect(150, 40, 100, 30));
}

}  // namespace
