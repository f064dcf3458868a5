#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <utility>

namespace localcloud {

// One HTTP request, copied out of the server's request object so that an answer may be
// given after the request object is gone.
struct HttpCall {
    QHttpServerRequest::Method method = QHttpServerRequest::Method::Unknown;
    QString path;
    QString query;                          // the address's query, percent-encoded as sent
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    QHostAddress remoteAddress;

    [[nodiscard]] QByteArray header(const QByteArray &lowerCaseName) const {
        return headers.value(lowerCaseName);
    }
    [[nodiscard]] bool isPost() const { return method == QHttpServerRequest::Method::Post; }
};

struct HttpAnswer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = QByteArrayLiteral("application/json");
    QList<std::pair<QByteArray, QByteArray>> headers;

    [[nodiscard]] static HttpAnswer json(const QJsonObject &object, int status = 200);
    // {"errors":[{"message": ..., "errorType": ...}]} with the given status.
    [[nodiscard]] static HttpAnswer failure(int status, const QString &message,
                                            const QString &errorType);
};

// How a route answers: now, after a pause, or by dropping the connection unanswered.
struct RouteOutcome {
    enum class Kind { Answer, Drop, Defer };

    Kind kind = Kind::Answer;
    HttpAnswer answer;
    std::chrono::milliseconds delay{0};
    std::function<RouteOutcome()> later;

    [[nodiscard]] static RouteOutcome answerWith(HttpAnswer answer);
    [[nodiscard]] static RouteOutcome drop();
    [[nodiscard]] static RouteOutcome deferred(std::chrono::milliseconds delay,
                                               std::function<RouteOutcome()> later);
};

using RouteHandler = std::function<RouteOutcome(const HttpCall &)>;

}  // namespace localcloud
