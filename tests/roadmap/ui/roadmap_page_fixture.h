/*
 * Puts a roadmap page on screen for tests, fed by a local cloud whose traffic they can steer and
 * count. A request goes from the services through the repositories to `cloud`, which wraps a real
 * HTTP client of `lc`, and the answer ends up in the cubit's state, which the page shows. The
 * constructor wires the services and publishes what the route factories look up through the
 * registry. A test prepares the cloud and profile first, then calls open(), then waitForRoadmap()
 * before it reads the page. The free functions at the end make steps for roadmaps that
 * storeInCloud() saves.
 */
#pragma once

#include <QDir>
#include <QJsonDocument>
#include <QTest>
#include <memory>

#include "account/placement_level_service.h"
#include "app/ui/app_routes.h"
#include "data/history/amplify_history_repository.h"
#include "data/progress/amplify_progress_repository.h"
#include "data/quota/quota_signal.h"
#include "data/roadmap/amplify_roadmap_generation_repository.h"
#include "data/roadmap/amplify_roadmap_repository.h"
#include "frame/i18n/app_localizations.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/service_registry.h"
#include "frame/ui/navigation_host.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/gen_ui_service.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/roadmap_cubit.h"
#include "roadmap/roadmap_learner_fixture.h"
#include "roadmap/ui/roadmap_page.h"
#include "support/fake_graphql_client.h"
#include "support/local_cloud_fixture.h"
#include "support/test_time.h"
#include "ui/style/theme.h"

// A signed-in learner of Spanish whose app talks to the stand-in: the real roadmap services
// and holder, the real router, navigation host and route factories, time twenty-five times
// faster. The window opens on "/roadmap".
class RoadmapPageFixture : public RoadmapLearnerFixture {
protected:
    // English is set first because the tests compare shown texts word for word. Generation,
    // service and cubit are then built in that order, each taking a reference to the one before.
    RoadmapPageFixture() {
        Transloco::setCurrent(AppLocalizations::forLocale(QLocale(QStringLiteral("en"))));
        generation = std::make_unique<AmplifyRoadmapGenerationRepository>(cloud);
        genUi = std::make_unique<GenUiService>(progress, history, *userContext, roadmaps,
                                               *generation, QuotaSignal::instance(), fast, fast);
        cubit = std::make_unique<RoadmapCubit>(*genUi, *userContext, roadmaps, celebrations,
                                               storage, currentUser, fast, fast);
        // The registry receives plain addresses: the objects belong to this fixture or its base
        // and must outlive the pages that look them up.
        registry.publishValue<UserProfileCubit>(&profile);
        registry.publishValue<LocalPreferencesService>(&preferences);
        registry.publishValue<PlacementLevelService>(&placement);
        registry.publishValue<RoadmapCubit>(cubit.get());
        // Starting on the dashboard makes the step to "/roadmap" in open() a real navigation.
        router = std::make_unique<AppRouter>(bloc, profile, locationOf(RoutePaths::kDashboard));
    }

