/*
 * Lets tests play the GraphQL server: queries and mutations take the same path, which records the
 * request and then returns the handler's response without awaiting anything.
 */
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>

#include "core/exceptions.h"
#include "data/graphql/graphql_client.h"

// Answers each request with a handler's response and keeps every request it was sent.
class HandlerGraphQLClient final : public GraphQLClient {
public:
    using Handler = std::function<GraphQLResponse(const GraphQLRequest &)>;

    explicit HandlerGraphQLClient(Handler handler) : _handler(std::move(handler)) {}

    QCoro::Task<GraphQLResponse> query(GraphQLRequest request) override {
        co_return answer(std::move(request));
    }
    QCoro::Task<GraphQLResponse> mutate(GraphQLRequest request) override {
        co_return answer(std::move(request));
    }

    [[nodiscard]] const QList<GraphQLRequest> &requests() const { return _requests; }
    [[nodiscard]] QStringList operationNames() const {
        QStringList names;
        for (const GraphQLRequest &request : _requests) names.append(request.operationName());
        return names;
    }

private:
    // Recording comes first, so a request stays on the list even if the handler throws. The
    // handler receives a reference into that list and must not use it after sending another
    // request through this client, since appending can move the entries.
    GraphQLResponse answer(GraphQLRequest request) {
        _requests.append(request);
        return _handler(_requests.last());
    }

    Handler _handler;
    QList<GraphQLRequest> _requests;
};

// A response whose data is the given JSON text.
inline GraphQLResponse dataResponse(const QString &dataJson) { return {dataJson, {}}; }
// The data is absent here, not empty text, and the message is the only error.
inline GraphQLResponse errorResponse(const QString &message) {
    return {std::nullopt, {GraphQLError{message, {}}}};
}
