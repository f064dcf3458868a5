#pragma once

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <chrono>

#include "core/clock.h"
#include "core/lifetime.h"
#include "core/sleeper.h"
#include "data/graphql/graphql_client.h"
#include "data/listening/listening_cache_service.h"
#include "data/listening/listening_repository.h"
#include "data/network/network_access.h"
#include "data/network/request_scope.h"

// Listening sessions from the backend (`FetchListeningContentById`), mapped with defaults
// and cached once fully ready; section audio through a download address (`GetAudioUrl`)
// fetched over HTTP with up to three attempts.
class AmplifyListeningRepository final : public IListeningRepository {
public:
    static constexpr int kMaxAudioAttempts = 3;
    static constexpr std::chrono::milliseconds kAudioTransferTimeout{30'000};
    static constexpr qint64 kMaxAudioBytes = 64LL * 1024 * 1024;

    AmplifyListeningRepository(
        GraphQLClient &client, ListeningCacheService &cache, NetworkAccess network,
        Sleeper &sleeper = TimerSleeper::instance(), const Clock &clock = SystemClock::instance(),
        std::chrono::milliseconds audioTransferTimeout = kAudioTransferTimeout,
        RequestScope *downloads = nullptr);

    QCoro::Task<std::optional<ListeningSession>> getSessionById(QString id) override;
    QCoro::Task<std::optional<QByteArray>> fetchAudio(QString key) override;
    QCoro::Task<> clearCache() override;

    // The backend's loosely typed session object onto a session; throws FormatException
    // on a value of the wrong kind or a missing "status".
    [[nodiscard]] static ListeningSession mapToListeningSession(const QJsonObject &json,
                                                                const Clock &clock);
    // At least one section, and every section's status is "ready" in any letter case.
    [[nodiscard]] static bool isFullyReady(const ListeningSession &session);

private:
    struct Download {
        int status = 0;
        QByteArray body;
        QString failure;  // set when no HTTP answer arrived; never holds the address
    };
    QCoro::Task<Download> download(QUrl url);

    GraphQLClient &_client;
    ListeningCacheService &_cache;
    NetworkAccess _network;
    Sleeper &_sleeper;
    const Clock &_clock;
    std::chrono::milliseconds _audioTransferTimeout;
    RequestScope *_downloads;
    Lifetime _lifetime;
};
