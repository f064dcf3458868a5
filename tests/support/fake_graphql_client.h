#pragma once

#include <QCoro/QCoroSignal>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "core/exceptions.h"
#include "core/one_shot_notice.h"
#include "data/graphql/backend_exception.h"
#include "data/graphql/graphql_client.h"
#include "support/live_count.h"

// The GraphQL client of the tests. It records every request and answers it, first match
// wins: through the handler when one is set (a handler that answers nothing holds the
// request until releaseHeld(), which fails it as a closed connection); with the answers
// given for the request's operation; with the next answer of the queue; by passing it on to
// a real client when it wraps one. A request nothing answers fails with StateError, or gets
// empty data after answerOthersWithEmptyData(). Held
// requests are released when the client goes, so no caller stays suspended.
class FakeGraphQLClient final : public GraphQLClient {
public:
    using Answer = std::variant<GraphQLResponse, std::exception_ptr>;
    using Handler = std::function<std::optional<GraphQLResponse>(const GraphQLRequest &)>;

    struct Sent {
        GraphQLRequest request;
        bool asMutation = false;

        [[nodiscard]] const QString &operationName() const { return request.operationName(); }
        [[nodiscard]] AuthorizationMode mode() const { return request.authorizationMode(); }
        // The variables as JSON text, keys in the order they were sent.
        [[nodiscard]] QString variablesText() const { return request.variables().toJsonString(); }
        // The variables as decoded JSON, for member checks.
        [[nodiscard]] QJsonObject json() const { return request.variables().toQJson().toObject(); }
    };

    // Answers what nothing else answers with empty data, from construction on.
    struct EmptyDataForOthers {};
    static constexpr EmptyDataForOthers kEmptyDataForOthers{};

    FakeGraphQLClient() = default;
    explicit FakeGraphQLClient(EmptyDataForOthers) : _emptyDataForOthers(true) {}
    explicit FakeGraphQLClient(Handler handler) : _handler(std::move(handler)) {}
    // Passes every request it has no answer for to `inner`.
    explicit FakeGraphQLClient(GraphQLClient &inner) : _inner(&inner) {}
    ~FakeGraphQLClient() override { releaseHeld(); }
    FakeGraphQLClient(const FakeGraphQLClient &) = delete;
    FakeGraphQLClient &operator=(const FakeGraphQLClient &) = delete;

    // Fails every request the handler held, as a closed connection.
    void releaseHeld() { _held->fire(); }
    // Requests sent and not yet answered (held, or waiting on the wrapped client).
    [[nodiscard]] int inFlight() const { return *_inFlight; }

    void setHandler(Handler handler) { _handler = std::move(handler); }
    // Forgets every answer given and every request recorded.
    void reset() {
        _handler = {};
        _byOperation.clear();
        _queue.clear();
        _sent.clear();
    }

    // By operation: every later request of the operation gets this, until changed.
    void answer(const QString &operation, Answer answer) { _byOperation[operation] = {answer}; }
    // By operation, one answer a request; the last one stays for later requests.
    void answerInTurn(const QString &operation, QList<Answer> answers) {
        _byOperation[operation] = std::move(answers);
    }
    void answerData(const QString &operation, const QString &dataJson) {
        answer(operation, GraphQLResponse::withDataText(dataJson));
    }
    void answerErrors(const QString &operation, const QStringList &messages) {
        answer(operation, errorResponse(messages));
    }
    template <typename E>
    requires std::derived_from<E, std::exception>
    void fail(const QString &operation, E error) {
        answer(operation, std::make_exception_ptr(std::move(error)));
    }

    // Requests nothing else answers get data "{}", as from a backend that holds nothing.
    void answerOthersWithEmptyData() { _emptyDataForOthers = true; }

    // In sending order, whatever the operation.
    void enqueue(Answer answer) { _queue.enqueue(std::move(answer)); }
    void enqueueData(const QString &dataJson) { enqueue(GraphQLResponse::withDataText(dataJson)); }
    void enqueueErrors(QList<GraphQLError> errors) {
        enqueue(GraphQLResponse{std::nullopt, std::move(errors), {}});
    }
    template <typename E>
    requires std::derived_from<E, std::exception>
    void enqueueFailure(E error) { enqueue(std::make_exception_ptr(std::move(error))); }
    [[nodiscard]] bool allQueuedAnswersUsed() const { return _queue.isEmpty(); }

    [[nodiscard]] const QList<Sent> &sent() const { return _sent; }
    void clearSent() { _sent.clear(); }
    [[nodiscard]] qsizetype count(QStringView operation) const {
        return operationNames().count(operation.toString());
    }
    [[nodiscard]] QStringList operationNames() const {
        QStringList names;
        for (const Sent &sent : _sent) names.append(sent.operationName());
        return names;
    }

    QCoro::Task<GraphQLResponse> query(GraphQLRequest request) override {
        return respond(std::move(request), false);
    }
    QCoro::Task<GraphQLResponse> mutate(GraphQLRequest request) override {
        return respond(std::move(request), true);
    }

    // An answer whose data is `{"<field>": <value JSON text>}`.
    [[nodiscard]] static GraphQLResponse rootAnswer(const QString &field,
                                                    const QByteArray &valueJson) {
        return GraphQLResponse::withDataText(u"{\"" + field + u"\":" +
                                             QString::fromUtf8(valueJson) + u'}');
    }
    // An answer without data that lists these error messages.
    [[nodiscard]] static GraphQLResponse errorResponse(const QStringList &messages,
                                                       const QString &errorType = {}) {
        GraphQLResponse response;
        for (const QString &message : messages) response.errors.append({message, errorType});
        return response;
    }

private:
    QCoro::Task<GraphQLResponse> respond(GraphQLRequest request, bool asMutation) {
        _sent.append({request, asMutation});
        const LiveCount waiting(_inFlight);
        if (_handler) {
            std::optional<GraphQLResponse> answer = _handler(request);
            if (answer) co_return std::move(*answer);
            const std::shared_ptr<OneShotNotice> held = _held;
            if (!held->hasFired()) co_await qCoro(held.get(), &OneShotNotice::fired);
            throw NetworkException(request.operationName() + u": connection closed");
        }
        const auto canned = _byOperation.find(request.operationName());
        if (canned != _byOperation.end() && !canned->isEmpty()) {
            const Answer next = canned->size() > 1 ? canned->takeFirst() : canned->first();
            co_return unwrap(next);
        }
        if (!_queue.isEmpty()) co_return unwrap(_queue.dequeue());
        if (_inner) {
            GraphQLClient &inner = *_inner;
            if (asMutation) co_return co_await inner.mutate(std::move(request));
            co_return co_await inner.query(std::move(request));
        }
        if (_emptyDataForOthers) co_return GraphQLResponse::withDataText(QStringLiteral("{}"));
        throw StateError(u"No canned answer for " + request.operationName());
    }

    static GraphQLResponse unwrap(const Answer &answer) {
        if (const auto *error = std::get_if<std::exception_ptr>(&answer))
            std::rethrow_exception(*error);
        return std::get<GraphQLResponse>(answer);
    }

    Handler _handler;
    QHash<QString, QList<Answer>> _byOperation;
    QQueue<Answer> _queue;
    GraphQLClient *_inner = nullptr;
    bool _emptyDataForOthers = false;
    QList<Sent> _sent;
    std::shared_ptr<int> _inFlight = std::make_shared<int>(0);
    std::shared_ptr<OneShotNotice> _held = std::make_shared<OneShotNotice>();
};
