#include "localcloud/local_cloud_server.h"

#include <sys/socket.h>

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include "core/exceptions.h"
#include "localcloud/http_request_reader.h"
#include "localcloud/log_line.h"

namespace localcloud {
namespace {

constexpr qsizetype kReadChunkBytes = 256 * 1024;
// A request line longer than this is no socket upgrade of ours; the HTTP reader judges it.
constexpr qsizetype kMaxUpgradeLineBytes = 8 * 1024;
// How long a refused request's remaining bytes are read and thrown away, so that the client
// gets to read the refusal before the connection closes.
constexpr std::chrono::milliseconds kLingerTime{2000};

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return QByteArrayLiteral("OK");
        case 302:
            return QByteArrayLiteral("Found");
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
        case 431:
            return QByteArrayLiteral("Request Header Fields Too Large");
        case 500:
            return QByteArrayLiteral("Internal Server Error");
        case 502:
            return QByteArrayLiteral("Bad Gateway");
        case 503:
            return QByteArrayLiteral("Service Unavailable");
        case 504:
            return QByteArrayLiteral("Gateway Timeout");
        case 505:
            return QByteArrayLiteral("HTTP Version Not Supported");
        default:
            return QByteArrayLiteral("Status");
    }
}

QByteArray serialised(const HttpAnswer &answer, bool closing) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' +
                      reasonPhrase(answer.status) + "\r\n";
    head += "Content-Type: " + answer.contentType + "\r\n";
    for (const auto &[name, value] : answer.headers) head += name + ": " + value + "\r\n";
    if (closing) head += "Connection: close\r\n";
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    return head + answer.body;
}

RouteOutcome runGuarded(const std::function<RouteOutcome()> &route) {
    try {
        return route();
    } catch (const std::exception &error) {
        logLine(u"route failed: " + describeException(error));
    } catch (...) {
        logLine(QStringLiteral("route failed"));
    }
    return RouteOutcome::answerWith(HttpAnswer::failure(500, QStringLiteral("Internal failure"),
                                                        QStringLiteral("InternalFailure")));
}

}  // namespace

// One client connection: reads a request, hands it to its route and reads the next only when
// the answer is out, so a slow answer holds back nothing but its own connection.
class LocalCloudServer::Connection final : public QObject {
public:
    Connection(LocalCloudServer &server, QTcpSocket *socket)
        : QObject(&server),
          _server(server),
          _socket(socket),
          _reader([&server](const QString &path) { return server.bodyLimitOf(path); }) {
        _socket->setParent(this);
        _socket->setReadBufferSize(kReadChunkBytes);
        _headDeadline.setSingleShot(true);
        _headDeadline.setInterval(server._headTime);
        connect(&_headDeadline, &QTimer::timeout, this, [this] { closeWithoutHead(); });
        _headDeadline.start();
        connect(_socket, &QTcpSocket::readyRead, this, [this] { process(); });
        connect(_socket, &QTcpSocket::bytesWritten, this, [this] {
            _answerMoved = true;
            onWritten();
        });
        connect(_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        connect(_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (_socket->state() == QAbstractSocket::UnconnectedState) deleteLater();
        });
    }

private:
    void process() {
        if (_handedOver) return;
        if (!_upgradeChecked && handOverUpgrade()) return;
        if (_lingering) {
            _socket->readAll();
            return;
        }
        while (!_busy && !_closing) {
            if (_pending.isEmpty()) _pending = _socket->read(kReadChunkBytes);
            if (_pending.isEmpty()) return;
            const qsizetype used = _reader.feed(_pending);
            _pending.remove(0, used);
            if (!_reader.isReadingHead()) _headDeadline.stop();
            if (_reader.wantsContinue()) {
                _socket->write("HTTP/1.1 100 Continue\r\n\r\n");
                _reader.continueSent();
            }
            switch (_reader.state()) {
                case HttpRequestReader::State::NeedMore:
                    break;
                case HttpRequestReader::State::Failed: {
                    const auto &failure = _reader.failure();
                    logLine(u"http refused: " + QString::number(failure.status));
                    send(HttpAnswer::failure(failure.status, QString::fromLatin1(failure.message),
                                             QStringLiteral("BadRequest")),
                         true);
                    return;
                }
                case HttpRequestReader::State::Ready: {
                    const HttpCall call = _reader.takeRequest();
                    _keepAlive = _reader.keepAlive();
                    _busy = true;
                    apply(runGuarded([&] { return _server.route(call); }));
                    break;
                }
            }
        }
    }

    void apply(RouteOutcome outcome) {
        switch (outcome.kind) {
            case RouteOutcome::Kind::Answer:
                send(outcome.answer, !_keepAlive);
                return;
            case RouteOutcome::Kind::Drop:
                _closing = true;
                _socket->abort();
                deleteLater();
                return;
            case RouteOutcome::Kind::Defer:
                QTimer::singleShot(outcome.delay, this, [this, later = std::move(outcome.later)] {
                    apply(runGuarded(later));
                });
                return;
            case RouteOutcome::Kind::Async: {
                auto answered = std::make_shared<bool>(false);
                const AnswerSink sink = [self = QPointer(this), answered](RouteOutcome result) {
                    if (*answered || !self) return;
                    *answered = true;
                    self->apply(std::move(result));
                };
                bool started = false;
                const RouteOutcome failure = runGuarded([&] {
                    outcome.start(sink);
                    started = true;
                    return RouteOutcome{};
                });
                if (!started) sink(failure);
                return;
            }
        }
    }

