#pragma once

#include <QCoro/QCoroTask>

#include "data/graphql/graphql_request.h"
#include "data/graphql/graphql_response.h"

// Sends GraphQL documents. Implementations: the HTTP client of the program, and fakes with
// canned answers in unit tests. A transport failure raises; an answer with GraphQL errors
// is returned as it is, for the caller's guard to judge.
class GraphQLClient {
public:
    virtual ~GraphQLClient() = default;
    virtual QCoro::Task<GraphQLResponse> query(GraphQLRequest request) = 0;
    virtual QCoro::Task<GraphQLResponse> mutate(GraphQLRequest request) = 0;
};

// The signed-in user's user-pool token for the Authorization header. Raises when there
// is no signed-in user.
class UserPoolTokenSource {
public:
    virtual ~UserPoolTokenSource() = default;
    virtual QCoro::Task<QString> userPoolToken() = 0;
};
