#pragma once

#include <QList>
#include <QString>
#include <exception>

#include "core/exceptions.h"

struct GraphQLError;

// What went wrong with a GraphQL call. The data edge decides it once, from the backend's
// error type (or, when an error has none, its wording) and from the HTTP status; callers
// branch on it and never on words inside a message.
enum class GraphQLFailureKind {
    Unauthorized,      // the caller may not touch the record
    ConditionalCheck,  // a conditional write lost (the record exists, the version moved)
    Throttled,         // too many requests; worth a later retry
    NotFound,
    Validation,   // the backend refused the arguments
    MissingData,  // an answer without errors and without data
    Transport,    // no usable HTTP answer: refused, dropped, timed out, aborted, not 2xx
    Other,
};

[[nodiscard]] QString graphQLFailureKindName(GraphQLFailureKind kind);

// The kind of one error entry: its error type decides when it has one, its message otherwise.
[[nodiscard]] GraphQLFailureKind classifyGraphQLError(const QString &message,
                                                      const QString &errorType);
// The kind of an HTTP status outside 2xx.
[[nodiscard]] GraphQLFailureKind classifyHttpStatus(int status);

// The guard's failure: an answer that listed errors ("<label> failed: a; b") or carried no
// data ("<label> returned no data"). Its text form is that of a plain exception. The kind is
// that of the first error entry that has one.
class GraphQLException final : public Exception {
public:
    GraphQLException(GraphQLFailureKind kind, QString message, QList<GraphQLError> errors = {});
    ~GraphQLException() override;
    GraphQLException(const GraphQLException &);

    [[nodiscard]] GraphQLFailureKind kind() const { return _kind; }
    [[nodiscard]] const QList<GraphQLError> &errors() const { return _errors; }

private:
    GraphQLFailureKind _kind;
    QList<GraphQLError> _errors;
};

// The kind of any failure a GraphQL call raised: the guard's, the transport's, or Other.
[[nodiscard]] GraphQLFailureKind graphQLFailureKind(const std::exception_ptr &failure);
[[nodiscard]] GraphQLFailureKind graphQLFailureKind(const std::exception &failure);
