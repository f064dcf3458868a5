#include "app/my_app_state.h"

#include <QFile>
#include <QPointer>

#include "account/amplify_guest_session_service.h"
#include "account/sign_in_client.h"
#include "app/start_up.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/graphql/backend_initializer.h"
#include "data/graphql/cloud_clients.h"
#include "data/history/amplify_history_repository.h"
#include "data/lesson/amplify_exercise_repository.h"
#include "data/lesson/amplify_scenario_repository.h"
#include "data/lesson_progress/amplify_lesson_progress_repository.h"
#include "data/lesson_progress/lesson_progress_repository.h"
#include "data/lesson_progress/local_lesson_progress_repository.h"
#include "data/quota/quota_signal.h"
#include "data/tutor/amplify_tutor_repository.h"
#include "data/vocabulary/amplify_vocabulary_repository.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "roadmap/learning/flashcard_adapter_service.h"
#include "roadmap/learning/flashcard_performance_service.h"
#include "roadmap/learning/spaced_repetition_service.h"
#include "speech/backend_tts_service.h"
#include "speech/qt_audio_player.h"
#include "speech/sound_service.h"

MyAppState::MyAppState(AppEnvironment environment, QObject *parent)
    : QObject(parent), _environment(std::move(environment)) {}

MyAppState::~MyAppState() { dispose(); }

void MyAppState::onFirstFrame() {
    if (_started) return;
    _started = true;
    configureAmplify();
}

MyAppState::View MyAppState::view() const {
    if (!_initError.isEmpty()) return View::InitializationError;
    if (_isInitialized) return View::Published;
    return View::Spinner;
}

QCoro::Task<> MyAppState::configureAmplify() {
    QPointer self(this);
    try {
        if (!_environment.documents || !_environment.currentUser || !_environment.secureStore ||
            !_environment.urlLauncher) {
            throw StateError(QStringLiteral("The application environment is incomplete"));
        }
        _analytics = std::make_unique<FirebaseAnalyticsService>();
        _experiments = std::make_unique<ExperimentService>();
        try {
            co_await _analytics->initialize();
            co_await _experiments->initialize();
            co_await _analytics->logSessionStart();
        } catch (const std::exception &error) {
            diag::print(u"MyApp",
                        u"Analytics and experimentation unavailable: " + describeException(error));
        }
        if (!self || _disposed) co_return;

        _storage = co_await LocalStorageService::getInstance();
        if (!self || _disposed) co_return;
        _prefs = std::make_unique<LocalPreferencesService>(*_storage, *_environment.currentUser);
        _database =
            std::make_unique<AppDatabase>(*_environment.documents, *_environment.currentUser);

        GraphQLClient &graphql = CloudClients::instance().graphql();
        QNetworkAccessManager &network = CloudClients::instance().network();
        _progressRepository = std::make_unique<AmplifyProgressRepository>(graphql);
        _learningProgressService = std::make_unique<LearningProgressService>(*_progressRepository);
        _listeningRepositoryCache =
            std::make_unique<ListeningCacheService>(*_environment.documents);
        _listeningRepository = std::make_unique<AmplifyListeningRepository>(
            graphql, *_listeningRepositoryCache, network);
        _readingRepository =
            std::make_unique<AmplifyReadingRepository>(graphql, *_environment.currentUser);
        _listeningCacheService = std::make_unique<ListeningCacheService>(*_environment.documents);

        _connectivity = std::make_unique<ConnectivityService>(
            _environment.platformConnectivity ? _environment.platformConnectivity() : nullptr,
            nullptr, _environment.reachabilityProbeUrl);

        _localOfflineRepository = std::make_unique<LocalOfflineContentRepository>(*_database);
        _localAudioRepository =
            std::make_unique<LocalListeningAudioRepository>(*_environment.documents);

        QFile asset(_environment.configAssetPath);
        if (!asset.open(QIODevice::ReadOnly))
            throw Exception(u"Unable to load asset: " + _environment.configAssetPath);
        const QString configText = applyProdCognitoCustomDomain(QString::fromUtf8(asset.readAll()));
        diag::print(u"MyApp",
                    u"Configuring the cloud clients from " + _environment.configAssetPath);
        co_await BackendInitializer::initialize(configText);
        if (!self || _disposed) co_return;

        SignInClient::instance().configure(*_environment.secureStore, *_environment.urlLauncher);
        IUserPoolClient &userPool = SignInClient::instance().client();
        _settingsAuthRepository = std::make_unique<AmplifyAuthRepository>(userPool);
        _accountDeletionService = std::make_unique<AccountDeletionService>(graphql);
        _notificationRegistration = std::make_unique<NotificationRegistrationService>(
            *_prefs, DesktopNotificationClient::instance(), graphql);
        _profileAuthRepository = std::make_unique<AmplifyAuthRepository>(userPool);
        _roadmapRepository =
            std::make_unique<AmplifyRoadmapRepository>(graphql, *_environment.currentUser);
        _userProfileService =
            std::make_unique<UserProfileService>(graphql, *_environment.currentUser);
        _lessonProgressApi = std::make_unique<AmplifyLessonProgressApi>(graphql);
        _blocAuthRepository = std::make_unique<AmplifyAuthRepository>(userPool);
        _authBloc = std::make_unique<AuthBloc>(*_blocAuthRepository);
        _authSubscription =
            connect(_authBloc.get(), &AuthBloc::stateChanged, this, &MyAppState::onAuthState);

        publish();
        _isInitialized = true;
        Q_EMIT viewChanged();
        QMetaObject::invokeMethod(this, &MyAppState::tryRecordDailyStreak, Qt::QueuedConnection);
    } catch (const std::exception &error) {
        if (!self) co_return;
        _initError = describeException(error);
        diag::print(u"MyApp", u"Initialization failed: " + _initError);
        Q_EMIT viewChanged();
    }
}

