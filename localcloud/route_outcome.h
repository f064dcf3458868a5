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

struct RouteOutcome;

// Takes the answer of a route that answers when its work is done. Call it once, on the
// server's thread; it does nothing when the connection has gone in the meantime.
using AnswerSink = std::function<void(RouteOutcome)>;

// How a route answers: now, after a pause, when work it started is done, or by dropping the
// connection unanswered. The connection reads no further request until the answer is out.
struct RouteOutcome {
    enum class Kind { Answer, Drop, Defer, Async };

    Kind kind = Kind::Answer;
    HttpAnswer answer;
    std::chrono::milliseconds delay{0};
    std::function<RouteOutcome()> later;
    std::function<void(AnswerSink)> start;

    [[nodiscard]] static RouteOutcome answerWith(HttpAnswer answer);
    [[nodiscard]] static RouteOutcome drop();
    [[nodiscard]] static RouteOutcome deferred(std::chrono::milliseconds delay,
                                               std::function<RouteOutcome()> later);
    // `start` runs at once and hands the answer to its sink whenever it is ready.
    [[nodiscard]] static RouteOutcome async(std::function<void(AnswerSink)> start);
};

using RouteHandler = std::function<RouteOutcome(const HttpCall &)>;

}  // namespace localcloud
