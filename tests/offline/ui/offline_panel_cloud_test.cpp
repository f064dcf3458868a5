// The offline panel against the stand-in: its download tile saves the roadmap's current step
// through the real repositories, shows the download's progress while it runs and the saved
// entry once done.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScopeGuard>

#include "frame/i18n/app_localizations.h"
#include "frame/i18n/transloco.h"
#include "offline/offline_cloud_fixture.h"
#include "offline/ui/offline_content_panel.h"

using namespace Qt::StringLiterals;

namespace {

using OfflinePanelCloudTest = OfflineCloudFixture;

TEST_F(OfflinePanelCloudTest, TheDownloadTileShowsItsProgressAndThenTheSavedStep) {
    // In English, so the subtitle names the step.
    Transloco::setCurrent(AppLocalizations::forLocale(QLocale(u"en"_s)));
    const auto untranslated = qScopeGuard([] { Transloco::setCurrent(nullptr); });
    ASSERT_TRUE(waitUntil([&] { return !cubit.state().isLoading; }));
    QWidget window;
    window.resize(700, 1200);
    auto *panel = new OfflineContentPanel(
        cubit, [this] { cubit.preloadRoadmapLessons(roadmap); }, &window);
    panel->resize(700, 1200);
    window.show();
    ASSERT_TRUE(panel->rows().isEmpty());
    EXPECT_FALSE(panel->emptyView()->isHidden());

    // What the tile shows at each state of the holder, the panel having drawn it.
    struct Seen {
        bool busy;
        bool enabled;
        double progress;
        QString subtitle;
    };
    QList<Seen> seen;
    QObject::connect(&cubit, &OfflineCubit::stateChanged, panel, [&](const OfflineState &state) {
        seen.append({panel->downloadTile()->isBusy(), panel->downloadTile()->isEnabled(),
                     state.downloadProgress, panel->downloadTile()->subtitle()});
    });
    panel->downloadTile()->click();
    ASSERT_TRUE(waitUntil([&] {
        return !cubit.state().isDownloading && !cubit.state().isLoading &&
               !cubit.state().cachedItems.isEmpty();
    }));

    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(seen.first().busy);
    EXPECT_FALSE(seen.first().enabled);
    EXPECT_EQ(seen.first().progress, 0.0);
    bool partway = false;
    bool titled = false;
    for (const Seen &step : seen) {
        partway = partway || (step.busy && step.progress > 0.0 && step.progress < 1.0);
        titled = titled || (step.busy && step.subtitle.contains(roadmap.steps.first().title));
    }
    EXPECT_TRUE(partway) << "the ring showed a fraction while the step downloaded";
    EXPECT_TRUE(titled) << "the subtitle named the step being saved";
    EXPECT_FALSE(seen.last().busy);
    EXPECT_TRUE(seen.last().enabled);

    // Done: the current step is listed with its size, and the storage line counts it.
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 1; }));
    EXPECT_EQ(panel->rows().first()->contentId(), roadmap.steps.first().generatedContentId);
    EXPECT_TRUE(panel->emptyView()->isHidden());
    EXPECT_FALSE(panel->downloadTile()->isBusy());
    EXPECT_GT(cubit.state().storageUsedBytes, 0);
    EXPECT_FALSE(panel->storageLabel()->text().startsWith(u"0 B"_s))
        << panel->storageLabel()->text().toStdString();
}

}  // namespace
