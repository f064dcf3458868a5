/*
 * Wraps another GraphQL client so that a test can inspect the traffic while the wrapped client
 * still gives the answers. Queries and mutations go into one list, so their relative order is
 * kept. A request is listed before it is forwarded, so one that fails is listed too.
 */
#pragma once

#include <QList>
#include <QStringList>

#include "data/graphql/graphql_client.h"

// Passes every request on to another client and keeps a copy of each, in sending order.
class RecordingGraphQLClient final : public GraphQLClient {
public:
    explicit RecordingGraphQLClient(GraphQLClient &inner) : _inner(inner) {}

    QCoro::Task<GraphQLResponse> query(GraphQLRequest request) override {
        // This copy has to come before the move below, which may leave the request empty.
        _sent.append(request);
        QCoro::Task<GraphQLResponse> call = _inner.query(std::move(request));
        GraphQLResponse response = co_await call;
        co_return response;
    }
    QCoro::Task<GraphQLResponse> mutate(GraphQLRequest request) override {
        _sent.append(request);
        QCoro::Task<GraphQLResponse> call = _inner.mutate(std::move(request));
        GraphQLResponse response = co_await call;
        co_return response;
    }

    [[nodiscard]] const QList<GraphQLRequest> &sent() const { return _sent; }
    [[nodiscard]] QStringList operationNames() const {
        QStringList names;
        for (const GraphQLRequest &request : _sent) names.append(request.operationName());
        return names;
    }
    [[nodiscard]] qsizetype count(QStringView operation) const {
        return operationNames().count(operation.toString());
    }

private:
    // Borrowed, not owned: the wrapped client must outlive this object.
    GraphQLClient &_inner;
    QList<GraphQLRequest> _sent;
};
