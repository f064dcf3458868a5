/*
 * Builds a Spanish B1 roadmap, serialises it to JSON and writes it to a preferences file in a
 * temporary folder, then wires the account services a roadmap page needs around that storage. The
 * user id, language and cache key must agree: `learner-1` and `es` appear in the roadmap, in the
 * current user and in the key. Constructing a learner only fills the cache. `onboard` has to run
 * afterwards to give the profile the matching language and level.
 */
#pragma once

// The roadmap benchmarks' signed-in learner: a roadmap a third of the way through, cached for
// the learner, and a cloud that answers nothing at once.
#include <QTemporaryDir>

#include "account/user_context_service.h"
#include "account/user_profile_cubit.h"
#include "account/user_profile_service.h"
#include "data/account/amplify_user_profile_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "data/storage/local_preferences_service.h"
#include "data/storage/local_storage_service.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/gen_ui_service.h"
#include "support/account_fakes.h"
#include "support/await_task.h"
#include "support/fake_graphql_client.h"
#include "support/fixed_current_user.h"
#include "support/frame_fakes.h"

// Ends in the learner's id and the target language, so a change to either in `roadmapOf`,
// `Learner` or `onboard` has to be made here too.
inline const QString kCacheKey = QStringLiteral("roadmap_obj_learner-1_es");

// A roadmap a learner is a third of the way through, with three satellites per step.
inline Roadmap roadmapOf(int steps) {
    Roadmap roadmap;
    roadmap.id = QStringLiteral("rm-bench");
    roadmap.title = QStringLiteral("Spanish B1: Getting things done");
    roadmap.userId = QStringLiteral("learner-1");
    roadmap.targetLanguage = QStringLiteral("es");
    roadmap.cefrLevel = QStringLiteral("B1");
    roadmap.createdAt = DateTime::utc(2026, 1, 1, 8);
    for (int i = 0; i < steps; ++i) {
        // Integer division rounds down: of 10 steps, 0 to 2 are done and 7 are pending; with fewer
        // than 3 steps none is done.
        const bool done = i < steps / 3;
        RoadmapStep step;
        step.title = QStringLiteral("Step %1: renting a flat").arg(i);
        step.description = QStringLiteral("Ask about the rent, the deposit and the neighbours.");
        step.scenarioContext = QStringLiteral("Housing: viewing a flat, step %1").arg(i);
        step.contentType = QStringLiteral("scenario");
        step.icon = QStringLiteral("bed");
        step.status = done ? QStringLiteral("completed") : QStringLiteral("pending");
        step.generatedContentId = QStringLiteral("scenario-rm-bench-%1").arg(i);
        // The day stays within 1 to 28, so it is valid in February for any number of steps. Step
        // 30 gets 3 February, 10:30. Dates do not rise throughout: step 28 is back on 1 February,
        // before step 27. Pending steps keep the field unset.
        if (done) step.completedAt = DateTime::utc(2026, 2, 1 + i % 28, 10, i % 60);
        QList<RoadmapSatelliteStep> satellites;
        for (const char *type : {"listening", "reading", "tutor_bot"}) {
            RoadmapSatelliteStep satellite;
            satellite.type = QString::fromLatin1(type);
            satellite.title = QStringLiteral("More practice");
            satellite.description = QStringLiteral("A short session on the same topic.");
            satellite.context = QStringLiteral("Housing");
            // One satellite in three is mandatory. All three take the status and completion time
            // of their step, so a completed step has no satellite left open.
            satellite.isMandatory = satellite.type == u"listening";
            satellite.status = step.status;
            if (done) satellite.completedAt = step.completedAt;
            satellites.append(satellite);
        }
        step.satelliteSteps = satellites;
        roadmap.steps.append(step);
    }
    return roadmap;
}

