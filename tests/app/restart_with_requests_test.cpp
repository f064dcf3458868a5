#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>

#include "account/guest_session_service.h"
#include "account/sign_in_client.h"
#include "account/sign_in_current_user.h"
#include "account/user_profile_cubit.h"
#include "account/user_profile_service.h"
#include "app/ui/my_app.h"
#include "app/ui/restart_widget.h"
#include "data/graphql/cloud_clients.h"
#include "data/history/history_repository.h"
#include "data/lesson/exercise_repository.h"
#include "data/lesson/scenario_repository.h"
#include "data/lesson_progress/lesson_progress_repository.h"
#include "data/listening/listening_repository.h"
#include "data/offline/local_offline_content_repository.h"
#include "data/progress/progress_repository.h"
#include "data/reading/reading_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "data/storage/local_preferences_service.h"
#include "data/tutor/tutor_repository.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "data/vocabulary/vocabulary_repository.h"
#include "frame/service_registry.h"
#include "roadmap/gen_ui_service.h"
#include "roadmap/learning/learning_progress_service.h"
#include "speech/tts_service.h"
#include "support/account_fakes.h"
#include "support/local_cloud_fixture.h"
#include "support/run_task.h"
#include "support/sign_up.h"
#include "support/wait_until.h"

using namespace Qt::StringLiterals;
using localcloud::FaultKind;

