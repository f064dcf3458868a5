/*
 * Takes a listening and a reading step through the whole offline life: download, listing, deletion
 * of one entry, clearing of the rest. It runs on the cloud fixture and its repositories, and each
 * stage starts from the state the former one left, so the stages cannot be reordered.
 */
#include <gtest/gtest.h>

#include "offline/offline_cloud_fixture.h"

using namespace Qt::StringLiterals;

namespace {

using OfflineCloudTest = OfflineCloudFixture;

TEST_F(OfflineCloudTest, TheCurrentAndNextStepsAreSavedListedDeletedAndCleared) {
    const auto outcome = runTask(cubit.downloadCurrentAndNext(roadmap));
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    EXPECT_EQ(*outcome.value, CascadeDownloadResult::success)
        << toString(*outcome.value).toStdString();

    const QList<OfflineContentItem> items = cubit.state().cachedItems;
    ASSERT_EQ(items.size(), 2);
    // Both returns must give the same type for the lambda to compile; an empty optional means no
    // entry of that type.
    const auto listed = [&](OfflineContentType type) {
        for (const OfflineContentItem &item : items)
            if (item.contentType == type) return std::optional(item);
        return std::optional<OfflineContentItem>();
    };
    const std::optional<OfflineContentItem> listeningEntry = listed(OfflineContentType::listening);
    const std::optional<OfflineContentItem> readingEntry = listed(OfflineContentType::reading);
    ASSERT_TRUE(listeningEntry && readingEntry);
    EXPECT_EQ(listeningEntry->status, OfflineDownloadStatus::downloaded);
    EXPECT_GT(listeningEntry->sizeBytes, 0);
    // The step id carries the zero-based position in the roadmap: step_0 for the first, step_1 for
    // the second.
    EXPECT_EQ(listeningEntry->roadmapStepId, u"step_0"_s);
    EXPECT_EQ(readingEntry->roadmapStepId, u"step_1"_s);
    // Listening is counted by its stored audio and reading by its recorded size.
    EXPECT_EQ(cubit.state().storageUsedBytes,
              *runTask(audio.getTotalCacheSize()).value + readingEntry->sizeBytes);
    EXPECT_EQ(OfflineCubit::entryFor(cubit.state(), roadmap.steps.at(0), 0)->contentId,
              listeningEntry->contentId);

    ASSERT_TRUE(runTask(cubit.deleteContent(listeningEntry->contentId)).ok());
    EXPECT_EQ(cubit.state().cachedItems.size(), 1);
    // The entry that remains is the reading text, which has no audio, so the audio store must be
    // down to 0.
    EXPECT_EQ(*runTask(audio.getTotalCacheSize()).value, 0);
    ASSERT_TRUE(runTask(cubit.clearAllContent()).ok());
    EXPECT_TRUE(cubit.state().cachedItems.isEmpty());
    EXPECT_EQ(cubit.state().storageUsedBytes, 0);
}

}  // namespace
