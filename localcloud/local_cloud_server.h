#pragma once

#include <QAbstractHttpServer>
#include <QHash>
#include <QPointer>
#include <QString>

#include "localcloud/route_outcome.h"

class QTcpSocket;

namespace localcloud {

// The HTTP side: listens on 127.0.0.1 only and hands each request to the route of its exact
// path. Answers are written by hand rather than through a responder, because a responder
// refers to a request object that is gone by the time a deferred answer is due.
class LocalCloudServer final : public QAbstractHttpServer {
public:
    explicit LocalCloudServer(QObject *parent = nullptr);

    // The bound port, or 0 when the port cannot be bound.
    [[nodiscard]] quint16 listenOnLoopback(quint16 port);
    // Throws StateError when the path already has a route.
    void addRoute(const QString &path, RouteHandler handler);
    [[nodiscard]] bool hasRoute(const QString &path) const { return _routes.contains(path); }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void apply(const QPointer<QTcpSocket> &socket, RouteOutcome outcome);

    QHash<QString, RouteHandler> _routes;
};

}  // namespace localcloud
