#pragma once

#include <QUrl>
#include <functional>
#include <memory>

#include "core/clock.h"
#include "core/sleeper.h"
#include "core/timer_source.h"
#include "data/network/network_access.h"

class CompositionLifetime;
class CurrentUser;
class DocumentsDirectory;
class GraphQLClient;
class ITutorAudio;
class IUserPoolClient;
class LocalNotificationClient;
class LocalStorageService;
class PlatformConnectivity;
class RequestScope;
class SecureStore;
class UrlLauncher;

// The outside world one composition is built on. The program fills it from the process-wide
// cloud clients and the machine; the journey tests fill it from the in-process stand-in.
// Everything here outlives the composition. The user-pool client exists only once the cloud
// clients are configured, so the installers that run before that never read it.
struct AppSeams {
    GraphQLClient *graphql = nullptr;
    NetworkAccess network;
    // The requests of this composition other than GraphQL ones; may be null.
    RequestScope *requests = nullptr;
    // Its lifetime, which its preference saves and database jobs watch; may be null.
    CompositionLifetime *composition = nullptr;
    IUserPoolClient *userPool = nullptr;
    CurrentUser *currentUser = nullptr;
    DocumentsDirectory *documents = nullptr;
    SecureStore *secureStore = nullptr;
    // Opens the maker's pages in the system browser; none where nothing shows them.
    UrlLauncher *urlLauncher = nullptr;
    LocalStorageService *storage = nullptr;
    LocalNotificationClient *notifications = nullptr;
    const Clock *clock = &SystemClock::instance();
    Sleeper *sleeper = &TimerSleeper::instance();
    TimerSource *timers = &QtTimerSource::instance();
    std::function<std::unique_ptr<PlatformConnectivity>()> platformConnectivity;
    // The live tutor service (from the cloud configuration); read when the engine is made.
    QUrl tutorService;
    // The tutor's speaker and microphone; none takes the default devices.
    std::function<std::unique_ptr<ITutorAudio>()> tutorAudio;
    QUrl reachabilityProbeUrl;
};
