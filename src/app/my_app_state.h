#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "account/auth_bloc.h"
#include "app/app_reactions.h"
#include "app/connectivity_service.h"
#include "app/start_up.h"
#include "core/current_user.h"
#include "core/documents_directory.h"
#include "core/sleeper.h"
#include "core/url_launcher.h"
#include "data/auth/secure_store.h"
#include "data/graphql/graphql_client.h"
#include "data/network/request_scope.h"
#include "frame/service_registry.h"
#include "tutor/tutor_audio_port.h"

enum class AppLifecycleState { Resumed, Inactive, Paused, Hidden, Detached };

// What the composition root takes from its surroundings; tests replace the parts that
// would touch the real machine (files, network reports).
struct AppEnvironment {
    QString configAssetPath;  // absolute path of the cloud configuration asset
    // The same asset read ahead on another thread while the first frame paints; when not
    // valid, start-up reads `configAssetPath` at its step.
    QFuture<ConfigAssetLoad> configAsset;
    std::shared_ptr<DocumentsDirectory> documents;
    // The signed-in user's identity, which binds the database and preference keys.
    std::shared_ptr<CurrentUser> currentUser;
    // Where the sign-in client keeps its refresh and guest tokens, and how it opens the
    // browser for the hosted sign-in pages.
    std::shared_ptr<SecureStore> secureStore;
    std::shared_ptr<UrlLauncher> urlLauncher;
    std::function<std::unique_ptr<PlatformConnectivity>()> platformConnectivity;
    QUrl reachabilityProbeUrl = ConnectivityService::defaultReachabilityProbeUrl();
    // The tutor's speaker and microphone; none takes the default devices.
    std::function<std::unique_ptr<ITutorAudio>()> tutorAudio;
};

// The composition root's state: after the first frame it runs the installers of every
// feature (app/composition/installers.h), which make the long-lived services in a fixed order
// and publish them for lookup by type; the registry releases them with this state.
// What the root view shows follows `view()`.
class AppRouter;

class MyAppState final : public QObject {
    Q_OBJECT
public:
    // NewerData: the owner's local database comes from a newer build; start-up stops there and
    // leaves it untouched.
    enum class View { Spinner, InitializationError, Published, NewerData };

    explicit MyAppState(AppEnvironment environment, QObject *parent = nullptr);
    ~MyAppState() override;

    // Called by the root view once its first frame is on screen.
    void onFirstFrame();
    void didChangeAppLifecycleState(AppLifecycleState state);
    // Releases the composition's lifetime, which ends every wait still running, then closes the
    // state holders this state created (only once initialised) and the database; the publications
    // are released with this state.
    void dispose();

    [[nodiscard]] View view() const;
    [[nodiscard]] bool isInitialized() const { return _isInitialized; }
    [[nodiscard]] const QString &initError() const { return _initError; }
    // The publications, the router and the app-level reactions; valid while the published
    // application is shown.
    [[nodiscard]] ServiceRegistry *registry() const { return _registry.get(); }
    [[nodiscard]] AppRouter *router() const;
    [[nodiscard]] AppReactions *reactions() const { return _reactions.get(); }

Q_SIGNALS:
    void viewChanged();
    // The root view answers with RestartWidget::restartApp.
    void restartRequested();

private:
    QCoro::Task<> configureAmplify();

    AppEnvironment _environment;
    bool _started = false;
    bool _isInitialized = false;
    bool _newerData = false;
    QString _initError;
    // Whose local data this composition is bound to: the signed-in identity or "guest".
    std::optional<QString> _boundOwner;

    // Every wait of this composition (sleeps, requests, preference saves, database jobs)
    // watches its lifetime and raises ReleasedError once dispose() releases it; all of them
    // outlive the registry, so nothing they wake resumes into its services.
    CompositionLifetime _composition;
    ScopedSleeper _sleeper{_composition};
    RequestScope _requests{_composition};
    std::unique_ptr<GraphQLClient> _graphql;
    std::unique_ptr<ServiceRegistry> _registry;
    std::unique_ptr<AppReactions> _reactions;
};
