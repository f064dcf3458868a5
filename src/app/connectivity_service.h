#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <memory>

#include "core/lifetime.h"

enum class LinkKind { None, Wifi, Ethernet, Mobile, Other };

// The platform's view of the network links. Reports arrive as the list of current kinds.
class PlatformConnectivity : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<QList<LinkKind>> currentLinks() = 0;

Q_SIGNALS:
    void linksChanged(const QList<LinkKind> &links);
};

// Follows the operating system's network information where a backend for it exists; where
// none exists it reports nothing, and the belief stays "online".
class QtPlatformConnectivity final : public PlatformConnectivity {
    Q_OBJECT
public:
    explicit QtPlatformConnectivity(QObject *parent = nullptr);
    QCoro::Task<QList<LinkKind>> currentLinks() override;

private:
    [[nodiscard]] QList<LinkKind> links() const;
};

// Whether the device is online: platform reports, with a regained link confirmed by a short
// HTTP probe.
class ConnectivityService final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kProbeLimit{5};
    [[nodiscard]] static QUrl defaultReachabilityProbeUrl();

    explicit ConnectivityService(std::unique_ptr<PlatformConnectivity> platform = {},
                                 QNetworkAccessManager *client = nullptr,
                                 QUrl probeUrl = defaultReachabilityProbeUrl(),
                                 QObject *parent = nullptr);
    ~ConnectivityService() override;

    // Starts following the platform on first use and answers the object whose
    // `connectivityChanged` signal carries the announcements made after this call.
    ConnectivityService *onConnectivityChanged();
    QCoro::Task<bool> isWifiConnected();
    [[nodiscard]] bool isOnline() const { return _isOnline; }

Q_SIGNALS:
    void connectivityChanged(bool online);

private:
    void handleReport(const QList<LinkKind> &links);
    QCoro::Task<> checkCurrentLinks();
    QCoro::Task<> probe();
    void announce(bool online);

    std::unique_ptr<PlatformConnectivity> _connectivity;
    QNetworkAccessManager *_client;
    std::unique_ptr<QNetworkAccessManager> _ownClient;
    QUrl _probeUrl;
    bool _isOnline = true;
    bool _initialized = false;
    Lifetime _lifetime;
};
