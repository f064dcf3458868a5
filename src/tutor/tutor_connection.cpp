/*
 * Runs one web socket at a time and reports its traffic under a channel number. connect() drops
 * the previous socket, numbers the new one and waits on a shared Opening record that the socket's
 * handlers settle; after that the same handlers emit failed() or ended(). close(), connect() and
 * the destructor all part with the socket through forget(), which silences it before aborting it.
 */
#include "tutor/tutor_connection.h"

#include <QCoro/QCoroSignal>
#include <QRegularExpression>
#include <QWebSocket>
#include <chrono>
#include <memory>

#include "core/exceptions.h"
#include "core/time_limit.h"

using namespace Qt::StringLiterals;

namespace {

// How long a close waits for the peer's answer before the channel is dropped anyway.
constexpr std::chrono::milliseconds kCloseWait{2000};

// Shared by connect() and the socket's handlers; error text set before the outcome settles is what
// makes connect() throw.
struct Opening {
    RaceOutcome outcome;
    QString error;
};

}  // namespace

WebSocketTutorConnection::WebSocketTutorConnection(QObject *parent) : ITutorConnection(parent) {}

WebSocketTutorConnection::~WebSocketTutorConnection() { forget(); }

// Cuts from a question mark to the next blank, quote or angle bracket: "host/path?key=1 refused"
// becomes "host/path refused".
QString WebSocketTutorConnection::withoutQuery(const QString &text) {
    static const QRegularExpression query(u"\\?[^\\s\"'<>]*"_s);
    QString cleaned = text;
    return cleaned.remove(query);
}

QCoro::Task<> WebSocketTutorConnection::connect(QUrl url) {
    forget();
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    _socket = socket;
    // Counting starts at 1 and goes on across sockets, which leaves 0 free for "no channel".
    const quint64 link = ++_links;
    _link = link;
    auto opening = std::make_shared<Opening>();
    QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                     [this, link](const QString &text) { Q_EMIT textReceived(link, text); });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this,
                     [this, link](const QByteArray &bytes) { Q_EMIT binaryReceived(link, bytes); });
    QObject::connect(socket, &QWebSocket::connected, this,
                     [opening] { opening->outcome.settle(); });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, socket, link, opening](QAbstractSocket::SocketError) {
                         const QString text = withoutQuery(socket->errorString());
                         // The first error belongs to connect(), which raises it; later ones go
                         // out as failed().
                         if (!opening->outcome.isSettled()) {
                             opening->error = text;
                             opening->outcome.settle();
                             return;
                         }
                         if (socket == _socket) Q_EMIT failed(link, text);
                     });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket, link, opening] {
        if (!opening->outcome.isSettled()) {
            opening->error = u"The live link closed while opening"_s;
            opening->outcome.settle();
            return;
        }
        if (socket == _socket) Q_EMIT ended(link);
    });
    socket->open(url);
    // Checked first because waiting for a signal that was already emitted would not return.
    if (!opening->outcome.isSettled()) co_await qCoro(&opening->outcome, &RaceOutcome::settled);
    if (!opening->error.isEmpty()) throw Exception(u"Live link failed: "_s + opening->error);
}

bool WebSocketTutorConnection::send(const QString &text) {
    if (!_socket || _socket->state() != QAbstractSocket::ConnectedState) return false;
    // sendTextMessage() counts bytes, not characters: "é" is one QChar but two bytes in UTF-8.
    return _socket->sendTextMessage(text) == text.toUtf8().size();
}

QCoro::Task<> WebSocketTutorConnection::close() {
    const Lifetime::Watch alive = _lifetime.watch();
    QWebSocket *socket = _socket;
    if (!socket) co_return;
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        auto closed = std::make_shared<RaceOutcome>();
        QObject::connect(socket, &QWebSocket::disconnected, closed.get(),
                         [closed] { closed->settle(); });
        socket->close();
        // The socket may already be down when close() returns, and then there is nothing to wait
        // for.
        if (!closed->isSettled() && socket->state() != QAbstractSocket::UnconnectedState)
            co_await qCoro(closed.get(), &RaceOutcome::settled, kCloseWait);
        alive.check();
    }
    // A connect() during the wait has already replaced this socket; the new one must stay.
    if (_socket == socket) forget();
}

std::optional<int> WebSocketTutorConnection::closeCode() const {
    if (!_socket) return std::nullopt;
    return static_cast<int>(_socket->closeCode());
}

std::optional<QString> WebSocketTutorConnection::closeReason() const {
    if (!_socket) return std::nullopt;
    return _socket->closeReason();
}

void WebSocketTutorConnection::forget() {
    if (!_socket) return;
    // Cleared before abort(), which may report the disconnection at once.
    QWebSocket *socket = std::exchange(_socket, nullptr);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

#include "moc_tutor_connection.cpp"
