#pragma once

#include <QList>
#include <QString>
#include <optional>

struct GraphQLError {
    QString message;
    QString errorType;  // the backend's classification, such as "Unauthorized"; may be empty

    bool operator==(const GraphQLError &) const = default;
};

// The messages of an error list, as "[first, second]", for diagnostics and failure texts.
[[nodiscard]] QString errorsText(const QList<GraphQLError> &errors);

// What a GraphQL call answered: the raw JSON text of "data" (undecoded) and the errors.
struct GraphQLResponse {
    std::optional<QString> data;
    QList<GraphQLError> errors;

    // Reads a whole HTTP answer body. Throws FormatException when it is not a JSON object.
    [[nodiscard]] static GraphQLResponse fromBody(const QByteArray &body);
};
