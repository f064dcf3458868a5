/*
 * Stands in for the GraphQL client in tests: a scripted function turns each request into a
 * response, and every request is kept in order for later checks. Mutations take the same path as
 * queries.
 */
#pragma once

#include <QList>
#include <functional>

#include "core/exceptions.h"
#include "data/graphql/backend_exception.h"
#include "data/graphql/graphql_client.h"

// Answers every GraphQL call from a function of the request and records what was sent.
class FakeGraphQLClient final : public GraphQLClient {
public:
    using Answer = std::function<GraphQLResponse(const GraphQLRequest &)>;

    explicit FakeGraphQLClient(Answer answer = {}) : _answer(std::move(answer)) {}
    void setAnswer(Answer answer) { _answer = std::move(answer); }

    QCoro::Task<GraphQLResponse> query(GraphQLRequest request) override {
        _requests.append(request);
        // The request is already recorded here. As this is a coroutine, the exception surfaces
        // where the task is awaited.
        if (!_answer) throw NetworkException(QStringLiteral("no answer scripted"));
        co_return _answer(request);
    }
    QCoro::Task<GraphQLResponse> mutate(GraphQLRequest request) override {
        return query(std::move(request));
    }

    [[nodiscard]] const QList<GraphQLRequest> &requests() const { return _requests; }

    // {"data": {"<field>": <value JSON text>}}
    [[nodiscard]] static GraphQLResponse data(const QString &field, const QByteArray &valueJson) {
        // The value is pasted in as it is, so it must be valid JSON: a string needs its own
        // quotes.
        return {QString(u"{\"" + field + u"\":" + QString::fromUtf8(valueJson) + u'}'), {}};
    }

private:
    Answer _answer;
    QList<GraphQLRequest> _requests;
};
