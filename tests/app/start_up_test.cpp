#include "app/start_up.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>

#include "account/auth_bloc.h"
#include "account/sign_in_client.h"
#include "account/sign_in_current_user.h"
#include "account/user_context_service.h"
#include "app/ui/my_app.h"
#include "app/ui/restart_widget.h"
#include "app/ui/splash_screen.h"
#include "data/database/app_database.h"
#include "data/database/sqlite.h"
#include "data/graphql/cloud_clients.h"
#include "data/history/history_repository.h"
#include "data/lesson/exercise_repository.h"
#include "data/lesson/scenario_repository.h"
#include "data/lesson_progress/lesson_progress_repository.h"
#include "data/lesson_progress/local_lesson_progress_repository.h"
#include "data/listening/listening_cache_service.h"
#include "data/listening/listening_repository.h"
#include "data/offline/local_listening_audio_repository.h"
#include "data/offline/local_offline_content_repository.h"
#include "data/progress/progress_repository.h"
#include "data/reading/reading_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "data/storage/local_preferences_service.h"
#include "data/storage/local_storage_service.h"
#include "data/tutor/tutor_repository.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "data/vocabulary/vocabulary_repository.h"
#include "frame/analytics_service.h"
#include "frame/service_registry.h"
#include "frame/state/active_languages_cubit.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/exercise_service.h"
#include "roadmap/gen_ui_service.h"
#include "roadmap/learning/flashcard_adapter_service.h"
#include "roadmap/learning/flashcard_performance_service.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/learning/spaced_repetition_service.h"
#include "roadmap/roadmap_cubit.h"
#include "settings/quota/quota_cubit.h"
#include "speech/sound_service.h"
#include "speech/tts_service.h"
#include "support/account_fakes.h"
#include "support/fixed_current_user.h"
#include "support/run_task.h"
#include "support/wait_until.h"

using namespace Qt::StringLiterals;

namespace {

// Answers that nothing could be opened, so running start-up here does not launch a browser.
class StartUpNoBrowser final : public UrlLauncher {
public:
    bool openUrl(const QUrl &) override { return false; }
};

// A complete configuration whose endpoints point at the local machine, so the clients can be
// configured without reaching a real service.
const QString kLocalConfig =
    uR"({"auth":{"user_pool_id":"local-1_x","oauth":{"domain":"127.0.0.1:9"}},"data":{"url":"http://127.0.0.1:9/graphql","api_key":"k-test-1"}})"_s;

// Gives a test its own documents folder and unconfigured clients, and builds the environment that
// MyApp starts from.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Reset on the way in as well as out, because a test outside this fixture may have left
        // the singletons configured.
        CloudClients::instance().resetForTesting();
        SignInClient::instance().resetForTesting();
    }
    void TearDown() override {
        // The applications made as locals in the test body are gone by now, so no tree is still
        // using the clients while they are reset.
        SignInClient::instance().resetForTesting();
        CloudClients::instance().resetForTesting();
    }

    // Writes the text as the configuration asset and returns an environment with learner-1 signed
    // in. A second call in the same test overwrites the same file, so environments made earlier
    // read the newer text too. The user and the secure store are new on each call, while copies of
    // one environment share them through their shared pointers.
    AppEnvironment environment(const QString &configText) {
        const QString path = dir.filePath(u"amplify_outputs.json"_s);
        // Closed, and with that flushed, when the function returns, so the caller finds the whole
        // text at the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(configText.toUtf8());
        AppEnvironment env;
        env.configAssetPath = path;
        env.documents = std::make_shared<FixedDocumentsDirectory>(dir.path());
        env.currentUser = std::make_shared<FixedCurrentUser>(u"learner-1"_s);
        env.secureStore = std::make_shared<MemorySecureStore>();
        env.urlLauncher = std::make_shared<StartUpNoBrowser>();
        return env;
    }

    // Runs the event loop until the view is reached, for at most five seconds. Callers assert the
    // result, because what they read next depends on that view.
    static bool waitForView(MyApp &app, MyAppState::View view) {
        return QTest::qWaitFor([&] { return app.state().view() == view; }, 5000);
    }

    // Belongs to the fixture so that it outlives the applications made in a test body; the folder
    // and its contents are deleted with it.
    QTemporaryDir dir;
};

}  // namespace

