#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/documents_directory.h"
#include "data/database/app_database.h"
#include "data/history/amplify_history_repository.h"
#include "data/listening/amplify_listening_repository.h"
#include "data/listening/listening_cache_service.h"
#include "data/offline/local_listening_audio_repository.h"
#include "data/offline/local_offline_content_repository.h"
#include "data/progress/amplify_progress_repository.h"
#include "data/quota/quota_signal.h"
#include "data/reading/amplify_reading_repository.h"
#include "data/roadmap/amplify_roadmap_repository.h"
#include "offline/offline_cubit.h"
#include "offline/offline_fixture.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/gen_ui_service.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/roadmap_cubit.h"
#include "roadmap/roadmap_learner_fixture.h"
#include "support/local_cloud_fixture.h"
#include "support/test_time.h"
#include "support/wait_until.h"

using namespace Qt::StringLiterals;

namespace {

// A learner's roadmap from the stand-in, whose current step is a listening session and the
// next a reading session, saved for offline use through the real repositories.
class OfflineCloudTest : public RoadmapLearnerFixture {
protected:
    void SetUp() override {
        genUi = std::make_unique<GenUiService>(progress, history, *userContext, roadmaps, *http,
                                               QuotaSignal::instance(), fast, fast);
        roadmapCubit = std::make_unique<RoadmapCubit>(*genUi, *userContext, roadmaps, celebrations,
                                                      storage, currentUser, fast, fast);
        ASSERT_TRUE(runTask(roadmapCubit->loadAndRefresh(u"A1"_s, u"es"_s)).ok());
        ASSERT_TRUE(roadmapCubit->state().roadmap.has_value());
        roadmap = *roadmapCubit->state().roadmap;
        ASSERT_GE(roadmap.steps.size(), 1);
        // The stand-in's roadmap grows one step at a time: the next one is added here.
        if (roadmap.steps.size() < 2) roadmap.steps.append(roadmap.steps.first());
        const QString id = roadmap.id.value_or(QString());
        roadmap.steps[0].contentType = u"listening"_s;
        roadmap.steps[0].generatedContentId = u"listening-"_s + id + u"-0";
        roadmap.steps[1].contentType = u"reading"_s;
        roadmap.steps[1].generatedContentId = u"reading-"_s + id + u"-0";
    }
    void TearDown() override {
        waitUntil([&] { return genUi->jobsInFlight() == 0; });
        roadmapCubit.reset();
    }

    LocalCloudFixture lc;
    std::unique_ptr<HttpGraphQLClient> http = lc.makeClient(u"learner-1"_s);
    FastTime fast{25};
    AmplifyRoadmapRepository roadmaps{*http, currentUser};
    AmplifyProgressRepository progressRepository{*http};
    LearningProgressService progress{progressRepository};
    AmplifyHistoryRepository history{*http, currentUser};
    std::unique_ptr<GenUiService> genUi;
    StepCelebrationService celebrations;
    std::unique_ptr<RoadmapCubit> roadmapCubit;
    Roadmap roadmap;

    QTemporaryDir documentsRoot;
    FixedDocumentsDirectory documents{documentsRoot.path()};
    ListeningCacheService sessionCache{documents};
    AmplifyListeningRepository listening{*http, sessionCache, lc.network(), fast, fast};
    AmplifyReadingRepository reading{*http, currentUser};
    AppDatabase database{documents, currentUser};
    LocalOfflineContentRepository catalogue{database};
    LocalListeningAudioRepository audio{documents, currentUser};
    FakeOfflineConnectivity connectivity;
    OfflineContentService service{{catalogue, audio, listening, reading, connectivity}};
    OfflineCubit cubit{service, connectivity};
};

TEST_F(OfflineCloudTest, TheCurrentAndNextStepsAreSavedListedDeletedAndCleared) {
    const auto outcome = runTask(cubit.downloadCurrentAndNext(roadmap));
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    EXPECT_EQ(*outcome.value, CascadeDownloadResult::success)
        << toString(*outcome.value).toStdString();

    const QList<OfflineContentItem> items = cubit.state().cachedItems;
    ASSERT_EQ(items.size(), 2);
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
    EXPECT_EQ(listeningEntry->roadmapStepId, u"step_0"_s);
    EXPECT_EQ(readingEntry->roadmapStepId, u"step_1"_s);
    EXPECT_EQ(cubit.state().storageUsedBytes,
              *runTask(audio.getTotalCacheSize()).value + readingEntry->sizeBytes);
    EXPECT_EQ(OfflineCubit::entryFor(cubit.state(), roadmap.steps.at(0), 0)->contentId,
              listeningEntry->contentId);

    ASSERT_TRUE(runTask(cubit.deleteContent(listeningEntry->contentId)).ok());
    EXPECT_EQ(cubit.state().cachedItems.size(), 1);
    EXPECT_EQ(*runTask(audio.getTotalCacheSize()).value, 0);
    ASSERT_TRUE(runTask(cubit.clearAllContent()).ok());
    EXPECT_TRUE(cubit.state().cachedItems.isEmpty());
    EXPECT_EQ(cubit.state().storageUsedBytes, 0);
}

}  // namespace
