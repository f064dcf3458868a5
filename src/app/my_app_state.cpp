/*
 * Runs start-up as one coroutine and takes the composition down again. The steps build on each
 * other: analytics, the store, the first installers, the cloud clients and sign-in, the database
 * check, and then the services that need all of these. The outside sees progress through view(),
 * derived from a few flags, and viewChanged tells when to read it again. Because dispose() may run
 * during a wait, the coroutine consults a watch on _composition before it goes on.
 */
#include "app/my_app_state.h"

#include <QCoro/QCoroFuture>
#include <QPointer>

#include "account/sign_in_client.h"
#include "account/user_profile_cubit.h"
#include "app/composition/installers.h"
#include "app/notification_registration_service.h"
#include "app/start_up.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/database/app_database.h"
#include "data/graphql/backend_initializer.h"
#include "data/graphql/cloud_clients.h"
#include "data/progress/progress_repository.h"
#include "data/storage/local_preferences_service.h"
#include "data/storage/local_storage_service.h"
#include "frame/analytics_service.h"
#include "frame/router/app_router.h"
#include "frame/state/language_cubit.h"
#include "frame/state/sidebar_cubit.h"
#include "frame/state/theme_cubit.h"
#include "roadmap/learning/learning_progress_service.h"

namespace {

// Opens the owner's database and answers whether a newer build
// wrote it. Other failures of the opening (a release meanwhile included) are left to the
// features that use the database, which meet them again.
QCoro::Task<bool> holdsNewerData(AppDatabase *database) {
    try {
        // The query does nothing: the database opens with its first query, and the opening is what
        // reveals a newer version.
        auto open = [](SqliteDatabase &) {};
        co_await database->run(std::move(open));
    } catch (const NewerDatabaseException &) {
        co_return true;
    } catch (...) {
        // Nothing for start-up to show.
    }
    co_return false;
}

}  // namespace

MyAppState::MyAppState(AppEnvironment environment, QObject *parent)
    : QObject(parent), _environment(std::move(environment)) {}

MyAppState::~MyAppState() { dispose(); }

void MyAppState::onFirstFrame() {
    if (_started) return;
    // Set before the call, because the coroutine runs at once up to its first wait.
    _started = true;
    // The task is not kept; the coroutine continues by itself and turns a std::exception into the
    // error view.
    configureAmplify();
}

// The order decides when several flags are set: an exception thrown after _isInitialized became
// true still shows the error.
MyAppState::View MyAppState::view() const {
    if (_newerData) return View::NewerData;
    if (!_initError.isEmpty()) return View::InitializationError;
    if (_isInitialized) return View::Published;
    return View::Spinner;
}

