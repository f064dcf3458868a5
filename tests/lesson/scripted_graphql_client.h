/*
 * Stands in for a GraphQL client in tests, with answers queued up front and handed out first in,
 * first out. Queries and mutations draw on the same queue, so their order in the test must match
 * the order of the sends. A test scripts the steps before the code under test sends, and reads the
 * recorded requests afterwards.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <deque>
#include <exception>
#include <functional>
#include <vector>

#include "data/graphql/graphql_client.h"

// Answers each send with the next scripted step: a response, or an exception to raise.
class ScriptedGraphQLClient final : public GraphQLClient {
public:
    using Step = std::function<GraphQLResponse()>;

    void answer(GraphQLResponse response) {
        _steps.push_back([response] { return response; });
    }
    void answerData(QString data) { answer({std::move(data), {}}); }
    template <typename E>
    void fail(E error) {
        _steps.push_back([error]() -> GraphQLResponse { throw error; });
    }

    QCoro::Task<GraphQLResponse> query(GraphQLRequest request) override {
        return send(std::move(request));
    }
    QCoro::Task<GraphQLResponse> mutate(GraphQLRequest request) override {
        return send(std::move(request));
    }

    [[nodiscard]] const std::vector<GraphQLRequest> &requests() const { return _requests; }

private:
    QCoro::Task<GraphQLResponse> send(GraphQLRequest request) {
        // Recorded before the queue is checked, so a send that finds no step still shows in
        // requests(). As this is a coroutine, that exception and a scripted one reach the caller
        // when it awaits the task.
        _requests.push_back(request);
        if (_steps.empty()) throw std::logic_error("no scripted answer left");
        Step step = std::move(_steps.front());
        _steps.pop_front();
        co_return step();
    }

    std::deque<Step> _steps;
    std::vector<GraphQLRequest> _requests;
};
