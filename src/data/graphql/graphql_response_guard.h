#pragma once

#include <QJsonValue>

#include "data/graphql/graphql_response.h"

// The one test of a GraphQL answer: errors first, then missing data. Both fail with a
// GraphQLException whose message is "<label> failed: a; b" or "<label> returned no data".
namespace GraphQLResponseGuard {

// The data of an answer that passes.
[[nodiscard]] QJsonValue unwrapDataOrThrow(const GraphQLResponse &response, const QString &label);

// The value of `rootField` in the data of an answer that passes; null when the data has no
// such member, FormatException when the data is not a map.
[[nodiscard]] QJsonValue rootFieldOrThrow(const GraphQLResponse &response, const QString &label,
                                          QStringView rootField);

}  // namespace GraphQLResponseGuard
