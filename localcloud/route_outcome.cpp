/*
 * Builds the HTTP answers and the outcomes that route handlers return. Each outcome factory starts
 * from a default object and fills only the fields its kind needs, so kind must be checked before
 * the others are read. Nothing is sent, delayed or started here.
 */
#include "localcloud/route_outcome.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace localcloud {

HttpAnswer HttpAnswer::json(const QJsonObject &object, int status) {
    HttpAnswer answer;
    answer.status = status;
    answer.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return answer;
}

HttpAnswer HttpAnswer::failure(int status, const QString &message, const QString &errorType) {
    const QJsonObject error{{QStringLiteral("message"), message},
                            {QStringLiteral("errorType"), errorType}};
    return json(QJsonObject{{QStringLiteral("errors"), QJsonArray{error}}}, status);
}

// Kind is left alone because Answer is its default.
RouteOutcome RouteOutcome::answerWith(HttpAnswer answer) {
    RouteOutcome outcome;
    outcome.answer = std::move(answer);
    return outcome;
}

RouteOutcome RouteOutcome::drop() {
    RouteOutcome outcome;
    outcome.kind = Kind::Drop;
    return outcome;
}

RouteOutcome RouteOutcome::deferred(std::chrono::milliseconds delay,
                                    std::function<RouteOutcome()> later) {
    RouteOutcome outcome;
    outcome.kind = Kind::Defer;
    outcome.delay = delay;
    outcome.later = std::move(later);
    return outcome;
}

// The callback is only stored; it runs when the outcome is carried out, not while it is being
// built.
RouteOutcome RouteOutcome::async(std::function<void(AnswerSink)> start) {
    RouteOutcome outcome;
    outcome.kind = Kind::Async;
    outcome.start = std::move(start);
    return outcome;
}

}  // namespace localcloud
