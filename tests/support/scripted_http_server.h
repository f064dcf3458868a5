/*
 * Serves HTTP to a client under test from a list of replies fixed at construction. Each accepted
 * socket collects bytes until the blank line that ends the headers, then takes the next reply and
 * closes, or stays silent if the reply stalls. It all runs on signals, so the event loop must be
 * running.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A loopback HTTP server that answers each request with the next scripted reply; a
// stalled reply never answers (its connection stays open until the server goes).
class ScriptedHttpServer final : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        bool stall = false;
    };

    explicit ScriptedHttpServer(QList<Reply> replies) : _replies(std::move(replies)) {
        // Port 0 lets the system pick a free port, which url() reads back.
        _server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&_server, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    [[nodiscard]] QUrl url(const QString &path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(_server.serverPort()).arg(path));
    }
    [[nodiscard]] int requestCount() const { return _requests; }

private:
    void accept() {
        // One signal may stand for several waiting connections, so all are taken.
        while (QTcpSocket *socket = _server.nextPendingConnection()) {
            socket->setParent(this);
            // Headers can arrive in pieces over several readyRead signals, so the buffer lives on
            // the heap until its socket is destroyed.
            auto *buffer = new QByteArray;
            QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (!buffer->contains("\r\n\r\n")) return;
                buffer->clear();
                ++_requests;
                // Once the script is used up, requests get an empty 500.
                const Reply reply =
                    _replies.isEmpty() ? Reply{500, {}, false} : _replies.takeFirst();
                if (reply.stall) return;
                socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n" +
                              "Content-Length: " + QByteArray::number(reply.body.size()) +
                              "\r\nConnection: close\r\n\r\n" + reply.body);
                socket->disconnectFromHost();
            });
        }
    }

    QTcpServer _server;
    QList<Reply> _replies;
    int _requests = 0;
};
