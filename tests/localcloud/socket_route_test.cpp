/*
 * Checks how the local server splits incoming connections between plain HTTP routes and socket
 * routes. The fixture registers one of each, and the socket route hands over the raw socket with
 * its request bytes still readable. Tests write requests through a real TCP client and then wait,
 * reading what reached the taken socket or what the HTTP side answered.
 */
#include <gtest/gtest.h>

#include <QTcpSocket>
#include <memory>

#include "localcloud/local_cloud_server.h"
#include "support/wait_until.h"

using namespace Qt::StringLiterals;
using localcloud::HttpAnswer;
using localcloud::HttpCall;
using localcloud::LocalCloudServer;
using localcloud::RouteOutcome;

namespace {

class SocketRouteTest : public ::testing::Test {
protected:
    SocketRouteTest() {
        server.addRoute(u"/ping"_s, [](const HttpCall &) {
            return RouteOutcome::answerWith(HttpAnswer::json({{u"pong"_s, true}}));
        });
        // The handler becomes the owner of the socket; taken stays null as long as no request has
        // matched.
        server.addSocketRoute(u"/live"_s, [this](QTcpSocket *socket) { taken.reset(socket); });
        // Port 0 lets the system pick a free port, and the chosen number is returned.
        port = server.listenOnLoopback(0);
    }

    std::unique_ptr<QTcpSocket> connectClient() {
        auto client = std::make_unique<QTcpSocket>();
        client->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        EXPECT_TRUE(client->waitForConnected(5000));
        return client;
    }

    LocalCloudServer server;
    quint16 port = 0;
    // Declared after the server, so it is destroyed before it.
    std::unique_ptr<QTcpSocket> taken;
};

}  // namespace

TEST_F(SocketRouteTest, AGetOfTheSocketPathLeavesWithItsRequestUnread) {
    auto client = connectClient();
    // The request line arrives in two pieces.
    client->write("GE");
    ASSERT_TRUE(client->waitForBytesWritten(5000));
    QByteArray arrived;
    const QByteArray rest = "T /live?access_token=t HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    client->write(rest);
    ASSERT_TRUE(waitUntil([&] {
        // taken is null until the route has matched, and the bytes may come in several reads, so
        // they are gathered until the full length is there: the rest plus the 2 bytes of GE.
        if (taken) arrived += taken->readAll();
        return arrived.size() == rest.size() + 2;
    }));
    EXPECT_EQ(arrived, "GE" + rest);
}

TEST_F(SocketRouteTest, ADoubledLeadingSlashNamesTheSamePath) {
    auto client = connectClient();
    const QByteArray request = "GET //live?access_token=t HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    client->write(request);
    QByteArray arrived;
    ASSERT_TRUE(waitUntil([&] {
        if (taken) arrived += taken->readAll();
        return arrived.size() == request.size();
    }));
    EXPECT_EQ(arrived, request);
}

TEST_F(SocketRouteTest, OtherRequestsStayWithTheHttpServer) {
    // The rows stay off the socket route for different reasons: the method, another path, a longer
    // name, and a doubled slash that is not leading.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"POST /live HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 404"},
        {"GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 200"},
        {"GET /livex HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 404"},
        {"GET /x//live HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 404"},
    };
    for (const auto &[request, status] : cases) {
        auto client = connectClient();
        client->write(request);
        QByteArray answer;
        EXPECT_TRUE(waitUntil([&] {
            answer += client->readAll();
            return answer.contains("\r\n\r\n");
        })) << request.toStdString();
        EXPECT_TRUE(answer.startsWith(status)) << answer.toStdString();
    }
    EXPECT_EQ(taken, nullptr);
}