namespace {

class RestartWithRequestsNoBrowser final : public UrlLauncher {
public:
    bool openUrl(const QUrl &) override { return false; }
};

constexpr std::chrono::milliseconds kHeldAnswer{8000};
constexpr int kHeldCalls = 10;
// The cloud requests that wait on the stand-in whatever the device holds: on the wire or queued
// behind them in the client.
constexpr qsizetype kMinimumHeld = 12;
// The network client opens six connections to one host; the requests behind them wait in its
// queue until one of the held answers comes, so no more than these reach the stand-in at first.
constexpr qsizetype kConnectionsPerHost = 6;
const QByteArray kEchoBody = R"({"query":"query Echo { echo }","operationName":"Echo"})";

// Every operation the requests below send, held by the stand-in well past the restart.
const QString kHeldOperations[] = {
    u"ListRoadmaps"_s,
    u"GetRoadmap"_s,
    u"GetProgress"_s,
    u"FetchListeningContentById"_s,
    u"GetAudioUrl"_s,
    u"GetReadingContentById"_s,
    u"CreateUserActivityHistory"_s,
    u"CreateHistory"_s,
    u"GetScenario"_s,
    u"GetExerciseForScenario"_s,
    u"GetUserLessonProgress"_s,
    u"GetDictWordByLemma"_s,
    u"StartTutorSession"_s,
    u"GetUserProfile"_s,
    u"StartGuestSession"_s,
    u"StartRoadmapGeneration"_s,
    u"GenerateSpeech"_s,
};

// One request of a repository family, started on the first composition's services.
struct InFlight {
    const char *family;
    std::function<bool()> finished;
    std::function<bool()> released;
};

template <typename T>
InFlight inFlight(const char *family, QCoro::Task<T> task) {
    auto started = std::make_shared<StartedTask<T>>(startTask(std::move(task)));
    return {family, [started] { return started->finished(); },
            [started] { return started->outcome->template failedWith<ReleasedError>(); }};
}

// The shape of the chains that apply a level: two preference saves, then the learner's
// profile. Resumed after its composition went, the second save or the profile would be
// freed memory.
QCoro::Task<> applyLevelThenReadProfile(LocalPreferencesService *preferences,
                                        UserProfileCubit *profile) {
    co_await preferences->setCefrLevel(u"B1"_s);
    co_await preferences->setPlacementPending(false);
    (void)profile->state();
}

class RestartWithRequestsInFlight : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        CloudClients::instance().resetForTesting();
        SignInClient::instance().resetForTesting();
        QFile asset(dir.filePath(u"amplify_outputs.json"_s));
        ASSERT_TRUE(asset.open(QIODevice::WriteOnly));
        asset.write(cloud.configurationText());
    }
    void TearDown() override {
        SignInClient::instance().resetForTesting();
        CloudClients::instance().resetForTesting();
    }

    AppEnvironment environment() {
        AppEnvironment env;
        env.configAssetPath = dir.filePath(u"amplify_outputs.json"_s);
        env.documents = std::make_shared<FixedDocumentsDirectory>(dir.path());
        env.currentUser = std::make_shared<SignInCurrentUser>();
        env.secureStore = std::make_shared<MemorySecureStore>();
        env.urlLauncher = std::make_shared<RestartWithRequestsNoBrowser>();
        return env;
    }

    static bool published(RestartWidget &root) {
        return QTest::qWaitFor(
            [&] {
                auto *app = qobject_cast<MyApp *>(root.child());
                return app && app->state().view() == MyAppState::View::Published;
            },
            10'000);
    }

    // A request of every cloud repository family.
    static QList<InFlight> startCloudRequests(ServiceRegistry &services) {
        const QString id = u"held-1"_s;
        QList<InFlight> requests;
        requests.append(
            inFlight("roadmap read", services.get<IRoadmapRepository>().getRoadmap(u"de"_s, id)));
        requests.append(inFlight(
            "roadmap progress write",
            services.get<IRoadmapRepository>().updateNodeProgress(id, 0, u"completed"_s, {})));
        requests.append(inFlight("learning progress",
                                 services.get<ILearningProgressService>().loadProgress(u"de"_s)));
        requests.append(inFlight("xp", services.get<IProgressRepository>().getProgress(u"de"_s)));
        requests.append(
            inFlight("listening", services.get<IListeningRepository>().getSessionById(id)));
        requests.append(
            inFlight("listening audio", services.get<IListeningRepository>().fetchAudio(id)));
        requests.append(inFlight("reading", services.get<IReadingRepository>().getSessionById(id)));
        requests.append(inFlight(
            "reading result", services.get<IReadingRepository>().submitAnswers(id, 80, u"de"_s)));
        HistoryItem item;
        item.scenarioId = id;
        requests.append(
            inFlight("history", services.get<IHistoryRepository>().saveToHistory(item)));
        requests.append(inFlight("scenario", services.get<IScenarioRepository>().getScenario(id)));
        requests.append(inFlight(
            "exercise", services.get<IExerciseRepository>().getExerciseByName(id, u"swipe"_s)));
        requests.append(inFlight(
            "lesson progress",
            services.get<LessonProgressRepository>().saveProgress({u"reading"_s}, id, {})));
        requests.append(inFlight("dictionary", services.get<IVocabularyRepository>().defineWord(
                                                   u"A1"_s, u"Haus"_s, u"en"_s, u"de"_s)));
        requests.append(inFlight("tutor", services.get<ITutorRepository>().startTutorSession(
                                              TutorSessionArguments({.mode = u"free"_s,
                                                                     .targetLanguage = u"de"_s,
                                                                     .sourceLanguage = u"en"_s,
                                                                     .cefrLevel = u"A1"_s,
                                                                     .voiceName = u"Kore"_s}))));
        requests.append(inFlight("profile", services.get<UserProfileService>().fetchUserProfile()));
        requests.append(
            inFlight("guest session", services.get<IGuestSessionService>().startSession()));
        requests.append(
            inFlight("roadmap generation",
                     services.get<GenUiService>().generateStartRoadmap(u"A1"_s, u"de"_s)));
        requests.append(inFlight("speech", services.get<ITtsService>().preload(
                                               u"Guten Tag"_s, u"de"_s, std::nullopt, true)));
        return requests;
    }

    // A request of every local store, waiting on the database or the key-value store.
    static QList<InFlight> startLocalRequests(ServiceRegistry &services) {
        QList<InFlight> requests;
        requests.append(
            inFlight("local vocabulary",
                     services.get<LocalVocabularyRepository>().getAllWords(u"de"_s, u"en"_s)));
        requests.append(
            inFlight("offline catalogue",
                     services.get<LocalOfflineContentRepository>().getAllCachedContent()));
        requests.append(inFlight(
            "preferences", services.get<LocalPreferencesService>().setTargetLanguage(u"de"_s)));
        requests.append(inFlight("preference chain",
                                 applyLevelThenReadProfile(&services.get<LocalPreferencesService>(),
                                                           &services.get<UserProfileCubit>())));
        return requests;
    }

    // The held calls the stand-in has taken so far.
    [[nodiscard]] qsizetype heldCallsTaken() {
        qsizetype taken = 0;
        for (const QString &operation : kHeldOperations)
            taken += kHeldCalls - cloud.cloud().faults().pendingCalls(operation);
        return taken;
    }

    QTemporaryDir dir;
    LocalCloudFixture cloud;
};

}  // namespace

