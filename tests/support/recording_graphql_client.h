/*
 * Sits between the code under test and a real or fake client, so a test can see what was sent
 * without changing the answers. Both kinds of request pass through send(), which copies the
 * request, counts it as waiting, forwards it and returns the inner client's response; exceptions
 * pass through unchanged.
 */
#pragma once

#include <QList>
#include <QStringList>

#include "data/graphql/graphql_client.h"

// Passes every request on to another client and keeps a copy of each, in sending order, and
// the number still waiting for their answers.
class RecordingGraphQLClient final : public GraphQLClient {
public:
    // Only a reference is kept, so the inner client must outlive this one.
    explicit RecordingGraphQLClient(GraphQLClient &inner) : _inner(inner) {}

    QCoro::Task<GraphQLResponse> query(GraphQLRequest request) override {
        return send(std::move(request), false);
    }
    QCoro::Task<GraphQLResponse> mutate(GraphQLRequest request) override {
        return send(std::move(request), true);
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
    [[nodiscard]] int inFlight() const { return _inFlight; }
    // Forgets the copies only; requests still waiting stay counted in _inFlight.
    void clear() { _sent.clear(); }

private:
    // Ties the count to a scope, so it goes down again when the inner call throws as well as when
    // it answers.
    class Waiting final {
    public:
        explicit Waiting(int &count) : _count(count) { ++_count; }
        ~Waiting() { --_count; }
        Waiting(const Waiting &) = delete;
        Waiting &operator=(const Waiting &) = delete;

    private:
        int &_count;
    };

    QCoro::Task<GraphQLResponse> send(GraphQLRequest request, bool mutation) {
        _sent.append(request);
        // Set up before the inner call, so the request already counts while that call runs its
        // first part.
        const Waiting waiting(_inFlight);
        QCoro::Task<GraphQLResponse> call =
            mutation ? _inner.mutate(std::move(request)) : _inner.query(std::move(request));
        GraphQLResponse response = co_await call;
        co_return response;
    }

    GraphQLClient &_inner;
    QList<GraphQLRequest> _sent;
    int _inFlight = 0;
};
