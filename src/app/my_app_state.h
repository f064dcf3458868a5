#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "account/account_deletion_service.h"
#include "account/amplify_auth_repository.h"
#include "account/auth_bloc.h"
#include "account/secure_store.h"
#include "account/url_launcher.h"
#include "account/user_profile_service.h"
#include "app/analytics_service.h"
#include "app/app_reactions.h"
#include "app/connectivity_service.h"
#include "app/notification_registration_service.h"
#include "app/router/app_router.h"
#include "app/service_registry.h"
#include "app/state/language_cubit.h"
#include "app/state/sidebar_cubit.h"
#include "app/state/theme_cubit.h"
#include "app/state/user_profile_cubit.h"
#include "core/current_user.h"
#include "core/documents_directory.h"
#include "data/database/app_database.h"
#include "data/lesson_progress/amplify_lesson_progress_api.h"
#include "data/listening/amplify_listening_repository.h"
#include "data/listening/listening_cache_service.h"
#include "data/offline/local_listening_audio_repository.h"
#include "data/offline/local_offline_content_repository.h"
#include "data/progress/amplify_progress_repository.h"
#include "data/reading/amplify_reading_repository.h"
#include "data/roadmap/amplify_roadmap_repository.h"
#include "data/storage/local_preferences_service.h"
#include "data/storage/local_storage_service.h"
#include "roadmap/learning/learning_progress_service.h"

enum class AppLifecycleState { Resumed, Inactive, Paused, Hidden, Detached };

// What the composition root takes from its surroundings; tests replace the parts that
// would touch the real machine (files, network reports).
struct AppEnvironment {
    QString configAssetPath;  // absolute path of the cloud configuration asset
    std::shared_ptr<DocumentsDirectory> documents;
    // The signed-in user's identity, which binds the database and preference keys.
    std::shared_ptr<CurrentUser> currentUser;
    // Where the sign-in client keeps its refresh and guest tokens, and how it opens the
    // browser for the hosted sign-in pages.
    std::shared_ptr<SecureStore> secureStore;
    std::shared_ptr<UrlLauncher> urlLauncher;
    std::function<std::unique_ptr<PlatformConnectivity>()> platformConnectivity;
    QUrl reachabilityProbeUrl = ConnectivityService::defaultReachabilityProbeUrl();
};

// The composition root's state: creates every long-lived service in a fixed order after the
// first frame, publishes them for lookup by type, and releases them when it is disposed.
// What the root view shows follows `view()`.
class MyAppState final : public QObject {
    Q_OBJECT
public:
    enum class View { Spinner, InitializationError, Published };

    explicit MyAppState(AppEnvironment environment, QObject *parent = nullptr);
    ~MyAppState() override;

    // Called by the root view once its first frame is on screen.
    void onFirstFrame();
    void didChangeAppLifecycleState(AppLifecycleState state);
    // Releases the state holders this state created (only once initialised) and the database.
    void dispose();

    [[nodiscard]] View view() const;
    [[nodiscard]] bool isInitialized() const { return _isInitialized; }
    [[nodiscard]] const QString &initError() const { return _initError; }
    // The publications, the router and the app-level reactions; valid while the published
    // application is shown.
    [[nodiscard]] ServiceRegistry *registry() const { return _registry.get(); }
    [[nodiscard]] AppRouter *router() const { return _appRouter.get(); }
    [[nodiscard]] AppReactions *reactions() const { return _reactions.get(); }

Q_SIGNALS:
    void viewChanged();
    // The root view answers with RestartWidget::restartApp.
    void restartRequested();

private:
    QCoro::Task<> configureAmplify();
    void publish();

    AppEnvironment _environment;
    bool _started = false;
    bool _disposed = false;
    bool _isInitialized = false;
    QString _initError;
    // Whose local data this composition is bound to: the signed-in identity or "guest".
    std::optional<QString> _boundOwner;

    std::unique_ptr<FirebaseAnalyticsService> _analytics;
    std::unique_ptr<ExperimentService> _experiments;
    LocalStorageService *_storage = nullptr;
    std::unique_ptr<LocalPreferencesService> _prefs;
    std::unique_ptr<AppDatabase> _database;
    std::unique_ptr<LanguageCubit> _languageCubit;
    std::unique_ptr<ThemeCubit> _themeCubit;
    std::unique_ptr<SidebarCubit> _sidebarCubit;
    std::unique_ptr<AmplifyProgressRepository> _progressRepository;
    std::unique_ptr<LearningProgressService> _learningProgressService;
    std::unique_ptr<ListeningCacheService> _listeningRepositoryCache;
    std::unique_ptr<AmplifyListeningRepository> _listeningRepository;
    std::unique_ptr<AmplifyReadingRepository> _readingRepository;
    std::unique_ptr<ListeningCacheService> _listeningCacheService;
    std::unique_ptr<ConnectivityService> _connectivity;
    std::unique_ptr<LocalOfflineContentRepository> _localOfflineRepository;
    std::unique_ptr<LocalListeningAudioRepository> _localAudioRepository;
    std::unique_ptr<AmplifyAuthRepository> _settingsAuthRepository;
    std::unique_ptr<AccountDeletionService> _accountDeletionService;
    std::unique_ptr<NotificationRegistrationService> _notificationRegistration;
    std::unique_ptr<AmplifyAuthRepository> _profileAuthRepository;
    std::unique_ptr<UserProfileService> _userProfileService;
    std::unique_ptr<AmplifyRoadmapRepository> _roadmapRepository;
    std::unique_ptr<UserProfileCubit> _userProfileCubit;
    std::unique_ptr<AmplifyAuthRepository> _blocAuthRepository;
    std::unique_ptr<AuthBloc> _authBloc;
    std::unique_ptr<AppRouter> _appRouter;
    std::unique_ptr<AppReactions> _reactions;
    std::unique_ptr<AmplifyLessonProgressApi> _lessonProgressApi;
    // Objects a publication's product holds by reference; released after the publications.
    std::vector<std::shared_ptr<void>> _publicationParts;
    std::unique_ptr<ServiceRegistry> _registry;
};
