#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <optional>

class QTcpSocket;

// Receives the browser's answer of a hosted web sign-in on 127.0.0.1 at a random port.
// Only a GET of the callback path counts; anything else is answered 404 and ignored.
class LoopbackRedirectReceiver final : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype kMaxRequestBytes = 16 * 1024;

    explicit LoopbackRedirectReceiver(QString path = QStringLiteral("/callback"),
                                      QObject *parent = nullptr);

    // False when no port could be opened.
    [[nodiscard]] bool listen();
    [[nodiscard]] QUrl redirectUri() const;
    // The query of the first callback request; nothing when none came within the time.
    [[nodiscard]] QCoro::Task<std::optional<QUrlQuery>> waitForRedirect(
        std::chrono::milliseconds timeout);

Q_SIGNALS:
    void redirectReceived();

private:
    void accept();
    void readRequest(QTcpSocket *socket);

    QString _path;
    QTcpServer _server;
    std::optional<QUrlQuery> _received;
};
