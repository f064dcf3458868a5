#pragma once

#include "data/graphql/graphql_response.h"

// The one test of a GraphQL answer: errors first, then missing data.
namespace GraphQLResponseGuard {

// The data text, or a plain Exception "<label> failed: a; b" / "<label> returned no data".
[[nodiscard]] QString unwrapDataOrThrow(const GraphQLResponse &response, const QString &label);

}  // namespace GraphQLResponseGuard
