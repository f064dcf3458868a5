/*
 * Lets a test script the outcome of GraphQL calls before the code under test makes them. Data,
 * error lists and exceptions share one first-in, first-out queue, so the order in which the test
 * queues them must match the order of the requests. Queries and mutations both go through
 * respond(), which records the request, takes the front entry and returns or throws it; only the
 * recorded flag tells them apart.
 */
#pragma once

#include <QList>
#include <QQueue>
#include <QString>
#include <concepts>
#include <exception>
#include <variant>
#include <vector>

#include "core/exceptions.h"
#include "data/graphql/graphql_client.h"

// A GraphQL client with canned answers handed out in order, whatever the operation; records
// what was sent. A request with no answer left fails.
class QueuedGraphQLClient final : public GraphQLClient {
public:
    struct Sent {
        QString operationName;
        QString document;
        QString variables;  // JSON text, keys in the order they were sent
        AuthorizationMode mode = AuthorizationMode::EndpointDefault;
        bool asMutation = false;
    };

    void answerData(const QString &data) { _answers.enqueue(GraphQLResponse{data, {}}); }
    void answer(GraphQLResponse response) { _answers.enqueue(std::move(response)); }
    void answerErrors(QList<GraphQLError> errors) {
        // An error answer carries no data at all, which differs from data that is empty text.
        _answers.enqueue(GraphQLResponse{std::nullopt, std::move(errors)});
    }
    void fail(std::exception_ptr error) { _answers.enqueue(std::move(error)); }
    template <typename E>
    requires std::derived_from<E, std::exception>
    void fail(E error) { fail(std::make_exception_ptr(std::move(error))); }

    [[nodiscard]] const QList<Sent> &sent() const { return _sent; }
    // The requests themselves, in the order they were sent.
    [[nodiscard]] const std::vector<GraphQLRequest> &requests() const { return _requests; }
    [[nodiscard]] QStringList operationNames() const {
        QStringList names;
        for (const Sent &s : _sent) names.append(s.operationName);
        return names;
    }
    [[nodiscard]] bool allAnswersUsed() const { return _answers.isEmpty(); }

    QCoro::Task<GraphQLResponse> query(GraphQLRequest request) override {
        return respond(std::move(request), false);
    }
    QCoro::Task<GraphQLResponse> mutate(GraphQLRequest request) override {
        return respond(std::move(request), true);
    }

private:
    QCoro::Task<GraphQLResponse> respond(GraphQLRequest request, bool asMutation) {
        // Recorded before the queue is looked at, so a request that fails for want of an answer is
        // still listed.
        _sent.append({request.operationName(), request.document(),
                      request.variables().toJsonString(), request.authorizationMode(), asMutation});
        _requests.push_back(request);
        if (_answers.isEmpty())
            throw StateError(u"No canned answer for " + request.operationName());
        // Dequeued before its kind is known, so a queued exception is also used up by one request.
        // Thrown inside the coroutine, it reaches the caller at co_await.
        auto next = _answers.dequeue();
        if (auto *error = std::get_if<std::exception_ptr>(&next)) std::rethrow_exception(*error);
        co_return std::get<GraphQLResponse>(next);
    }

    QQueue<std::variant<GraphQLResponse, std::exception_ptr>> _answers;
    QList<Sent> _sent;
    std::vector<GraphQLRequest> _requests;
};