TEST_F(StartUp, ShowsTheSpinnerFirstThenThePublishedApplication) {
    MyApp app(environment(kLocalConfig));
    app.resize(400, 300);
    // The event loop has not run yet, so the constructor alone must leave the spinner in place.
    EXPECT_EQ(app.currentView()->objectName(), u"spinnerView");
    app.show();
    ASSERT_TRUE(waitForView(app, MyAppState::View::Published));
    EXPECT_EQ(app.currentView()->objectName(), u"publishedApplication");
    ASSERT_NE(app.state().registry(), nullptr);
    // find answers null for a type that was not published, where get would throw, so a missing
    // service shows as a failed expectation and the test goes on.
    for (const bool published :
         {app.state().registry()->find<ConnectivityService>() != nullptr,
          app.state().registry()->find<LocalStorageService>() != nullptr,
          app.state().registry()->find<LocalPreferencesService>() != nullptr,
          app.state().registry()->find<AppDatabase>() != nullptr,
          app.state().registry()->find<IAnalyticsService>() != nullptr,
          app.state().registry()->find<IListeningRepository>() != nullptr,
          app.state().registry()->find<IReadingRepository>() != nullptr,
          app.state().registry()->find<ListeningCacheService>() != nullptr,
          app.state().registry()->find<LocalOfflineContentRepository>() != nullptr,
          app.state().registry()->find<LocalListeningAudioRepository>() != nullptr}) {
        EXPECT_TRUE(published);
    }
    EXPECT_TRUE(CloudClients::instance().isConfigured());
    ServiceRegistry &registry = *app.state().registry();
    // Made with the publications, by the page wrapper's quota listener, or on first use.
    EXPECT_TRUE(registry.isCreated<ActiveLanguagesCubit>());
    EXPECT_TRUE(registry.isCreated<QuotaCubit>());
    // The order of these two lines matters: find makes a lazy object, so asking isCreated
    // afterwards would give true.
    EXPECT_FALSE(registry.isCreated<UserContextService>());
    EXPECT_NE(registry.find<UserContextService>(), nullptr);
    EXPECT_FALSE(registry.isCreated<LessonProgressRepository>());
    EXPECT_NE(registry.find<LessonProgressRepository>(), nullptr);
    EXPECT_TRUE(registry.isCreated<LocalLessonProgressRepository>());
    EXPECT_FALSE(registry.isCreated<RoadmapCubit>());
    // Looking these up also makes them, so their factories must succeed with what start-up has
    // published.
    for (const bool lazy :
         {registry.find<IProgressRepository>() != nullptr,
          registry.find<IFlashcardAdapterService>() != nullptr,
          registry.find<IVocabularyRepository>() != nullptr,
          registry.find<LocalVocabularyRepository>() != nullptr,
          registry.find<ILearningProgressService>() != nullptr,
          registry.find<IHistoryRepository>() != nullptr,
          registry.find<IFlashcardPerformanceService>() != nullptr,
          registry.find<ITutorRepository>() != nullptr,
          registry.find<ISpacedRepetitionService>() != nullptr,
          registry.find<IScenarioRepository>() != nullptr,
          registry.find<IExerciseRepository>() != nullptr,
          registry.find<IRoadmapRepository>() != nullptr, registry.find<GenUiService>() != nullptr,
          registry.find<RoadmapCubit>() != nullptr}) {
        EXPECT_TRUE(lazy);
    }
    // Speech and sound follow the learning progress publications, made on first lookup.
    EXPECT_FALSE(registry.isCreated<ITtsService>());
    EXPECT_FALSE(registry.isCreated<SoundService>());
    EXPECT_NE(registry.find<ITtsService>(), nullptr);
    EXPECT_NE(registry.find<SoundService>(), nullptr);
    // The list also holds services that have not been made: IExerciseService is found in it below
    // before its first lookup.
    const std::vector<std::type_index> &order = registry.order();
    const auto progress = std::find(order.begin(), order.end(), typeid(IProgressRepository));
    const auto speech = std::find(order.begin(), order.end(), typeid(ITtsService));
    EXPECT_LT(progress, speech);
    // Guards the two reads that follow. If the speech service were missing, the distance would be
    // 0; with 3 or more, speech + 2 is still inside the list.
    ASSERT_GE(order.end() - speech, 3);
    EXPECT_EQ(*(speech + 1), std::type_index(typeid(SoundService)));
    // The praise hub follows the sounds it plays; the exercise service its repository.
    EXPECT_EQ(*(speech + 2), std::type_index(typeid(StepCelebrationService)));
    const auto exercises = std::find(order.begin(), order.end(), typeid(IExerciseRepository));
    // The same guard for one neighbour: the exercise repository and one entry after it.
    ASSERT_GE(order.end() - exercises, 2);
    EXPECT_EQ(*(exercises + 1), std::type_index(typeid(IExerciseService)));
    EXPECT_FALSE(registry.isCreated<IExerciseService>());
    EXPECT_NE(registry.find<IExerciseService>(), nullptr);
    EXPECT_TRUE(registry.isCreated<StepCelebrationService>()) << "the roadmap holder needs it";
}

