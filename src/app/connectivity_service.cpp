/*
 * Keeps one belief, online or offline, and signals when it changes. Link reports from the platform
 * set it first; a report that turns it online also starts a HEAD request, whose outcome can turn
 * it back. The belief starts as online, so a first report is announced only when it says offline.
 * The link check and the probe take a lifetime watch before they wait, because the service may be
 * gone when they resume.
 */
#include "app/connectivity_service.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

#include "core/diagnostics.h"
#include "data/network/network_reply.h"

QtPlatformConnectivity::QtPlatformConnectivity(QObject *parent) : PlatformConnectivity(parent) {
    // With nothing to listen to, no signal is connected; links() answers Other when there is no
    // instance, which counts as online.
    if (!QNetworkInformation::loadDefaultBackend() || !QNetworkInformation::instance()) return;
    QNetworkInformation *information = QNetworkInformation::instance();
    // Both signals lead to a fresh read of the whole state, so their own arguments are not used.
    const auto report = [this] { Q_EMIT linksChanged(links()); };
    connect(information, &QNetworkInformation::reachabilityChanged, this, report);
    connect(information, &QNetworkInformation::transportMediumChanged, this, report);
}

QList<LinkKind> QtPlatformConnectivity::links() const {
    const QNetworkInformation *information = QNetworkInformation::instance();
    if (!information) return {LinkKind::Other};
    const auto reachability = information->reachability();
    // Tested before the medium, so a disconnected device gives None whatever medium is named.
    // Other values, such as Local or Unknown, go on to the medium and count as a link.
    if (reachability == QNetworkInformation::Reachability::Disconnected) return {LinkKind::None};
    switch (information->transportMedium()) {
        case QNetworkInformation::TransportMedium::WiFi:
            return {LinkKind::Wifi};
        case QNetworkInformation::TransportMedium::Ethernet:
            return {LinkKind::Ethernet};
        case QNetworkInformation::TransportMedium::Cellular:
            return {LinkKind::Mobile};
        default:
            return {LinkKind::Other};
    }
}

QCoro::Task<QList<LinkKind>> QtPlatformConnectivity::currentLinks() { co_return links(); }

QUrl ConnectivityService::defaultReachabilityProbeUrl() {
    return QUrl(QStringLiteral("https://www.example.com/"));
}

ConnectivityService::ConnectivityService(std::unique_ptr<PlatformConnectivity> platform,
                                         QNetworkAccessManager *client, QUrl probeUrl,
                                         QObject *parent)
    : QObject(parent),
      _connectivity(std::move(platform)),
      _client(client),
      _probeUrl(std::move(probeUrl)) {}

ConnectivityService::~ConnectivityService() = default;

// The flag keeps repeated calls from connecting twice. The signal is connected before the first
// check, so a change that arrives while the check waits is not missed.
ConnectivityService *ConnectivityService::onConnectivityChanged() {
    if (!_initialized) {
        _initialized = true;
        if (!_connectivity) _connectivity = std::make_unique<QtPlatformConnectivity>();
        connect(_connectivity.get(), &PlatformConnectivity::linksChanged, this,
                &ConnectivityService::handleReport);
        // This may finish within the call when the platform answers at once, so a caller should
        // also read isOnline() and not rely on the signal alone.
        checkCurrentLinks();
    }
    return this;
}

QCoro::Task<bool> ConnectivityService::isWifiConnected() {
    // Allowed before onConnectivityChanged(), which then reuses this object and still connects it,
    // since _initialized stays false here.
    if (!_connectivity) _connectivity = std::make_unique<QtPlatformConnectivity>();
    const QList<LinkKind> links = co_await _connectivity->currentLinks();
    co_return links.contains(LinkKind::Wifi);
}

QCoro::Task<> ConnectivityService::checkCurrentLinks() {
    const Lifetime::Watch alive = _lifetime.watch();
    const QList<LinkKind> links = co_await _connectivity->currentLinks();
    alive.check();
    handleReport(links);
}

void ConnectivityService::handleReport(const QList<LinkKind> &links) {
    // An empty list is offline, and one real link is enough: {None, Wifi} is online, {None} is
    // not.
    const bool online =
        !links.isEmpty() && !std::all_of(links.begin(), links.end(),
                                         [](LinkKind kind) { return kind == LinkKind::None; });
    // Moving from Wifi to Ethernet ends here, with neither an announcement nor a probe.
    if (online == _isOnline) return;
    announce(online);
    // The probe follows the announcement, so listeners can hear true and then false within the
    // probe's time limit.
    if (online) probe();
    diag::print(u"Connectivity", u"Status changed: " + (online ? QStringLiteral("ONLINE")
                                                               : QStringLiteral("OFFLINE")));
}

void ConnectivityService::announce(bool online) {
    // Set before the signal, so a listener that calls isOnline() gets the new value.
    _isOnline = online;
    Q_EMIT connectivityChanged(online);
}

QCoro::Task<> ConnectivityService::probe() {
    const Lifetime::Watch alive = _lifetime.watch();
    QNetworkRequest request(_probeUrl);
    // The timeout is an int in milliseconds, so five seconds become 5000.
    request.setTransferTimeout(static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(kProbeLimit).count()));
    if (!_client) {
        // Made by the first probe rather than at start-up, which has no use for it.
        _ownClient = std::make_unique<QNetworkAccessManager>();
        _client = _ownClient.get();
    }
    NetworkReplyPtr reply(_client->head(request));
    co_await reply.get();
    alive.check();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status is 0 when no HTTP answer came, as after a timeout or a failed name lookup. A 404 also
    // sets an error, but it carries a status and is judged below.
    if (reply->error() != QNetworkReply::NoError && status == 0) {
        diag::print(u"Connectivity", u"Verification failed: " + reply->errorString());
        if (_isOnline) announce(false);
        co_return;
    }
    // Only 200 counts as reachable: a 503 turns the belief offline, while a 200 that agrees with
    // it announces nothing.
    const bool reachable = status == 200;
    if (reachable != _isOnline) announce(reachable);
}

#include "moc_connectivity_service.cpp"