    ~RoadmapPageFixture() override {
        // Pages go before the cubit whose state they show. The wait then lets jobs and requests
        // end while the services they use still exist; its result is dropped, so a stuck job costs
        // ten seconds but fails nothing.
        host.reset();
        (void)QTest::qWaitFor([&] { return genUi->jobsInFlight() == 0 && cloud.inFlight() == 0; },
                              10'000);
        cubit.reset();
        // Theme and translation are shared by the whole process, so they are put back for the next
        // test.
        Theme::instance().setDark(false);
        Transloco::setCurrent(nullptr);
    }

    // Opens "/roadmap" in a window of that size.
    RoadmapPage *open(QSize size = {800, 900}) {
        host =
            std::make_unique<NavigationHost>(*router, factories, RouteContext{registry, *router});
        host->resize(size);
        host->show();
        // One round of events lets the navigation settle, but the roadmap may still be loading.
        // The result is null when the router lands on another page, as it does for an unfinished
        // profile.
        router->go(locationOf(RoutePaths::kRoadmap));
        QCoreApplication::processEvents();
        return page();
    }

    // Null before open() and while another page, such as a lesson, is the current screen.
    [[nodiscard]] RoadmapPage *page() const {
        return host ? qobject_cast<RoadmapPage *>(host->currentScreen()) : nullptr;
    }

    // Waits until the page shows a roadmap (or the probe) with its holder at rest.
    bool waitForRoadmap() {
        // The page is looked up anew on each try, since it may appear or be replaced meanwhile.
        // After ten seconds of real time the answer is false.
        return QTest::qWaitFor(
            [&] {
                const RoadmapState &state = cubit->state();
                return page() &&
                       (page()->face() == RoadmapPage::Face::roadmap ||
                        page()->face() == RoadmapPage::Face::probe) &&
                       !state.isLoading && !state.isUpdating;
            },
            10'000);
    }

    // Runs the task to its end. A failure is recorded but does not stop the test: the caller then
    // gets a default-constructed T, so T needs a default constructor unless it is void.
    template <typename T>
    T cloudCall(QCoro::Task<T> task) {
        auto outcome = runTask(std::move(task));
        EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        if constexpr (!std::is_void_v<T>) return outcome.ok() ? std::move(*outcome.value) : T{};
    }

    // Stores a roadmap of the learner in the stand-in, for the page to load.
    Roadmap storeInCloud(Roadmap roadmap) {
        // Overwrites the owner, language and level the caller may have set, so that the roadmap
        // belongs to the id the client signs in with. The argument is a copy; the caller's roadmap
        // stays as it was.
        roadmap.userId = QStringLiteral("learner-1");
        roadmap.targetLanguage = QStringLiteral("es");
        roadmap.cefrLevel = QStringLiteral("A2");
        return cloudCall(roadmaps.saveRoadmap(roadmap));
    }

    // Steers the local cloud: hook("roadmapJobs", {pollsUntilReady: 3}) posts
    // {"pollsUntilReady":3} to "/__test/roadmapJobs". An answer other than 200 marks the test as
    // failed, yet it runs on.
    QJsonObject hook(const QString &name, const QJsonObject &body) {
        const RawHttpAnswer answer = lc.post(QStringLiteral("/__test/") + name,
                                             QJsonDocument(body).toJson(QJsonDocument::Compact));
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json();
    }

    // The order of these members matters: the client comes from `lc`, `cloud` refers to the client
    // and the repositories refer to `cloud`. Moving one up would hand it an object not yet built.
    LocalCloudFixture lc;
    std::unique_ptr<HttpGraphQLClient> http = lc.makeClient(QStringLiteral("learner-1"));
    FakeGraphQLClient cloud{*http};
    // Fast enough for the polls, slow enough that the growth limit (a minute) outlasts a
    // sanitised round trip on a loaded machine.
    FastTime fast{25};
    // Hides the FrameFixture member of the same name, which is a different object; tests that mean
    // that one must qualify it.
    AmplifyRoadmapRepository roadmaps{cloud, currentUser};
    AmplifyProgressRepository progressRepository{cloud};
    LearningProgressService progress{progressRepository};
    AmplifyHistoryRepository history{cloud, currentUser};
    std::unique_ptr<AmplifyRoadmapGenerationRepository> generation;
    std::unique_ptr<GenUiService> genUi;
    StepCelebrationService celebrations;
    std::unique_ptr<RoadmapCubit> cubit;
    PlacementLevelService placement{profile, preferences};
    ServiceRegistry registry;
    std::unique_ptr<AppRouter> router;
    RouteFactories factories = appRouteFactories();
    std::unique_ptr<NavigationHost> host;
};

// A step of a crafted roadmap.
inline RoadmapStep craftedStep(const QString &title, const QString &icon, const QString &status,
                               std::optional<QList<RoadmapSatelliteStep>> satellites = {}) {
    RoadmapStep step;
    step.title = title;
    // The title is put in lower case within the sentence: "Order food" gives "... you need for
    // order food." Without an argument the satellites stay unset, which differs from an empty
    // list.
    step.description = QStringLiteral("Practise the words and phrases you need for ") +
                       title.toLower() + QStringLiteral(".");
    step.icon = icon;
    step.contentType = QStringLiteral("scenario");
    step.status = status;
    step.satelliteSteps = std::move(satellites);
    return step;
}

// Fields not passed here keep their defaults, and the status is stored as given, without a check.
inline RoadmapSatelliteStep craftedSatellite(const QString &type, const QString &title,
                                             bool mandatory, const QString &status) {
    RoadmapSatelliteStep satellite;
    satellite.type = type;
    satellite.title = title;
    satellite.isMandatory = mandatory;
    satellite.status = status;
    return satellite;
}
