/*
 * Operates the offline panel through clicks, keys and mouse events, with a real OfflineCubit over
 * the shared fixture behind it. Input on a row, switch or dialog goes to the cubit, and the panel
 * redraws from the state that results, so tests wait first for the cubit and then for the widgets.
 * No translations are loaded, which is why texts are compared with their keys. Later tests open
 * the panel as a sheet and follow its height through keys, drags and window resizing.
 */
#include "offline/ui/offline_content_panel.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "offline/offline_cubit.h"
#include "offline/offline_fixture.h"
#include "support/wait_until.h"
#include "ui/alert_dialog.h"
#include "ui/download_button_widget.h"
#include "ui/glass_container.h"
#include "ui/window_overlay.h"

using namespace Qt::StringLiterals;

namespace {

class OfflineContentPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The panel must start from a loaded catalogue, or its first rows would depend on timing.
        ASSERT_TRUE(waitUntil([&] { return !cubit.state().isLoading; }));
        window.resize(800, 900);
        window.show();
    }
    // Fills the catalogue with a listening and a reading entry. A failed ASSERT leaves this helper
    // but not the calling test, so the row count is worth asserting there too.
    void downloadTwo() {
        RoadmapStep listening;
        listening.title = u"Market"_s;
        listening.contentType = u"listening"_s;
        listening.generatedContentId = u"ls-1"_s;
        RoadmapStep reading = listening;
        reading.title = u"Letters"_s;
        reading.contentType = u"reading"_s;
        reading.generatedContentId = u"rs-1"_s;
        Roadmap roadmap;
        roadmap.steps = {listening, reading};
        ASSERT_EQ(*runTask(cubit.downloadCurrentAndNext(roadmap)).value,
                  CascadeDownloadResult::success);
    }

    OfflineDevice device{u"user-1"_s};
    OfflineCubit cubit{device.service, device.connectivity};
    // Declared after the cubit and therefore destroyed before it. Panels given this window as
    // parent are deleted with it, while the cubit they observe still exists.
    QWidget window;
    int downloads = 0;
};

TEST_F(OfflineContentPanelTest, ShowsTheEmptyStateAndTheTilesFollowTheConnection) {
    OfflineContentPanel panel(cubit, [this] { ++downloads; });
    EXPECT_TRUE(panel.rows().isEmpty());
    EXPECT_FALSE(panel.emptyView()->isHidden());
    EXPECT_EQ(panel.storageLabel()->text(), u"0 B / 100 MB"_s);
    EXPECT_TRUE(panel.downloadTile()->isEnabled());
    panel.downloadTile()->click();
    EXPECT_EQ(downloads, 1);

    // Losing the connection disables downloading, but cleanup works on local data and stays
    // available.
    device.connectivity.announce(false);
    EXPECT_FALSE(panel.downloadTile()->isEnabled());
    EXPECT_TRUE(panel.cleanupTile()->isEnabled());
    EXPECT_TRUE(panel.statusLabel()->text().contains(u"common.offline"));
}

TEST_F(OfflineContentPanelTest, ListsEntriesAndDeletesThemByKeyAndBySwipe) {
    downloadTwo();
    auto *panel = new OfflineContentPanel(cubit, {}, &window);
    panel->resize(600, 1200);
    panel->show();
    ASSERT_EQ(panel->rows().size(), 2);
    OfflineEntryRow *first = panel->rows().first();
    // The fixture saves entries as of 1 May 2024, long enough ago for the date to appear as month
    // and day instead of a relative text.
    EXPECT_TRUE(first->subtitle().endsWith(u" • 5/1"));
    EXPECT_EQ(first->statusButton()->status(), OfflineDownloadStatus::downloaded);

    first->setFocus();
    QTest::keyClick(first, Qt::Key_Delete);
    // Deletion is asynchronous: the state loses the entry first, and the row count is awaited
    // separately.
    ASSERT_TRUE(waitUntil([&] { return cubit.state().cachedItems.size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 1; }));

    // Fetched again, since the earlier pointer may belong to the row that was deleted.
    OfflineEntryRow *row = panel->rows().first();
    // Copied now because the row may be gone when the failure message is printed.
    const QString remaining = row->contentId();
    // The swipe runs leftwards from 5 pixels inside the right edge to x = 5, nearly the full width
    // of the row.
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(row->width() - 5, 20));
    // Built by hand so that it reports the left button as held, and sent directly so the row
    // handles it before the release.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 20), row->mapToGlobal(QPointF(5, 20)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &move);
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(5, 20));
    ASSERT_TRUE(waitUntil([&] { return cubit.state().cachedItems.isEmpty(); }))
        << remaining.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !panel->emptyView()->isHidden(); }));
}

TEST_F(OfflineContentPanelTest, TheSwitchAndTheClearDialogCallTheHolder) {
    downloadTwo();
    auto *panel = new OfflineContentPanel(cubit, {}, &window);
    panel->show();
    EXPECT_TRUE(panel->wifiSwitch()->isChecked());
    // The click takes effect synchronously, hence no wait before checking the cubit and the
    // service.
    panel->wifiSwitch()->click();
    EXPECT_FALSE(cubit.state().settings.wifiOnlyDownloads);
    EXPECT_FALSE(device.service.settings().wifiOnlyDownloads);

    panel->clearAllButton()->click();
    // Clearing asks for confirmation first; nothing is removed until the dialog's own button,
    // found by its key, is clicked.
    ASSERT_EQ(AlertDialog::openOn(panel).size(), 1);
    AlertDialog::openOn(panel).first()->button(u"clear"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return cubit.state().cachedItems.isEmpty(); }));
    EXPECT_EQ(cubit.state().storageUsedBytes, 0);
}

