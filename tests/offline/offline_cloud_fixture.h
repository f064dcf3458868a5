/*
 * Builds the stack for offline downloads against the local cloud: GraphQL client, repositories,
 * catalogue database, audio store, service and cubit. SetUp loads a roadmap through the roadmap
 * cubit and then edits a local copy so that its first two steps point at a listening and a reading
 * session. Members are built in declaration order and passed to later ones, so the order of the
 * fields matters.
 */
#pragma once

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
#include "data/roadmap/amplify_roadmap_generation_repository.h"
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

// A learner's roadmap from the stand-in, whose current step is a listening session and the
// next a reading session, saved for offline use through the real repositories.
class OfflineCloudFixture : public RoadmapLearnerFixture {
protected:
    void SetUp() override {
        generation = std::make_unique<AmplifyRoadmapGenerationRepository>(*http);
        genUi = std::make_unique<GenUiService>(progress, history, *userContext, roadmaps,
                                               *generation, QuotaSignal::instance(), fast, fast);
        roadmapCubit = std::make_unique<RoadmapCubit>(*genUi, *userContext, roadmaps, celebrations,
                                                      storage, currentUser, fast, fast);
        // This load fills the cubit's roadmap state, so it has to finish before the copy is taken.
        ASSERT_TRUE(
            runTask(roadmapCubit->loadAndRefresh(QStringLiteral("A1"), QStringLiteral("es"))).ok());
        ASSERT_TRUE(roadmapCubit->state().roadmap.has_value());
        roadmap = *roadmapCubit->state().roadmap;
        ASSERT_GE(roadmap.steps.size(), 1);
        // The stand-in's roadmap grows one step at a time: the next one is added here.
        if (roadmap.steps.size() < 2) roadmap.steps.append(roadmap.steps.first());
        // The second step may be a plain copy of the first, so type and content id are overwritten
        // on both to tell them apart.
        const QString id = roadmap.id.value_or(QString());
        roadmap.steps[0].contentType = QStringLiteral("listening");
        // Content ids are made of kind, roadmap id and number: a roadmap id of rm-1 gives
        // listening-rm-1-0. Without a roadmap id the middle part is empty.
        roadmap.steps[0].generatedContentId =
            QStringLiteral("listening-") + id + QStringLiteral("-0");
        roadmap.steps[1].contentType = QStringLiteral("reading");
        roadmap.steps[1].generatedContentId =
            QStringLiteral("reading-") + id + QStringLiteral("-0");
    }
    void TearDown() override {
        // Jobs still in flight belong to genUi, so they are waited for before the cubit and the
        // rest of the fixture go away.
        waitUntil([&] { return genUi->jobsInFlight() == 0; });
        roadmapCubit.reset();
    }

    // Comes first because http is made from it, and so it is also the last of this class's members
    // to be destroyed.
    LocalCloudFixture lc;
    std::unique_ptr<HttpGraphQLClient> http = lc.makeClient(QStringLiteral("learner-1"));
    FastTime fast{25};
    AmplifyRoadmapRepository roadmaps{*http, currentUser};
    AmplifyProgressRepository progressRepository{*http};
    LearningProgressService progress{progressRepository};
    AmplifyHistoryRepository history{*http, currentUser};
    std::unique_ptr<AmplifyRoadmapGenerationRepository> generation;
    std::unique_ptr<GenUiService> genUi;
    StepCelebrationService celebrations;
    std::unique_ptr<RoadmapCubit> roadmapCubit;
    Roadmap roadmap;

    QTemporaryDir documentsRoot;
    // The session cache, the database and the audio store are all given this temporary directory,
    // which is removed with the fixture.
    FixedDocumentsDirectory documents{documentsRoot.path()};
    ListeningCacheService sessionCache{documents};
    AmplifyListeningRepository listening{*http, sessionCache, lc.network(), fast, fast};
    AmplifyReadingRepository reading{*http, currentUser};
    AppDatabase database{documents, currentUser};
    LocalOfflineContentRepository catalogue{database};
    LocalListeningAudioRepository audio{documents, currentUser};
    // One object serves both service and cubit, so the two see the same link state.
    FakeOfflineConnectivity connectivity;
    OfflineContentService service{{catalogue, audio, listening, reading, connectivity}};
    OfflineCubit cubit{service, connectivity};
};
