#pragma once

#include <QNetworkAccessManager>
#include <chrono>

#include "data/graphql/cloud_configuration.h"
#include "data/graphql/graphql_client.h"

// GraphQL over HTTP POST to the configured endpoint, with the header of the request's
// authorization mode: "Authorization: <user-pool token>" or "x-api-key: <key>".
class HttpGraphQLClient final : public GraphQLClient {
public:
    static constexpr std::chrono::milliseconds kDefaultTransferTimeout{30'000};
    static constexpr qsizetype kMaxAnswerBytes = 32 * 1024 * 1024;

    HttpGraphQLClient(CloudConfiguration config, QNetworkAccessManager *network,
                      UserPoolTokenSource *tokens,
                      std::chrono::milliseconds transferTimeout = kDefaultTransferTimeout);

    QCoro::Task<GraphQLResponse> query(GraphQLRequest request) override;
    QCoro::Task<GraphQLResponse> mutate(GraphQLRequest request) override;

    void setTokenSource(UserPoolTokenSource *tokens) { _tokens = tokens; }

private:
    QCoro::Task<GraphQLResponse> send(GraphQLRequest request);

    CloudConfiguration _config;
    QNetworkAccessManager *_network;
    UserPoolTokenSource *_tokens;
    std::chrono::milliseconds _transferTimeout;
};
