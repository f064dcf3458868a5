#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <chrono>
#include <functional>

#include "localcloud/route_outcome.h"

class QTcpSocket;

namespace localcloud {

// The HTTP side: listens on 127.0.0.1 only and hands each request to the route of its exact
// path. It reads requests itself rather than through Qt's HTTP server, which holds every body
// twice and whole before anyone may refuse it, and drops a connection whose head is too large
// without answering. Here a body is refused from its declared length before it is read, a
// chunked one as soon as it passes the route's limit, and every refusal is answered before
// the connection closes.
//
// A connection gets kHeadTime to deliver a whole request head, counted from when it opens or
// its last answer went out, and is closed when it has not: connections left idle or sending
// a head a byte at a time would otherwise hold a descriptor each for good, and once those run
// out nobody else is served. An answer still going out when the time is up gets the time again
// for as long as the client keeps reading it.
class LocalCloudServer final : public QObject {
public:
    static constexpr qsizetype kDefaultMaxBodyBytes = 1024 * 1024;
    static constexpr std::chrono::milliseconds kHeadTime{5000};

    explicit LocalCloudServer(QObject *parent = nullptr);
    ~LocalCloudServer() override;

    // The bound port, or 0 when the port cannot be bound.
    [[nodiscard]] quint16 listenOnLoopback(quint16 port);
    // Throws StateError when the path already has a route.
    void addRoute(const QString &path, RouteHandler handler,
                  qsizetype maxBodyBytes = kDefaultMaxBodyBytes);
    [[nodiscard]] bool hasRoute(const QString &path) const { return _routes.contains(path); }
    // A connection whose first request is a GET of `path` (a web-socket upgrade) leaves this
    // server: the handler takes the socket, with the request still unread, and owns it.
    using SocketHandler = std::function<void(QTcpSocket *socket)>;
    void addSocketRoute(const QString &path, SocketHandler handler);
    // For tests: another time than kHeadTime, for connections opened from now on.
    void setHeadTime(std::chrono::milliseconds time) { _headTime = time; }

private:
    class Connection;
    friend class Connection;
    struct Route {
        RouteHandler handler;
        qsizetype maxBodyBytes = kDefaultMaxBodyBytes;
    };

    void acceptConnections();
    [[nodiscard]] qsizetype bodyLimitOf(const QString &path) const;
    [[nodiscard]] RouteOutcome route(const HttpCall &call) const;
    [[nodiscard]] const SocketHandler *socketRouteOf(const QByteArray &requestLine) const;

    QTcpServer _listener;
    QHash<QString, Route> _routes;
    QHash<QString, SocketHandler> _socketRoutes;
    std::chrono::milliseconds _headTime = kHeadTime;
};

}  // namespace localcloud
