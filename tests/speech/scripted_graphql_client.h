/*
 * Lets a function supplied by the test decide the answer to each request. Queries and mutations
 * run through one coroutine, so a script can tell them apart only by the request itself. Held
 * requests all wait on one shared notice, so they fail together, and destroying the client
 * releases them too.
 */
#pragma once

#include <QCoro/QCoroSignal>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/one_shot_notice.h"
#include "data/graphql/backend_exception.h"
#include "data/graphql/graphql_client.h"

// Answers each request with what a script says; a script answer of nothing holds the request
// unanswered until releaseHeld(), which fails it as a dropped connection.
class ScriptedGraphQLClient final : public GraphQLClient {
public:
    using Script = std::function<std::optional<GraphQLResponse>(const GraphQLRequest &)>;

    explicit ScriptedGraphQLClient(Script script) : _script(std::move(script)) {}
    ~ScriptedGraphQLClient() override { releaseHeld(); }

    QCoro::Task<GraphQLResponse> query(GraphQLRequest request) override {
        return respond(std::move(request));
    }
    QCoro::Task<GraphQLResponse> mutate(GraphQLRequest request) override {
        return respond(std::move(request));
    }

    void releaseHeld() { _held->fire(); }

    [[nodiscard]] const QList<GraphQLRequest> &sent() const { return _sent; }
    [[nodiscard]] QStringList operationNames() const {
        QStringList names;
        for (const GraphQLRequest &request : _sent) names.append(request.operationName());
        return names;
    }

private:
    QCoro::Task<GraphQLResponse> respond(GraphQLRequest request) {
        // Recorded before the script runs, so a request whose script throws is still listed.
        _sent.append(request);
        std::optional<GraphQLResponse> answer = _script(request);
        if (answer) co_return *answer;
        // The coroutine takes its own share of the notice, because the client may be gone by the
        // time it resumes. After the wait it touches only its own locals.
        const std::shared_ptr<OneShotNotice> held = _held;
        // A wait begun after the signal was emitted would miss it, so once the notice has fired, a
        // held request fails at once.
        if (!held->hasFired()) co_await qCoro(held.get(), &OneShotNotice::fired);
        throw NetworkException(request.operationName() + u": connection closed");
    }

    Script _script;
    QList<GraphQLRequest> _sent;
    std::shared_ptr<OneShotNotice> _held = std::make_shared<OneShotNotice>();
};

// The data of an answer: a JSON text.
inline GraphQLResponse answerData(const QString &dataJson) { return {dataJson, {}}; }
inline GraphQLResponse answerErrors(const QStringList &messages) {
    GraphQLResponse response;
    for (const QString &message : messages) response.errors.append({message, {}});
    return response;
}
