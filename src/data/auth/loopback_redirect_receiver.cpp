/*
 * Runs a small one-shot HTTP server for the browser's redirect. listen() has to succeed before
 * redirectUri() is read, because the port is known only then. Each connection gathers its request
 * until the headers are complete; the first match stores its query in _received, closes the server
 * and emits the signal that waitForRedirect() waits on.
 */
#include "data/auth/loopback_redirect_receiver.h"

#include <QCoro/QCoroSignal>
#include <QHostAddress>
#include <QTcpSocket>

namespace {

void answer(QTcpSocket *socket, QByteArray status, QByteArray body) {
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\n" +
                  "Cache-Control: no-store\r\nConnection: close\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
    socket->disconnectFromHost();
}

}  // namespace

LoopbackRedirectReceiver::LoopbackRedirectReceiver(QString path, QObject *parent)
    : QObject(parent), _path(std::move(path)) {
    connect(&_server, &QTcpServer::newConnection, this, &LoopbackRedirectReceiver::accept);
}

bool LoopbackRedirectReceiver::listen() { return _server.listen(QHostAddress::LocalHost, 0); }

QUrl LoopbackRedirectReceiver::redirectUri() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(_server.serverPort());
    url.setPath(_path);
    return url;
}

void LoopbackRedirectReceiver::accept() {
    while (QTcpSocket *socket = _server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
    }
}

void LoopbackRedirectReceiver::readRequest(QTcpSocket *socket) {
    // A request may arrive in several pieces, so the part read so far is kept on the socket itself
    // and connections cannot mix their bytes.
    QByteArray buffer = socket->property("request").toByteArray() + socket->readAll();
    if (buffer.size() > kMaxRequestBytes) {
        socket->abort();
        return;
    }
    if (!buffer.contains("\r\n\r\n")) {
        socket->setProperty("request", buffer);
        return;
    }
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    // "GET /callback?code=abc HTTP/1.1" splits into three parts, and the second parses to the path
    // "/callback"; any other shape gives an empty URL.
    const QUrl target =
        requestLine.size() == 3 ? QUrl(QString::fromLatin1(requestLine[1])) : QUrl();
    if (requestLine.value(0) != "GET" || target.path() != _path || _received) {
        answer(socket, "404 Not Found", "<!doctype html><title>Not found</title>");
        return;
    }
    _received = QUrlQuery(target);
    answer(socket, "200 OK",
           "<!doctype html><meta charset=utf-8><title>Signed in</title>"
           "<p>You can close this window and return to the application.</p>");
    // This ends only the listening; the accepted socket still sends its answer before it
    // disconnects.
    _server.close();
    Q_EMIT redirectReceived();
}

QCoro::Task<std::optional<QUrlQuery>> LoopbackRedirectReceiver::waitForRedirect(
    std::chrono::milliseconds timeout) {
    // A redirect that came before this call has already emitted its signal, so waiting for it
    // would run into the timeout. After a timeout _received is still empty, and that is the
    // result.
    if (!_received) co_await qCoro(this, &LoopbackRedirectReceiver::redirectReceived, timeout);
    co_return std::optional<QUrlQuery>(_received);
}

#include "moc_loopback_redirect_receiver.cpp"
