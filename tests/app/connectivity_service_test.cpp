#include "app/connectivity_service.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "support/run_task.h"
#include "support/wait_until.h"

namespace {

class FakeConnectivity final : public PlatformConnectivity {
public:
    QList<LinkKind> current{LinkKind::Wifi};
    int reads = 0;
    QCoro::Task<QList<LinkKind>> currentLinks() override {
        ++reads;
        co_return current;
    }
    // Stores the links before signalling, so a listener that reads currentLinks() in response gets
    // the same list.
    void report(QList<LinkKind> links) {
        current = links;
        Q_EMIT linksChanged(links);
    }
};

// Answers every HTTP request with a fixed status and counts the requests.
class StatusServer final {
public:
    explicit StatusServer(int status) : _status(status) {
        // Port 0 lets the system pick a free port, so url() gives a usable address only after this
        // call.
        _server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            QTcpSocket *socket = _server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                socket->readAll();
                ++requests;
                socket->write("HTTP/1.1 " + QByteArray::number(_status) +
                              " X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                // Closes once the written bytes have been sent, matching the "Connection: close"
                // header.
                socket->disconnectFromHost();
            });
        });
    }
    [[nodiscard]] QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(_server.serverPort()));
    }
    int requests = 0;

private:
    QTcpServer _server;
    int _status;
};

}  // namespace

TEST(ConnectivityService, ReportsAndProbes) {
    for (const int probeStatus : {200, 204}) {
        SCOPED_TRACE(probeStatus);
        StatusServer server(probeStatus);
        auto platform = std::make_unique<FakeConnectivity>();
        // The service takes ownership of the platform, so a plain pointer is kept for steering it.
        // It is valid while the service lives.
        FakeConnectivity *fake = platform.get();
        QNetworkAccessManager network;
        QSignalSpy answered(&network, &QNetworkAccessManager::finished);
        ConnectivityService service(std::move(platform), &network, server.url());
        QSignalSpy spy(service.onConnectivityChanged(), &ConnectivityService::connectivityChanged);
        ASSERT_TRUE(waitUntil([&] { return fake->reads == 1; }));
        EXPECT_EQ(spy.count(), 0) << "starting online is believed without a probe";
        EXPECT_EQ(server.requests, 0);

        fake->report({LinkKind::None});
        ASSERT_EQ(spy.count(), 1);
        EXPECT_FALSE(spy.takeFirst().at(0).toBool());
        fake->report({LinkKind::None});
        // A repeated report of the same state is not announced again.
        EXPECT_EQ(spy.count(), 0);

        // One usable link outweighs None in the same list, so this counts as online.
        fake->report({LinkKind::Wifi, LinkKind::None});
        ASSERT_EQ(spy.count(), 1);
        EXPECT_TRUE(spy.takeFirst().at(0).toBool());
        // The service reads the probe's answer as the reply finishes.
        ASSERT_TRUE(waitUntil([&] { return answered.count() == 1; }));
        EXPECT_EQ(server.requests, 1);
        // With 200 nothing more is announced. With 204 the earlier "online" is followed by
        // "offline", although the link list has not changed.
        if (probeStatus == 200) {
            EXPECT_EQ(spy.count(), 0);
            EXPECT_TRUE(service.isOnline());
        } else {
            ASSERT_EQ(spy.count(), 1);
            EXPECT_FALSE(spy.takeFirst().at(0).toBool());
        }
    }
}

TEST(ConnectivityService, WifiIsAmongTheCurrentLinks) {
    auto platform = std::make_unique<FakeConnectivity>();
    // Wifi is placed second, so a check of the first link alone would fail.
    platform->current = {LinkKind::Ethernet, LinkKind::Wifi};
    ConnectivityService service(std::move(platform));
    const auto wifi = runTask(service.isWifiConnected());
    ASSERT_TRUE(wifi.ok());
    EXPECT_TRUE(*wifi.value);
}