TEST_F(StartUp, InvalidConfigurationShowsTheInitializationError) {
    // The first text cannot be parsed; the second is valid JSON that start-up must still refuse.
    for (const QString &config :
         {u"{not json"_s, uR"({"data":{"url":"http://example.com/graphql"}})"_s}) {
        SCOPED_TRACE(config.toStdString());
        // SetUp covers just the first pass, and the second must not start with what the first one
        // left in the singletons.
        CloudClients::instance().resetForTesting();
        SignInClient::instance().resetForTesting();
        MyApp app(environment(config));
        app.show();
        ASSERT_TRUE(waitForView(app, MyAppState::View::InitializationError));
        EXPECT_EQ(app.currentView()->objectName(), u"initializationErrorView");
        EXPECT_TRUE(app.errorText().startsWith(u"Initialization Error: "))
            << app.errorText().toStdString();
    }
}

TEST_F(StartUp, MissingAssetShowsTheInitializationError) {
    AppEnvironment env = environment(kLocalConfig);
    // The good file has been written, but the environment points beside it, so the failure comes
    // from the read and not from the content.
    env.configAssetPath = dir.filePath(u"missing.json"_s);
    MyApp app(env);
    app.show();
    ASSERT_TRUE(waitForView(app, MyAppState::View::InitializationError));
    EXPECT_TRUE(app.errorText().startsWith(u"Initialization Error: "));
}

TEST_F(StartUp, TakesTheAssetReadAheadInsteadOfReadingItAgain) {
    // Called for the file it writes as well as for its path; the passes below write the same text
    // to the same place.
    const QString written = environment(kLocalConfig).configAssetPath;
    const QString missing = dir.filePath(u"missing.json"_s);
    // One state the read-ahead can be in when the application is made, and the view that has to
    // follow from it.
    struct Case {
        const char *name;
        QString readFrom;  // empty: the read-ahead ends without a result
        // Holds the read-ahead open until the rest of start-up is seen to be done.
        bool stillReading;
        MyAppState::View view;
    };
    for (const Case &c : {Case{"read", written, false, MyAppState::View::Published},
                          Case{"unreadable", missing, false, MyAppState::View::InitializationError},
                          Case{"still reading", written, true, MyAppState::View::Published},
                          Case{"gave nothing", QString(), false, MyAppState::View::Published}}) {
        SCOPED_TRACE(c.name);
        CloudClients::instance().resetForTesting();
        SignInClient::instance().resetForTesting();
        AppEnvironment env = environment(kLocalConfig);
        // Only what the read-ahead gives can bring the configuration, unless it gives nothing.
        env.configAssetPath = c.readFrom.isEmpty() ? written : missing;
        // Has to live until the wait below is over, because a QPromise destroyed before it
        // finishes cancels its future.
        QPromise<ConfigAssetLoad> readAhead;
        env.configAsset = readAhead.future();
        readAhead.start();
        // A failed read is passed on as a result too, so the unreadable row has a finished future
        // with a value in it. Finishing without a result is what makes the last row.
        const auto finishReading = [&] {
            if (!c.readFrom.isEmpty()) readAhead.addResult(tryLoadConfigAsset(c.readFrom));
            readAhead.finish();
        };
        if (!c.stillReading) finishReading();
        MyApp app(env);
        app.show();
        if (c.stillReading) {
            // The device's services, the database among them, are start-up's last step before
            // the read-ahead.
            ASSERT_TRUE(waitUntil([&] {
                return app.state().registry() &&
                       app.state().registry()->find<AppDatabase>() != nullptr;
            }));
            // With the database up and the view unchanged, start-up is shown to be waiting for the
            // read-ahead, which is released next.
            EXPECT_EQ(app.state().view(), MyAppState::View::Spinner);
            finishReading();
        }
        ASSERT_TRUE(waitForView(app, c.view));
        if (c.view == MyAppState::View::InitializationError) {
            EXPECT_TRUE(app.errorText().contains(u"Unable to load asset: " + missing))
                << app.errorText().toStdString();
        }
    }
}

TEST_F(StartUp, ADatabaseOfANewerVersionStopsWithAMessageAndStaysUntouched) {
    const AppEnvironment env = environment(kLocalConfig);
    // Has to be the name start-up derives for the signed-in learner-1; under another name the
    // application would make its own file and not meet this one.
    const QString name = databaseFileName(DbOwner{u"learner-1"_s, true});
    const QString path = dir.filePath(name);
    {
        // The inner scope closes the connection, so the bytes taken below are those of a finished
        // file.
        SqliteDatabase newer(path);
        // user_version is a number SQLite keeps in the file header for the application's own use;
        // 99 plays the schema of a later release.
        newer.execute("CREATE TABLE future (x INTEGER); PRAGMA user_version = 99;");
    }
    // A file that cannot be opened reads as empty. That is why the first reading is checked for
    // content: two failed readings would otherwise compare equal.
    const auto content = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = content();
    ASSERT_FALSE(before.isEmpty());
    {
        // Destroyed before the comparison, so that whatever closing the application writes is
        // included in it.
        MyApp app(env);
        app.show();
        ASSERT_TRUE(waitForView(app, MyAppState::View::NewerData));
        // The newer-data case shares its widget with the other start-up errors; the view value and
        // the text tell them apart.
        EXPECT_EQ(app.currentView()->objectName(), u"initializationErrorView");
        EXPECT_EQ(app.errorText(),
                  u"This data was saved by a newer version of Vamu. "
                  u"Please update the app to open it.");
        EXPECT_FALSE(app.state().isInitialized());
    }
    EXPECT_EQ(content(), before);
    // The pattern would also match side files such as a journal or a copy, so the database must be
    // the one file left with that prefix.
    EXPECT_EQ(QDir(dir.path()).entryList({u"vamu_app_db_*"_s}, QDir::Files), QStringList{name});
}

TEST(SignInCurrentUser, NobodyIsSignedInBeforeTheClientIsConfigured) {
    // Runs without the fixture, so it has to reset the client itself.
    SignInClient::instance().resetForTesting();
    SignInCurrentUser user;
    const TaskOutcome<std::optional<QString>> found = runTask(user.findSub());
    ASSERT_TRUE(found.ok()) << found.errorText().toStdString();
    EXPECT_EQ(*found.value, std::nullopt);
    // findSub treats nobody as an ordinary answer, while sub has to name a user and so fails.
    EXPECT_TRUE(runTask(user.sub()).failedWith<StateError>());
    const TaskOutcome<DbOwner> owner = runTask(findDbOwner(&user));
    ASSERT_TRUE(owner.ok());
    // Without a user the database owner falls back to guest instead of failing, with the signed-in
    // flag false.
    EXPECT_EQ(*owner.value, (DbOwner{u"guest"_s, false}));
}

TEST_F(StartUp, RestartDiscardsTheTreeAndBuildsANewRootState) {
    const AppEnvironment env = environment(kLocalConfig);
    // The builder runs again on restart, so it keeps its own copy of the environment. The shared
    // pointers inside make both trees use the same user and stores.
    RestartWidget root([env](QWidget *parent) { return new MyApp(env, parent); });
    root.show();
    QPointer<MyApp> first = qobject_cast<MyApp *>(root.child());
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitForView(*first, MyAppState::View::Published));
    // A QPointer turns null when its object is destroyed, so these can still be asked once the
    // first tree is gone.
    QPointer<MyAppState> firstState = &first->state();
    QPointer<AppDatabase> firstDatabase = first->state().registry()->find<AppDatabase>();
    QPointer<AuthBloc> firstBloc = first->state().registry()->find<AuthBloc>();
    ASSERT_TRUE(firstDatabase && firstBloc);
    bool firstBlocClosed = false;
    // Despite its name the flag records the destruction of the bloc, not a call to close.
    QObject::connect(firstBloc, &QObject::destroyed, [&] { firstBlocClosed = true; });

    // The enclosing RestartWidget is reached from a widget inside its tree, here the published
    // view.
    RestartWidget::restartApp(first->currentView());
    auto *second = qobject_cast<MyApp *>(root.child());
    ASSERT_NE(second, first.data());
    EXPECT_EQ(second->currentView()->objectName(), u"spinnerView");
    // The new child is in place as soon as restartApp returns; the old tree gets up to two seconds
    // of event loop to disappear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull() && firstState.isNull(); }, 2000));
    ASSERT_TRUE(waitForView(*second, MyAppState::View::Published));
    // Both trees use the same database file, so the first one's database must not outlive its
    // tree.
    EXPECT_TRUE(firstDatabase.isNull());
    EXPECT_TRUE(firstBlocClosed);
    EXPECT_NE(second->state().registry()->find<AppDatabase>(), nullptr);
    AuthBloc *secondBloc = second->state().registry()->find<AuthBloc>();
    ASSERT_NE(secondBloc, nullptr);
    // Releasing the first tree must not close the bloc that belongs to the second.
    EXPECT_FALSE(secondBloc->isClosed());
    // The cloud clients keep their one configuration across the restart.
    EXPECT_EQ(CloudClients::instance().configureCount(), 1);
    EXPECT_EQ(root.restartCount(), 1);
}