QCoro::Task<> MyAppState::configureAmplify() {
    const Lifetime::Watch alive = _composition.watch();
    try {
        // Tested up front, since these pointers are dereferenced further down without another
        // check.
        if (!_environment.documents || !_environment.currentUser || !_environment.secureStore ||
            !_environment.urlLauncher) {
            throw StateError(QStringLiteral("The application environment is incomplete"));
        }
        _registry = std::make_unique<ServiceRegistry>();
        installAnalytics(*_registry);
        // Analytics is optional: an exception from these steps is logged and start-up goes on.
        try {
            IAnalyticsService &analytics = _registry->get<IAnalyticsService>();
            ExperimentService &experiments = _registry->get<ExperimentService>();
            co_await analytics.initialize();
            co_await experiments.initialize();
            co_await analytics.logSessionStart();
        } catch (const std::exception &error) {
            diag::print(u"MyApp",
                        u"Analytics and experimentation unavailable: " + describeException(error));
        }
        // Stands outside the inner try, so that the end of the composition is not taken for a
        // failure of analytics.
        alive.check();

        LocalStorageService *storage = co_await LocalStorageService::getInstance();
        alive.check();
        _graphql = CloudClients::instance().scopedGraphql(_requests);
        // Filled with plain pointers into this object, the environment and process-wide instances.
        // Lazy factories keep copies of it, so what it points to must last as long as they can
        // run.
        AppSeams seams;
        seams.graphql = _graphql.get();
        seams.network = CloudClients::instance().networkAccess();
        seams.requests = &_requests;
        seams.sleeper = &_sleeper;
        seams.composition = &_composition;
        seams.currentUser = _environment.currentUser.get();
        seams.documents = _environment.documents.get();
        seams.secureStore = _environment.secureStore.get();
        seams.urlLauncher = _environment.urlLauncher.get();
        seams.storage = storage;
        seams.notifications = &DesktopNotificationClient::instance();
        seams.platformConnectivity = _environment.platformConnectivity;
        seams.reachabilityProbeUrl = _environment.reachabilityProbeUrl;
        seams.tutorAudio = _environment.tutorAudio;
        installBeforeCloudClients(*_registry, seams);

        QFuture<ConfigAssetLoad> readAhead = _environment.configAsset;
        if (readAhead.isValid()) {
            // Waiting on a QFuture<void> waits for the end without taking a result. A read-ahead
            // that finished without one, such as a cancelled one, is then caught by resultCount()
            // below.
            QFuture<void> readAheadDone(readAhead);
            co_await readAheadDone;
            alive.check();
        }
        QString configText;
        if (readAhead.isValid() && readAhead.resultCount() > 0) {
            const ConfigAssetLoad loaded = readAhead.result();
            // A failed read-ahead is rethrown into the outer catch and not tried again from the
            // file.
            if (loaded.failure) std::rethrow_exception(loaded.failure);
            configText = loaded.text;
        } else {
            // Reached when no read-ahead was given or it left no result; the file is then read
            // here.
            configText = loadConfigAsset(_environment.configAssetPath);
        }
        diag::print(u"MyApp",
                    u"Configuring the cloud clients from " + _environment.configAssetPath);
        co_await BackendInitializer::initialize(configText);
        alive.check();
        SignInClient::instance().configure(*_environment.secureStore, *_environment.urlLauncher);
        // Read once sign-in stands: before it every start looks like a guest's, and a signed-in
        // learner's first auth state would rebuild the whole tree for nothing. The database
        // binds to its owner when it opens, so it opens after this.
        _boundOwner = co_await currentDbOwner(_environment.currentUser.get());
        alive.check();
        // A newer build's data cannot be read here, and writing beside it would split it:
        // the application stops here and says why.
        AppDatabase *database = &_registry->get<AppDatabase>();
        const bool newer = co_await holdsNewerData(database);
        alive.check();
        // Returning here leaves the second group of installers and the reactions unmade, so
        // nothing of theirs exists behind this view.
        if (newer) {
            _newerData = true;
            Q_EMIT viewChanged();
            co_return;
        }
        // Known only now that the clients are configured. Factories registered by the first group
        // copied the seams earlier and do not see these two values.
        seams.userPool = &SignInClient::instance().client();
        seams.tutorService = CloudClients::instance().configuration().tutorUrl;
        installOnCloudClients(*_registry, seams);
        UserProfileCubit &profile = _registry->get<UserProfileCubit>();
        profile.initialize();

        _reactions = std::make_unique<AppReactions>(
            AppReactions::Services{
                _registry->get<AuthBloc>(), profile, _registry->get<IProgressRepository>(),
                _registry->get<ILearningProgressService>(), *_environment.currentUser, *seams.clock,
                nullptr, &_registry->get<LocalPreferencesService>()},
            _boundOwner);
        connect(_reactions.get(), &AppReactions::restartRequested, this,
                &MyAppState::restartRequested);
        // Set before viewChanged, so that a listener reading view() gets Published. It also tells
        // dispose() that the state holders exist.
        _isInitialized = true;
        _reactions->setActive(true);
        Q_EMIT viewChanged();
        // Queued, so the streak is tried from the event loop and not inside this call. With this
        // as context, the call is dropped if the object is destroyed, and the null test covers a
        // dispose() in between.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (_reactions) _reactions->tryRecordDailyStreak();
            },
            Qt::QueuedConnection);
    } catch (const std::exception &error) {
        // Asked before any member is touched: once the composition has ended, the object may be
        // gone and there is no view left to update.
        if (!alive.alive()) co_return;
        _initError = describeException(error);
        diag::print(u"MyApp", u"Initialization failed: " + _initError);
        Q_EMIT viewChanged();
    }
}

// Null before the registry exists and until the second group has published the router, so callers
// must test it.
AppRouter *MyAppState::router() const { return _registry ? _registry->find<AppRouter>() : nullptr; }

void MyAppState::didChangeAppLifecycleState(AppLifecycleState state) {
    // Only a return to the foreground counts; before start-up has made the reactions it does
    // nothing.
    if (state == AppLifecycleState::Resumed && _reactions) _reactions->tryRecordDailyStreak();
}

// Also called by the destructor, so an earlier explicit call makes the second one return at once.
void MyAppState::dispose() {
    if (_composition.isReleased()) return;
    // Released first, so that a waiting coroutine finds its watch ended. The reactions go next,
    // because they were given the sign-in state and profile that are closed below.
    _composition.release();
    _reactions.reset();
    // Only a completed start-up is sure to have published all five, so an interrupted one skips
    // them.
    if (_isInitialized) {
        _registry->get<AuthBloc>().close();
        _registry->get<LanguageCubit>().close();
        _registry->get<ThemeCubit>().close();
        _registry->get<SidebarCubit>().close();
        _registry->get<UserProfileCubit>().close();
    }
    if (_registry) {
        // Tested apart from _isInitialized, because the first group publishes the database: it may
        // be open even when start-up failed later or stopped at newer data.
        if (AppDatabase *database = _registry->find<AppDatabase>()) database->close();
    }
}

#include "moc_my_app_state.cpp"
