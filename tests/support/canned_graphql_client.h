#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <variant>

#include "data/graphql/graphql_client.h"

// A GraphQL client with canned answers per operation name; records every request it gets.
// An operation without a canned answer answers data "{}".
class CannedGraphQLClient final : public GraphQLClient {
public:
    struct Sent {
        QString operationName;
        bool isMutation = false;
        AuthorizationMode mode = AuthorizationMode::EndpointDefault;
        OrderedJson variables;
        // The variables as decoded JSON, for easy member checks.
        [[nodiscard]] QJsonObject json() const { return variables.toQJson().toObject(); }
    };
    using Answer = std::variant<GraphQLResponse, std::exception_ptr>;

    // Answers every later request of the operation with this, until changed.
    void answer(const QString &operation, Answer answer) { _answers[operation] = {answer}; }
    // Queues answers used one per request; the last stays for later requests.
    void answerInTurn(const QString &operation, QList<Answer> answers) {
        _answers[operation] = std::move(answers);
    }
    void answerData(const QString &operation, const QString &data) {
        answer(operation, GraphQLResponse{data, {}});
    }
    void answerErrors(const QString &operation, const QStringList &messages) {
        GraphQLResponse response;
        for (const QString &message : messages) response.errors.append({message, {}});
        answer(operation, response);
    }
    template <typename E>
    void fail(const QString &operation, E error) {
        answer(operation, std::make_exception_ptr(std::move(error)));
    }

    [[nodiscard]] const QList<Sent> &sent() const { return _sent; }
    [[nodiscard]] QStringList sentOperations() const {
        QStringList names;
        for (const Sent &sent : _sent) names.append(sent.operationName);
        return names;
    }

    QCoro::Task<GraphQLResponse> query(GraphQLRequest request) override {
        co_return respond(request);
    }
    QCoro::Task<GraphQLResponse> mutate(GraphQLRequest request) override {
        co_return respond(request);
    }

private:
    GraphQLResponse respond(const GraphQLRequest &request) {
        _sent.append({request.operationName(), request.isMutation(), request.authorizationMode(),
                      request.variables()});
        auto it = _answers.find(request.operationName());
        if (it == _answers.end() || it->isEmpty()) return GraphQLResponse{QStringLiteral("{}"), {}};
        const Answer answer = it->size() > 1 ? it->takeFirst() : it->first();
        if (const auto *error = std::get_if<std::exception_ptr>(&answer))
            std::rethrow_exception(*error);
        return std::get<GraphQLResponse>(answer);
    }

    QHash<QString, QList<Answer>> _answers;
    QList<Sent> _sent;
};