void MyAppState::publish() {
    GraphQLClient &graphql = CloudClients::instance().graphql();
    CurrentUser &currentUser = *_environment.currentUser;
    _registry = std::make_unique<ServiceRegistry>();
    _registry->publishLazy<IAuthRepository>([](ServiceRegistry &) {
        return std::make_unique<AmplifyAuthRepository>(SignInClient::instance().client());
    });
    _registry->publishValue<LocalStorageService>(_storage);
    _registry->publishValue<LocalPreferencesService>(_prefs.get());
    _registry->publishLazy<UserProfileService>([&graphql, &currentUser](ServiceRegistry &) {
        return std::make_unique<UserProfileService>(graphql, currentUser);
    });
    _registry->publishValue<AppDatabase>(_database.get());
    _registry->publishLazy<IScenarioRepository>([&graphql](ServiceRegistry &) {
        return std::make_unique<AmplifyScenarioRepository>(graphql);
    });
    _registry->publishValue<IProgressRepository>(_progressRepository.get());
    // Speech and sound.
    _registry->publishLazy<ITtsService>([this, &graphql](ServiceRegistry &) {
        return std::make_unique<BackendTtsService>(graphql, *_environment.documents,
                                                   std::make_unique<QtAudioPlayer>());
    });
    _registry->publishLazy<SoundService>(
        [](ServiceRegistry &) { return std::make_unique<SoundService>(); });
    // End of speech and sound.
    _registry->publishLazy<IFlashcardAdapterService>(
        [](ServiceRegistry &) { return std::make_unique<FlashcardAdapterService>(); });
    _registry->publishLazy<IExerciseRepository>([&graphql](ServiceRegistry &) {
        return std::make_unique<AmplifyExerciseRepository>(graphql);
    });
    _registry->publishValue<ILearningProgressService>(_learningProgressService.get());
    _registry->publishLazy<IHistoryRepository>([&graphql, &currentUser](ServiceRegistry &) {
        return std::make_unique<AmplifyHistoryRepository>(graphql, currentUser);
    });
    _registry->publishLazy<IVocabularyRepository>([&graphql](ServiceRegistry &) {
        return std::make_unique<AmplifyVocabularyRepository>(graphql);
    });
    _registry->publishLazy<IFlashcardPerformanceService>([](ServiceRegistry &registry) {
        return std::make_unique<FlashcardPerformanceService>(
            registry.get<ILearningProgressService>());
    });
    _registry->publishLazy<ITutorRepository>([&graphql](ServiceRegistry &) {
        return std::make_unique<AmplifyTutorRepository>(graphql, QuotaSignal::instance());
    });
    _registry->publishLazy<IGuestSessionService>([this, &graphql](ServiceRegistry &) {
        return std::make_unique<AmplifyGuestSessionService>(graphql, *_storage,
                                                            *_environment.secureStore);
    });
    _registry->publishLazy<IRoadmapRepository>([&graphql, &currentUser](ServiceRegistry &) {
        return std::make_unique<AmplifyRoadmapRepository>(graphql, currentUser);
    });
    _registry->publishValue<IListeningRepository>(_listeningRepository.get());
    _registry->publishLazy<LocalVocabularyRepository>([](ServiceRegistry &registry) {
        return std::make_unique<LocalVocabularyRepository>(registry.get<AppDatabase>());
    });
    _registry->publishLazy<LocalLessonProgressRepository>([](ServiceRegistry &registry) {
        return std::make_unique<LocalLessonProgressRepository>(registry.get<AppDatabase>());
    });
    _registry->publishLazy<LessonProgressRepository>(
        [this, &currentUser](ServiceRegistry &registry) {
            auto cloud = std::make_shared<AmplifyLessonProgressRepository>(
                *_lessonProgressApi, AmplifyLessonProgressRepository::defaultUserId(currentUser));
            _publicationParts.push_back(cloud);
            return std::make_unique<LessonProgressRepository>(
                registry.get<LocalLessonProgressRepository>(), *cloud);
        });
    _registry->publishLazy<ISpacedRepetitionService>(
        [](ServiceRegistry &) { return std::make_unique<SpacedRepetitionService>(); });
    _registry->publishValue<IReadingRepository>(_readingRepository.get());
    _registry->publishValue<ListeningCacheService>(_listeningCacheService.get());
    _registry->publishValue<LocalOfflineContentRepository>(_localOfflineRepository.get());
    _registry->publishValue<LocalListeningAudioRepository>(_localAudioRepository.get());
    _registry->publishValue<ConnectivityService>(_connectivity.get());
    _registry->publishValue<IAnalyticsService>(_analytics.get());
    _registry->publishValue<ExperimentService>(_experiments.get());
    // State holders, inside the services.
    _registry->publishValue<AuthBloc>(_authBloc.get());
}