TEST_F(StartUp, AnotherSignedInUserRestartsTheTreeOnce) {
    AppEnvironment env = environment(kLocalConfig);
    // Kept under its concrete type so the test can change the user behind the running application.
    auto user = std::make_shared<FixedCurrentUser>(u"learner-1"_s);
    env.currentUser = user;
    RestartWidget root([env](QWidget *parent) { return new MyApp(env, parent); });
    root.show();
    auto *app = qobject_cast<MyApp *>(root.child());
    ASSERT_TRUE(waitForView(*app, MyAppState::View::Published));

    AppReactions &reactions = *app->state().reactions();
    EXPECT_EQ(reactions.ownerSub(), u"learner-1"_s);
    // The owner is the one this tree was started for, so a repeated sign-in of learner-1 leaves it
    // standing.
    ASSERT_TRUE(runTask(reactions.handleAuthenticatedOwner()).ok());
    EXPECT_EQ(root.restartCount(), 0);

    // The owner now differs from the recorded learner-1, which is what calls for a new tree.
    user->setSub(u"learner-2"_s);
    ASSERT_TRUE(runTask(reactions.handleAuthenticatedOwner()).ok());
    EXPECT_EQ(root.restartCount(), 1);
    auto *fresh = qobject_cast<MyApp *>(root.child());
    // The first application belongs to the discarded tree, so its pointer is compared but no
    // longer followed.
    EXPECT_NE(fresh, app);
    ASSERT_TRUE(waitForView(*fresh, MyAppState::View::Published));
    EXPECT_EQ(fresh->state().reactions()->ownerSub(), u"learner-2"_s);
}

