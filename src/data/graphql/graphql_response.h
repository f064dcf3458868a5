#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

#include "data/graphql/graphql_failure.h"

struct GraphQLError {
    QString message;
    QString errorType;  // the backend's classification, such as "Unauthorized"; may be empty

    [[nodiscard]] GraphQLFailureKind kind() const {
        return classifyGraphQLError(message, errorType);
    }
    bool operator==(const GraphQLError &) const = default;
};

// The messages of an error list, as "[first, second]", for diagnostics and failure texts.
[[nodiscard]] QString errorsText(const QList<GraphQLError> &errors);

// What a GraphQL call answered: its "data" member, decoded once with the answer, and its
// errors.
struct GraphQLResponse {
    GraphQLResponse() = default;
    GraphQLResponse(std::optional<QJsonValue> data, QList<GraphQLError> errors = {},
                    QString answerText = {})
        : data(std::move(data)), errors(std::move(errors)), answerText(std::move(answerText)) {}
    // Data given as text must be decoded: withDataText.
    GraphQLResponse(const QString &, QList<GraphQLError> = {}, QString = {}) = delete;

    // Absent when the answer had no data or null. A backend that sends its data as JSON text
    // has it decoded here; a text that is not JSON stays a text.
    std::optional<QJsonValue> data;
    QList<GraphQLError> errors;
    // The answer as it was written, for the few readers that must tell how a number was
    // written (15 from 15.0); everything else reads the decoded values.
    QString answerText;

    // Reads a whole HTTP answer body. Throws FormatException when it is not a JSON object.
    [[nodiscard]] static GraphQLResponse fromBody(const QByteArray &body);
    // An answer whose data is given as JSON text, decoded as fromBody decodes a text.
    [[nodiscard]] static GraphQLResponse withDataText(const QString &dataText,
                                                      QList<GraphQLError> errors = {});

    // The value of `field` in the data: null when there is no data or no such member.
    // Throws FormatException when the data is not a map.
    [[nodiscard]] QJsonValue rootField(QStringView field) const;
    // The data as compact JSON text, for the operations that hand it on as text.
    [[nodiscard]] std::optional<QString> dataText() const;
};