void MyAppState::onAuthState(const AuthState &state) {
    if (!std::holds_alternative<AuthAuthenticated>(state)) return;
    tryRecordDailyStreak();
    handleAuthenticatedOwner();
}

void MyAppState::didChangeAppLifecycleState(AppLifecycleState state) {
    if (state == AppLifecycleState::Resumed) tryRecordDailyStreak();
}

QCoro::Task<> MyAppState::handleAuthenticatedOwner() {
    QPointer self(this);
    QString sub;
    try {
        sub = co_await _environment.currentUser->sub();
    } catch (...) {
        co_return;
    }
    if (!self || _disposed) co_return;
    if (!_ownerSub) {
        _ownerSub = sub;
        co_return;
    }
    if (sub != *_ownerSub) {
        diag::print(u"MyApp",
                    QStringLiteral("Signed-in user changed; remounting to rebind the local data"));
        Q_EMIT restartRequested();
    }
}

void MyAppState::tryRecordDailyStreak() {
    if (!_isInitialized || !_authBloc ||
        !std::holds_alternative<AuthAuthenticated>(_authBloc->state())) {
        return;
    }
    // The award needs the learner profile's target language; until the profile state holder
    // exists there is no language to record a streak for.
}

void MyAppState::dispose() {
    if (_disposed) return;
    _disposed = true;
    QObject::disconnect(_authSubscription);
    if (_isInitialized && _authBloc) _authBloc->close();
    _registry.reset();
    _publicationParts.clear();
    if (_database) _database->close();
}