TEST_F(StartUp, DisposeClosesTheStateHoldersOnlyOnceInitialized) {
    MyAppState early(environment(kLocalConfig));
    early.dispose();  // before start-up ran: nothing to close, nothing made
    EXPECT_EQ(early.registry(), nullptr);

    MyApp app(environment(kLocalConfig));
    app.show();
    ASSERT_TRUE(waitForView(app, MyAppState::View::Published));
    AuthBloc *bloc = app.state().registry()->find<AuthBloc>();
    ASSERT_NE(bloc, nullptr);
    // Tells whether the object still exists, which has to be known before the raw pointer is used
    // after dispose.
    QPointer<QObject> blocAlive(bloc);
    EXPECT_FALSE(bloc->isClosed());
    app.state().dispose();
    ASSERT_TRUE(blocAlive);  // still owned by the state, so it can be asked
    EXPECT_TRUE(bloc->isClosed());
}

TEST_F(StartUp, LegacyRecordingsFolderIsRemoved) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"tutor_recordings/session-1"_s));
    // A file two levels down makes the removal recursive: a folder with content cannot be removed
    // by a plain rmdir.
    QFile file(dir.filePath(u"tutor_recordings/session-1/take.wav"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    FixedDocumentsDirectory documents(dir.path());
    EXPECT_NO_THROW(cleanUpLegacyTutorRecordings(documents));
    EXPECT_FALSE(QDir(dir.filePath(u"tutor_recordings"_s)).exists());
    // Missing folder and missing documents directory are no errors.
    EXPECT_NO_THROW(cleanUpLegacyTutorRecordings(documents));
    const FixedDocumentsDirectory nowhere{QString()};
    EXPECT_NO_THROW(cleanUpLegacyTutorRecordings(nowhere));
}

TEST(ConfigurationRewrite, OnlyTheProductionPoolGetsTheCustomDomain) {
    const QString production =
        uR"({"auth":{"user_pool_id":"eu-central-1_VamuProd1","oauth":{"domain":"x.auth.example"}},"data":{}})"_s;
    // Parsed before the check, so the test does not depend on how the rewritten JSON is spaced or
    // ordered.
    const QJsonObject rewritten =
        QJsonDocument::fromJson(applyProdCognitoCustomDomain(production).toUtf8()).object();
    EXPECT_EQ(rewritten[u"auth"_s][u"oauth"_s][u"domain"_s].toString(), u"signin.vamu.app");

    // In turn: another pool, no oauth, an oauth that is no object, no auth, an array at the top,
    // and an auth that is a number.
    for (const QString &unchanged :
         {uR"({"auth":{"user_pool_id":"other","oauth":{"domain":"d"}}})"_s,
          uR"({"auth":{"user_pool_id":"eu-central-1_VamuProd1"}})"_s,
          uR"({"auth":{"user_pool_id":"eu-central-1_VamuProd1","oauth":"d"}})"_s,
          uR"({"data":{}})"_s, uR"([1,2])"_s, uR"(  {"auth" : 3}  )"_s}) {
        SCOPED_TRACE(unchanged.toStdString());
        // The text must come back character for character. The odd spacing of the last row would
        // be lost if unchanged input were parsed and written out again.
        EXPECT_EQ(applyProdCognitoCustomDomain(unchanged), unchanged);
    }
    // Text that is not JSON is refused, unlike valid JSON that merely lacks the expected parts.
    EXPECT_THROW((void)applyProdCognitoCustomDomain(u"{"_s), FormatException);
}

TEST(SplashScreen, PaintsTheThemedBackground) {
    for (const bool dark : {true, false}) {
        SplashScreen splash(dark);
        splash.resize(120, 120);
        const QImage image = splash.grab().toImage();
        // Sampled close to the corner, away from whatever is drawn in the middle.
        EXPECT_EQ(image.pixelColor(2, 2),
                  dark ? QColor(0x0F, 0x17, 0x2A) : QColor(0xF8, 0xFA, 0xFC));
    }
}

TEST(ServiceRegistry, LazyObjectsAreMadeOnFirstLookupAndReleasedNewestFirst) {
    struct Named {
        QString name;
        QStringList *log;
        // Writes to a list it does not own, so the list has to outlive the object.
        ~Named() { log->append(u"destroy "_s + name); }
    };
    // A type of its own, because the registry tells its entries apart by type.
    struct Other : Named {};
    // Declared outside the scope below, since the registry writes its last entries while it is
    // being destroyed.
    QStringList log;
    {
        ServiceRegistry registry;
        int made = 0;
        // The first callable makes the object; the second is its close step, run right before the
        // object is destroyed.
        registry.publishLazy<Named>(
            [&](ServiceRegistry &) {
                ++made;
                return std::make_unique<Named>(Named{u"a"_s, &log});
            },
            [&log](Named &n) { log.append(u"close "_s + n.name); });
        registry.publishEager<Other>([&](ServiceRegistry &r) {
            (void)r.get<Named>();  // made first, so released last
            return std::make_unique<Other>(Other{{u"b"_s, &log}});
        });
        // Publishing it lazily did not make it; the eager factory of Other, which runs at once,
        // asked for it.
        EXPECT_TRUE(registry.isCreated<Named>());
        EXPECT_EQ(&registry.get<Named>(), &registry.get<Named>());
        EXPECT_EQ(made, 1);
        // The two lookups differ for an unpublished type: find gives null and get throws.
        EXPECT_EQ(registry.find<int>(), nullptr);
        EXPECT_THROW((void)registry.get<int>(), StateError);
        // The temporaries that the factories copy from have already logged their own destruction,
        // so the list is emptied to leave just what the release writes.
        log.clear();
    }
    // Named was complete before Other, so b goes first. It was published without a close step and
    // leaves one line, where a leaves two.
    EXPECT_EQ(log, (QStringList{u"destroy b"_s, u"close a"_s, u"destroy a"_s}));
}

TEST(ServiceRegistry, ALazyObjectWhoseConstructorFailedIsMadeAgainOnTheNextLookup) {
    ServiceRegistry registry;
    int attempts = 0;
    registry.publishLazy<QString>([&](ServiceRegistry &) {
        if (++attempts == 1) throw StateError(u"the store is not open yet"_s);
        return std::make_unique<QString>(u"made"_s);
    });
    EXPECT_THROW((void)registry.get<QString>(), StateError);
    // The failed attempt must leave the entry unmade, or the next lookup would not run the factory
    // again.
    EXPECT_FALSE(registry.isCreated<QString>());
    EXPECT_EQ(registry.get<QString>(), u"made"_s);
    EXPECT_EQ(&registry.get<QString>(), &registry.get<QString>());
    // Four lookups, two runs of the factory: the first threw, the second made the object, and the
    // last two reused it.
    EXPECT_EQ(attempts, 2);
}
