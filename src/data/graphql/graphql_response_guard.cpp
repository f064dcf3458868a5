/*
 * Stands between a response and the code that reads it, throwing unless the answer has data and no
 * errors. Errors win, so partial data sent along with them is not returned.
 */
#include "data/graphql/graphql_response_guard.h"

#include <QStringList>

QJsonValue GraphQLResponseGuard::unwrapDataOrThrow(const GraphQLResponse &response,
                                                   const QString &label) {
    if (!response.errors.isEmpty()) {
        QStringList messages;
        messages.reserve(response.errors.size());
        GraphQLFailureKind kind = GraphQLFailureKind::Other;
        for (const GraphQLError &error : response.errors) {
            messages.append(error.message);
            // Keeps the first kind that says something: Other, Throttled, Unauthorized gives
            // Throttled.
            if (kind == GraphQLFailureKind::Other) kind = error.kind();
        }
        throw GraphQLException(kind, label + u" failed: " + messages.join(u"; "), response.errors);
    }
    if (!response.data)
        throw GraphQLException(GraphQLFailureKind::MissingData, label + u" returned no data");
    return *response.data;
}

// The unwrapping is called just for its exceptions; its result is dropped and the field is read
// from the response.
QJsonValue GraphQLResponseGuard::rootFieldOrThrow(const GraphQLResponse &response,
                                                  const QString &label, QStringView rootField) {
    (void)unwrapDataOrThrow(response, label);
    return response.rootField(rootField);
}