TEST_F(OfflineContentPanelTest, TheStorageBarWarnsAboveEightyPercent) {
    OfflineStorageBar bar;
    // The bar's colour changes at the same exclusive limit as the state's warning: 80.0 keeps the
    // normal fill, 80.1 gets the warning one.
    bar.setPercent(80.0);
    EXPECT_NE(bar.fillColor(), QColor(0xF9, 0x73, 0x16));
    bar.setPercent(80.1);
    EXPECT_EQ(bar.fillColor(), QColor(0xF9, 0x73, 0x16));
}

TEST(OfflineContentPanelDates, TodayYesterdayDaysAgoAndMonthDay) {
    // Passing the present in as a value makes the results independent of the day the test runs.
    const DateTime now = DateTime::local(2024, 3, 16, 12, 0, 0);
    EXPECT_EQ(OfflineContentPanel::formatDate(std::nullopt, now), QString());
    EXPECT_EQ(OfflineContentPanel::formatDate(now.addSeconds(-3600), now), u"common.date.today"_s);
    EXPECT_EQ(OfflineContentPanel::formatDate(now.addDays(-1), now), u"common.date.yesterday"_s);
    // Six days back is the last relative text checked; seven days before 16 March is 9 March and
    // is written "3/9".
    EXPECT_EQ(OfflineContentPanel::formatDate(now.addDays(-6), now), u"common.date.days_ago"_s);
    EXPECT_EQ(OfflineContentPanel::formatDate(now.addDays(-7), now), u"3/9"_s);
}

TEST_F(OfflineContentPanelTest, ShowOpensASheetOnTheWindow) {
    auto *overlay = OfflineContentPanel::open(&window, cubit, {});
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(WindowOverlay::openOn(&window).size(), 1);
    EXPECT_NE(overlay->findChild<OfflineContentPanel *>(), nullptr);
}

// The sheet starts at 85 % of the window's height; its grip, dragged or moved with the keys,
// sets the height between 50 % and 95 %.
TEST_F(OfflineContentPanelTest, TheGripResizesTheSheetBetweenHalfAndNearlyAllOfTheWindow) {
    // At a height of 1000, one percent of the window is 10 pixels, which keeps the expected
    // differences whole.
    window.resize(800, 1000);
    auto *overlay = OfflineContentPanel::open(&window, cubit, {});
    ASSERT_NE(overlay, nullptr);
    auto *grip = overlay->findChild<OfflineSheetGrip *>(u"offlineSheetGrip"_s);
    ASSERT_NE(grip, nullptr);
    EXPECT_FALSE(grip->accessibleName().isEmpty());
    EXPECT_TRUE(grip->focusPolicy() & Qt::TabFocus);
    auto *scroll = overlay->findChild<QWidget *>(u"offlinePanelScroll"_s);
    ASSERT_NE(scroll, nullptr);
    const auto sheetShare = [&] { return grip->fraction(); };
    EXPECT_DOUBLE_EQ(sheetShare(), 0.85);
    // Later checks compare differences from this height, not absolute values, since the scroll
    // area need not fill the whole sheet.
    const int start = scroll->height();
    const int cardAtStart = overlay->panel()->height();

    struct Key {
        Qt::Key key;
        double share;
    };
    // Arrows move the share by 0.05, while Page Up and Page Down jump to the limits. The third Up
    // and the Down after Page Down check that the share stops at 0.95 and 0.50.
    const QList<Key> keys{{Qt::Key_Up, 0.90},       {Qt::Key_Up, 0.95},   {Qt::Key_Up, 0.95},
                          {Qt::Key_PageDown, 0.50}, {Qt::Key_Down, 0.50}, {Qt::Key_Up, 0.55},
                          {Qt::Key_PageUp, 0.95}};
    grip->setFocus();
    for (const Key &key : keys) {
        QTest::keyClick(grip, key.key);
        // Repeated steps of 0.05 are not exact in binary floating point, so a small tolerance is
        // allowed.
        EXPECT_NEAR(sheetShare(), key.share, 1e-9) << key.key;
    }
    // The scroll area gets its new height from a later layout pass, whereas the share changes at
    // once.
    ASSERT_TRUE(waitUntil([&] { return scroll->height() > start; }));
    const int tallest = scroll->height();
    EXPECT_EQ(tallest - start, 100) << "ten percent of a window 1000 high";
    EXPECT_EQ(overlay->panel()->height() - cardAtStart, 100) << "the card follows at once";

    // Dragged down by 300 it stops at half the window; dragged up far it stops at 95 %.
    const auto drag = [&](int dy) {
        QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(10, 10));
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 10 + dy),
                         grip->mapToGlobal(QPointF(10, 10 + dy)), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grip, &move);
        QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(10, 10 + dy));
    };
    // 300 of 1000 pixels is 0.30, so the share falls from 0.95 to 0.65.
    drag(300);
    EXPECT_NEAR(sheetShare(), 0.65, 1e-9);
    // Another 0.40 would give 0.25, but the lower limit holds it at 0.50. The scroll area is then
    // (0.95 - 0.50) * 1000 = 450 pixels below its tallest.
    drag(400);
    EXPECT_NEAR(sheetShare(), 0.50, 1e-9);
    ASSERT_TRUE(waitUntil([&] { return scroll->height() == tallest - 450; }));
    drag(-2000);
    EXPECT_NEAR(sheetShare(), 0.95, 1e-9);

    // The sheet keeps its share of a window that changes its height.
    window.resize(800, 800);
    // At the same share the sheet goes from 950 to 760 pixels, a loss of 190.
    ASSERT_TRUE(waitUntil([&] { return scroll->height() == tallest - 190; }));
    EXPECT_NEAR(sheetShare(), 0.95, 1e-9);
}

}  // namespace
