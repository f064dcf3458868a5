#include "localcloud/local_cloud_server.h"

#include <QHttpServerRequest>
#include <QTcpSocket>
#include <QTimer>

#include "core/diagnostics.h"
#include "core/exceptions.h"

namespace localcloud {
namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return QByteArrayLiteral("OK");
        case 400:
            return QByteArrayLiteral("Bad Request");
        case 401:
            return QByteArrayLiteral("Unauthorized");
        case 403:
            return QByteArrayLiteral("Forbidden");
        case 404:
            return QByteArrayLiteral("Not Found");
        case 405:
            return QByteArrayLiteral("Method Not Allowed");
        case 413:
            return QByteArrayLiteral("Payload Too Large");
        case 429:
            return QByteArrayLiteral("Too Many Requests");
        case 500:
            return QByteArrayLiteral("Internal Server Error");
        case 502:
            return QByteArrayLiteral("Bad Gateway");
        case 503:
            return QByteArrayLiteral("Service Unavailable");
        case 504:
            return QByteArrayLiteral("Gateway Timeout");
        default:
            return QByteArrayLiteral("Status");
    }
}

void writeAnswer(QTcpSocket &socket, const HttpAnswer &answer) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' +
                      reasonPhrase(answer.status) + "\r\n";
    head += "Content-Type: " + answer.contentType + "\r\n";
    for (const auto &[name, value] : answer.headers) head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    socket.write(head);
    socket.write(answer.body);
}

HttpCall copyCall(const QHttpServerRequest &request) {
    HttpCall call;
    call.method = request.method();
    call.path = request.url().path();
    call.query = request.url().query(QUrl::FullyEncoded);
    for (const auto &[name, value] : request.headers()) call.headers.insert(name.toLower(), value);
    call.body = request.body();
    call.remoteAddress = request.remoteAddress();
    return call;
}

RouteOutcome runGuarded(const std::function<RouteOutcome()> &route) {
    try {
        return route();
    } catch (const std::exception &error) {
        diag::print(u"localcloud", u"route failed: " + describeException(error));
    } catch (...) {
        diag::print(u"localcloud", QStringLiteral("route failed"));
    }
    return RouteOutcome::answerWith(HttpAnswer::failure(500, QStringLiteral("Internal failure"),
                                                        QStringLiteral("InternalFailure")));
}

}  // namespace

LocalCloudServer::LocalCloudServer(QObject *parent) : QAbstractHttpServer(parent) {}

quint16 LocalCloudServer::listenOnLoopback(quint16 port) {
    return listen(QHostAddress(QHostAddress::LocalHost), port);
}

void LocalCloudServer::addRoute(const QString &path, RouteHandler handler) {
    if (_routes.contains(path)) throw StateError(u"Route registered twice: " + path);
    _routes.insert(path, std::move(handler));
}

bool LocalCloudServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    const HttpCall call = copyCall(request);
    const auto route = _routes.constFind(call.path);
    if (route == _routes.cend()) {
        apply(socket, RouteOutcome::answerWith(HttpAnswer::failure(404, QStringLiteral("Not found"),
                                                                   QStringLiteral("NotFound"))));
        return true;
    }
    // A copy, since a route may add routes while it runs.
    const RouteHandler handler = route.value();
    apply(socket, runGuarded([&] { return handler(call); }));
    return true;
}

void LocalCloudServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket) {
    apply(socket, RouteOutcome::answerWith(HttpAnswer::failure(404, QStringLiteral("Not found"),
                                                               QStringLiteral("NotFound"))));
}

void LocalCloudServer::apply(const QPointer<QTcpSocket> &socket, RouteOutcome outcome) {
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
    switch (outcome.kind) {
        case RouteOutcome::Kind::Answer:
            writeAnswer(*socket, outcome.answer);
            return;
        case RouteOutcome::Kind::Drop:
            socket->abort();
            return;
        case RouteOutcome::Kind::Defer:
            QTimer::singleShot(outcome.delay, this,
                               [this, socket, later = std::move(outcome.later)] {
                                   apply(socket, runGuarded(later));
                               });
            return;
    }
}

}  // namespace localcloud
