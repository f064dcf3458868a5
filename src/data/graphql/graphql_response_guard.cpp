#include "data/graphql/graphql_response_guard.h"

#include <QStringList>

#include "core/exceptions.h"

QString GraphQLResponseGuard::unwrapDataOrThrow(const GraphQLResponse &response,
                                                const QString &label) {
    if (!response.errors.isEmpty()) {
        QStringList messages;
        messages.reserve(response.errors.size());
        for (const GraphQLError &error : response.errors) messages.append(error.message);
        throw Exception(label + u" failed: " + messages.join(u"; "));
    }
    if (!response.data) throw Exception(label + u" returned no data");
    return *response.data;
}