    void send(const HttpAnswer &answer, bool close) {
        if (_socket->state() != QAbstractSocket::ConnectedState) return;
        _socket->write(serialised(answer, close));
        _busy = false;
        // While the answer is still going out the time only checks that the client keeps
        // taking it; the next head is due a whole time after its last byte went out.
        _answerMoved = false;
        _headDeadline.start();
        if (close) {
            _closing = true;
            onWritten();
            return;
        }
        // The next request may already wait in what was read.
        QMetaObject::invokeMethod(
            this, [this] { process(); }, Qt::QueuedConnection);
    }

    // Only the first request of a connection may be an upgrade. True while its line is still
    // incomplete, and when the socket has left for a socket route.
    bool handOverUpgrade() {
        const QByteArray start = _socket->peek(kMaxUpgradeLineBytes);
        const qsizetype end = start.indexOf("\r\n");
        if (end < 0 && start.size() < kMaxUpgradeLineBytes) return true;
        _upgradeChecked = true;
        const SocketHandler *handler = end < 0 ? nullptr : _server.socketRouteOf(start.left(end));
        if (!handler) return false;
        _handedOver = true;
        _headDeadline.stop();
        _socket->disconnect(this);
        _socket->setParent(nullptr);
        QTcpSocket *socket = std::exchange(_socket, nullptr);
        deleteLater();
        (*handler)(socket);
        return true;
    }

    // Idle since its last answer, still short of a whole head, or no longer reading its
    // answer: nothing to answer, so the connection just goes.
    void closeWithoutHead() {
        if (_busy || _lingering || _handedOver) return;
        // A large answer that the client reads slowly is still going out: the time runs again
        // for as long as the client keeps taking it, and a client that stops reading is cut.
        if (_socket->bytesToWrite() > 0) {
            // The write notice for room the client made may still wait behind this timer
            // (a busy process handles both late): hand the kernel what it takes now.
            const qint64 waiting = _socket->bytesToWrite();
            _socket->flush();
            if (_answerMoved || _socket->bytesToWrite() < waiting) {
                _answerMoved = false;
                _headDeadline.start();
                return;
            }
        }
        _closing = true;
        _socket->abort();
        deleteLater();
    }

    void onWritten() {
        if (!_closing && _headDeadline.isActive() && _socket->bytesToWrite() == 0)
            _headDeadline.start();
        if (!_closing || _lingering || _socket->bytesToWrite() > 0) return;
        // Closing our side only, then reading on for a while, lets the client read the answer
        // even when it is still sending: closing at once would reset the connection and lose it.
        _lingering = true;
        _socket->flush();
        ::shutdown(static_cast<int>(_socket->socketDescriptor()), SHUT_WR);
        _pending.clear();
        QTimer::singleShot(kLingerTime, this, [this] {
            _socket->abort();
            deleteLater();
        });
        process();
    }

    LocalCloudServer &_server;
    QTcpSocket *_socket;
    HttpRequestReader _reader;
    QByteArray _pending;
    bool _busy = false;
    bool _keepAlive = true;
    bool _closing = false;
    bool _lingering = false;
    bool _upgradeChecked = false;
    bool _handedOver = false;
    // Whether some of the last answer went out since the head time last started.
    bool _answerMoved = false;
    QTimer _headDeadline;
};

LocalCloudServer::LocalCloudServer(QObject *parent) : QObject(parent) {
    connect(&_listener, &QTcpServer::newConnection, this, [this] { acceptConnections(); });
}

LocalCloudServer::~LocalCloudServer() = default;

quint16 LocalCloudServer::listenOnLoopback(quint16 port) {
    if (!_listener.listen(QHostAddress(QHostAddress::LocalHost), port)) return 0;
    return _listener.serverPort();
}

void LocalCloudServer::addRoute(const QString &path, RouteHandler handler, qsizetype maxBodyBytes) {
    if (_routes.contains(path)) throw StateError(u"Route registered twice: " + path);
    _routes.insert(path, Route{std::move(handler), maxBodyBytes});
}

void LocalCloudServer::addSocketRoute(const QString &path, SocketHandler handler) {
    if (_socketRoutes.contains(path) || _routes.contains(path))
        throw StateError(u"Route registered twice: " + path);
    _socketRoutes.insert(path, std::move(handler));
}

const LocalCloudServer::SocketHandler *LocalCloudServer::socketRouteOf(
    const QByteArray &requestLine) const {
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || parts[0] != "GET") return nullptr;
    const QByteArray &target = parts[1];
    const qsizetype query = target.indexOf('?');
    QByteArray path = query < 0 ? target : target.left(query);
    // The live service's public client joins its base address, which ends in "/", with the
    // socket path, and the service takes "//ws/..." as "/ws/...".
    while (path.startsWith("//")) path.remove(0, 1);
    const auto route = _socketRoutes.constFind(QString::fromLatin1(path));
    return route == _socketRoutes.cend() ? nullptr : &*route;
}

void LocalCloudServer::acceptConnections() {
    while (QTcpSocket *socket = _listener.nextPendingConnection()) new Connection(*this, socket);
}

qsizetype LocalCloudServer::bodyLimitOf(const QString &path) const {
    const auto route = _routes.constFind(path);
    return route == _routes.cend() ? kDefaultMaxBodyBytes : route->maxBodyBytes;
}

RouteOutcome LocalCloudServer::route(const HttpCall &call) const {
    const auto route = _routes.constFind(call.path);
    if (route == _routes.cend())
        return RouteOutcome::answerWith(
            HttpAnswer::failure(404, QStringLiteral("Not found"), QStringLiteral("NotFound")));
    // A copy, since a route may add routes while it runs.
    const RouteHandler handler = route->handler;
    return handler(call);
}

}  // namespace localcloud
