#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

#include "core/lifetime.h"

class QWebSocket;

// The live link to the speech model: at most one open channel at a time.
class ITutorConnection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens a channel to the address and completes once its handshake is done; the new
    // channel replaces any previous one and gets the next number. Raises when the channel
    // cannot be opened.
    virtual QCoro::Task<> connect(QUrl url) = 0;
    // The number of the current channel; 0 when there is none.
    [[nodiscard]] virtual quint64 link() const = 0;
    // Hands one text frame to the channel; false when there is no open channel.
    virtual bool send(const QString &text) = 0;
    // Closes the channel without a code or reason, waits for that, and forgets it.
    virtual QCoro::Task<> close() = 0;
    // The peer's close code and reason of the current channel.
    [[nodiscard]] virtual std::optional<int> closeCode() const = 0;
    [[nodiscard]] virtual std::optional<QString> closeReason() const = 0;

    // Each names the channel it comes from: a replaced channel's late word must not pass for
    // the current one's.
Q_SIGNALS:
    void textReceived(quint64 link, const QString &text);
    void binaryReceived(quint64 link, const QByteArray &bytes);
    // The error's text carries no address: the address holds the session's credential.
    void failed(quint64 link, const QString &error);
    void ended(quint64 link);
};

// The link over a web socket.
class WebSocketTutorConnection final : public ITutorConnection {
    Q_OBJECT
public:
    explicit WebSocketTutorConnection(QObject *parent = nullptr);
    ~WebSocketTutorConnection() override;

    QCoro::Task<> connect(QUrl url) override;
    [[nodiscard]] quint64 link() const override { return _socket ? _link : 0; }
    bool send(const QString &text) override;
    QCoro::Task<> close() override;
    [[nodiscard]] std::optional<int> closeCode() const override;
    [[nodiscard]] std::optional<QString> closeReason() const override;

    // The socket's error text with any address query (which may hold a token) cut out.
    [[nodiscard]] static QString withoutQuery(const QString &text);

private:
    void forget();

    QWebSocket *_socket = nullptr;
    quint64 _link = 0;
    quint64 _links = 0;
    Lifetime _lifetime;
};
