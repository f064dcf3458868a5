#pragma once

#include <QNetworkAccessManager>
#include <QPointer>
#include <chrono>

#include "data/graphql/cloud_configuration.h"
#include "data/graphql/graphql_client.h"
#include "data/network/network_access.h"
#include "data/network/request_scope.h"

// GraphQL over HTTP POST to the configured endpoint, with the header of the request's
// authorization mode: "Authorization: <user-pool token>" or "x-api-key: <key>".
class HttpGraphQLClient final : public GraphQLClient {
public:
    static constexpr std::chrono::milliseconds kDefaultTransferTimeout{30'000};
    static constexpr qsizetype kMaxAnswerBytes = 32 * 1024 * 1024;

    HttpGraphQLClient(CloudConfiguration config, NetworkAccess network, UserPoolTokenSource *tokens,
                      std::chrono::milliseconds transferTimeout = kDefaultTransferTimeout);

    QCoro::Task<GraphQLResponse> query(GraphQLRequest request) override;
    QCoro::Task<GraphQLResponse> mutate(GraphQLRequest request) override;
    // Sends within a scope: closing the scope aborts the request; once it is closed (or gone)
    // nothing more is sent. Both raise NetworkException.
    QCoro::Task<GraphQLResponse> sendWithin(GraphQLRequest request, QPointer<RequestScope> scope);

    void setTokenSource(UserPoolTokenSource *tokens) { _tokens = tokens; }

private:
    QCoro::Task<GraphQLResponse> send(GraphQLRequest request, QPointer<RequestScope> scope,
                                      bool scoped);

    CloudConfiguration _config;
    NetworkAccess _network;
    UserPoolTokenSource *_tokens;
    std::chrono::milliseconds _transferTimeout;
};
