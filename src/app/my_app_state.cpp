#include "app/my_app_state.h"

#include <QFile>
#include <QPointer>

#include "account/sign_in_client.h"
#include "app/analytics_service.h"
#include "app/composition/installers.h"
#include "app/notification_registration_service.h"
#include "app/start_up.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/database/app_database.h"
#include "data/graphql/backend_initializer.h"
#include "data/graphql/cloud_clients.h"
#include "data/storage/local_storage_service.h"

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
        _registry = std::make_unique<ServiceRegistry>();
        installAnalytics(*_registry);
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
        if (!self || _disposed) co_return;

        LocalStorageService *storage = co_await LocalStorageService::getInstance();
        if (!self || _disposed) co_return;
        AppSeams seams;
        seams.graphql = &CloudClients::instance().graphql();
        seams.network = &CloudClients::instance().network();
        seams.currentUser = _environment.currentUser.get();
        seams.documents = _environment.documents.get();
        seams.secureStore = _environment.secureStore.get();
        seams.storage = storage;
        seams.notifications = &DesktopNotificationClient::instance();
        seams.platformConnectivity = _environment.platformConnectivity;
        seams.reachabilityProbeUrl = _environment.reachabilityProbeUrl;
        installBeforeCloudClients(*_registry, seams);

        QFile asset(_environment.configAssetPath);
        if (!asset.open(QIODevice::ReadOnly))
            throw Exception(u"Unable to load asset: " + _environment.configAssetPath);
        const QString configText = applyProdCognitoCustomDomain(QString::fromUtf8(asset.readAll()));
        diag::print(u"MyApp",
                    u"Configuring the cloud clients from " + _environment.configAssetPath);
        co_await BackendInitializer::initialize(configText);
        if (!self || _disposed) co_return;

        SignInClient::instance().configure(*_environment.secureStore, *_environment.urlLauncher);
        seams.userPool = &SignInClient::instance().client();
        installOnCloudClients(*_registry, seams);

        _authBloc = &_registry->get<AuthBloc>();
        _authSubscription =
            connect(_authBloc, &AuthBloc::stateChanged, this, &MyAppState::onAuthState);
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
    if (_registry) {
        if (AppDatabase *database = _registry->find<AppDatabase>()) database->close();
    }
}