TEST_F(RestartWithRequestsInFlight, EveryRequestEndsWithItsComposition) {
    RestartWidget root([env = environment()](QWidget *parent) { return new MyApp(env, parent); });
    root.show();
    ASSERT_TRUE(published(root));
    signUpAndSignIn(cloud,
                    qobject_cast<MyApp *>(root.child())->state().registry()->get<IAuthRepository>(),
                    u"restart@example.com"_s);
    // The learner's local data is not the guest's: signing in rebinds the tree once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.restartCount() == 1; }, 10'000));
    ASSERT_TRUE(published(root));
    auto *first = qobject_cast<MyApp *>(root.child());

    for (const QString &operation : kHeldOperations) {
        cloud.inject({.operation = operation,
                      .count = kHeldCalls,
                      .kind = FaultKind::Delay,
                      .delay = kHeldAnswer});
    }
    ServiceRegistry &services = *first->state().registry();
    QList<InFlight> requests = startCloudRequests(services);
    // Until the requests that go to the stand-in wait on its answers. Reads the device can
    // answer and saves the device decides end on their own; the rest must be held.
    ASSERT_TRUE(waitUntil([&] { return heldCallsTaken() >= kConnectionsPerHost; }))
        << heldCallsTaken() << " of " << requests.size() << " requests reached the stand-in";
    const qsizetype firstLocal = requests.size();
    requests += startLocalRequests(services);
    const auto held = std::count_if(requests.cbegin(), requests.cend(),
                                    [](const InFlight &request) { return !request.finished(); });
    EXPECT_GE(held, kMinimumHeld) << "too few requests were still waiting at the restart";

    ASSERT_EQ(root.restartCount(), 1) << "the requests were started on the composition that ends";
    RestartWidget::restartApp(first->currentView());
    QElapsedTimer sinceRestart;
    sinceRestart.start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const InFlight &request : requests)
                if (!request.finished()) return false;
            return true;
        },
        10'000));
    EXPECT_LT(sinceRestart.elapsed(), kHeldAnswer.count()) << "the requests ended with their "
                                                              "composition, not with the answers";
    // A preference save the composition awaited ends by raising, so nothing after it runs.
    for (qsizetype i = firstLocal; i < requests.size(); ++i) {
        if (QByteArray(requests[i].family).startsWith("preference")) {
            EXPECT_TRUE(requests[i].released()) << requests[i].family << " did not end as released";
        }
    }
    // The held answers arrive for nobody; whatever they would resume must be gone. A call held
    // as long and sent after them is answered after them.
    cloud.inject(
        {.operation = u"Echo"_s, .count = 1, .kind = FaultKind::Delay, .delay = kHeldAnswer});
    const RawHttpAnswer probe = cloud.post(u"/graphql"_s, kEchoBody, cloud.apiKeyHeaders());
    ASSERT_EQ(probe.status, 200) << probe.body.toStdString();

    ASSERT_TRUE(published(root));
    auto *second = qobject_cast<MyApp *>(root.child());
    const auto read = runTask(
        second->state().registry()->get<IRoadmapRepository>().getRoadmap(u"de"_s, u"held-1"_s));
    EXPECT_TRUE(read.ok()) << "the new composition works; the learner stays signed in";
    const auto sub = runTask(SignInClient::instance().currentUser().sub());
    EXPECT_TRUE(sub.ok());
}