// The cloud answers nothing at once, so a load ends at the cached roadmap.
class SilentRoadmapStore final : public IRoadmapRepository {
public:
    // Saves and updates hand the argument back as if stored, but nothing is kept: a later look-up
    // still finds nothing.
    QCoro::Task<Roadmap> saveRoadmap(Roadmap roadmap) override { co_return roadmap; }
    QCoro::Task<Roadmap> updateRoadmap(Roadmap roadmap) override { co_return roadmap; }
    QCoro::Task<std::optional<Roadmap>> getRoadmap(QString, QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<QList<Roadmap>> listByUser(QString) override { co_return QList<Roadmap>{}; }
    QCoro::Task<std::optional<Roadmap>> getRoadmapByLevel(QString, QString, QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<Roadmap>> getRoadmapById(QString) override { co_return std::nullopt; }
    QCoro::Task<> deleteRoadmap(QString) override { co_return; }
    QCoro::Task<std::optional<ContentGenerationJob>> ensureNodeContent(
        QString, int, std::optional<QString>) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<ContentGenerationJob>> getContentJob(QString) override {
        co_return std::nullopt;
    }
    // The return type has no empty case, so both progress updates answer with a default-made
    // roadmap, without id or steps, rather than the one the caller named.
    QCoro::Task<Roadmap> updateNodeProgress(QString, int, QString, NodeProgressOptions) override {
        co_return Roadmap();
    }
    QCoro::Task<Roadmap> updateSatelliteProgress(QString, int, int, QString,
                                                 SatelliteProgressOptions) override {
        co_return Roadmap();
    }
};

// Finishes at once without a roadmap, so no generation time enters a measurement and the steps
// stay those of the cached roadmap.
class NoGenerator final : public IGenUiService {
public:
    QCoro::Task<std::optional<Roadmap>> generateStartRoadmap(std::optional<QString>, QString,
                                                             int) override {
        co_return std::nullopt;
    }
    QCoro::Task<> prefetchNextLevel(QString, QString) override { co_return; }
};

// One signed-in learner's app, with the roadmap of `steps` steps in the cache.
struct Learner {
    // Members are built in the order they are declared, and the initialisers follow it. The body
    // then loads the storage before writing to it, waiting for each task, so the roadmap is in the
    // cache when the constructor returns.
    explicit Learner(int steps)
        : storage(dir.filePath(QStringLiteral("prefs.json"))),
          preferences(storage, currentUser),
          profileRecords(graphql),
          profileService(profileRecords, currentUser),
          profile(auth, preferences, profileService, listing),
          userContext(profile, userPool, currentUser),
          cachedText(roadmapOf(steps).toJson().toJsonString()) {
        awaitInEventLoop(storage.load());
        awaitInEventLoop(storage.setString(kCacheKey, cachedText));
    }

    // Declared before `storage`, which takes its file path from it, and therefore destroyed after
    // it: the folder outlives what is stored there.
    QTemporaryDir dir;
    LocalStorageService storage;
    // The same id as the roadmap's `userId` and the one inside `kCacheKey`.
    FixedCurrentUser currentUser{QStringLiteral("learner-1")};
    LocalPreferencesService preferences;
    FakeGraphQLClient graphql{FakeGraphQLClient::kEmptyDataForOthers};
    AmplifyUserProfileRepository profileRecords;
    UserProfileService profileService;
    FakeAuthRepository auth;
    // Serves the profile cubit, whereas `store` below is the repository that `RoadmapBenchScreen`
    // gives to its roadmap cubit.
    ListingRoadmapRepository listing;
    UserProfileCubit profile;
    FakeUserPoolClient userPool;
    UserContextService userContext;
    SilentRoadmapStore store;
    NoGenerator generator;
    StepCelebrationService celebrations;
    QString cachedText;
};

// Makes the learner onboarded at B1 in Spanish, so the roadmap page's open() loads that path.
inline void onboard(UserProfileCubit &profile) {
    // Each change is awaited before the next one starts, and the completion mark comes last, when
    // both languages and the level are already set.
    awaitInEventLoop(profile.setNativeLanguage(QStringLiteral("en")));
    awaitInEventLoop(profile.setTargetLanguage(QStringLiteral("es")));
    awaitInEventLoop(profile.setCefrLevel(QStringLiteral("B1")));
    awaitInEventLoop(profile.markOnboardingCompleted());
}
