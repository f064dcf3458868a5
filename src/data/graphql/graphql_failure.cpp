/*
 * Reduces the ways a GraphQL call can fail to one GraphQLFailureKind. Error entries are classified
 * by their type or wording, HTTP answers by their status, and caught exceptions by their dynamic
 * type, which leads back to one of the first two where it applies. What matches nothing ends as
 * Other, so callers need no separate case for unknown failures.
 */
#include "data/graphql/graphql_failure.h"

#include "data/graphql/backend_exception.h"
#include "data/graphql/graphql_response.h"

namespace {

// Matches case-sensitive substrings, so a word also hits inside a longer type name with a prefix
// or suffix.
bool containsAny(const QString &text, std::initializer_list<QStringView> words) {
    for (const QStringView word : words)
        if (text.contains(word)) return true;
    return false;
}

}  // namespace

QString graphQLFailureKindName(GraphQLFailureKind kind) {
    switch (kind) {
        case GraphQLFailureKind::Unauthorized:
            return QStringLiteral("unauthorized");
        case GraphQLFailureKind::ConditionalCheck:
            return QStringLiteral("conditional check");
        case GraphQLFailureKind::Throttled:
            return QStringLiteral("throttled");
        case GraphQLFailureKind::NotFound:
            return QStringLiteral("not found");
        case GraphQLFailureKind::Validation:
            return QStringLiteral("validation");
        case GraphQLFailureKind::MissingData:
            return QStringLiteral("missing data");
        case GraphQLFailureKind::Transport:
            return QStringLiteral("transport");
        case GraphQLFailureKind::Other:
            break;
    }
    return QStringLiteral("other");
}

// The order of the tests matters, since the first match wins. An entry with a type never falls
// through to its message: type "Custom" with message "Unauthorized" gives Other.
GraphQLFailureKind classifyGraphQLError(const QString &message, const QString &errorType) {
    if (!errorType.isEmpty()) {
        if (containsAny(errorType, {u"ConditionalCheckFailed"}))
            return GraphQLFailureKind::ConditionalCheck;
        if (containsAny(errorType, {u"Unauthorized", u"NotAuthorized", u"AccessDenied"}))
            return GraphQLFailureKind::Unauthorized;
        if (containsAny(errorType, {u"Throttl", u"TooManyRequests", u"RateExceeded"}))
            return GraphQLFailureKind::Throttled;
        if (containsAny(errorType, {u"NotFound"})) return GraphQLFailureKind::NotFound;
        if (containsAny(errorType, {u"Validation"})) return GraphQLFailureKind::Validation;
        return GraphQLFailureKind::Other;
    }
    // Without a type, the backend's own wording is all there is.
    if (containsAny(message, {u"ConditionalCheckFailedException"}))
        return GraphQLFailureKind::ConditionalCheck;
    // Throttling is tested before authorization here, so a message that holds words of both groups
    // counts as throttled. NotFound and Validation come from a type alone.
    if (containsAny(message,
                    {u"429", u"Rate Exceeded", u"TooManyRequests", u"ThrottlingException"}))
        return GraphQLFailureKind::Throttled;
    if (containsAny(message, {u"Not Authorized", u"Unauthorized"}))
        return GraphQLFailureKind::Unauthorized;
    return GraphQLFailureKind::Other;
}

GraphQLFailureKind classifyHttpStatus(int status) {
    switch (status) {
        case 401:
            return GraphQLFailureKind::Unauthorized;
        case 404:
            return GraphQLFailureKind::NotFound;
        case 429:
            return GraphQLFailureKind::Throttled;
        // Other statuses, such as 500 or 503, say nothing about the record or the arguments, so
        // they count as transport trouble.
        default:
            return GraphQLFailureKind::Transport;
    }
}

GraphQLException::GraphQLException(GraphQLFailureKind kind, QString message,
                                   QList<GraphQLError> errors)
    : Exception(std::move(message)), _kind(kind), _errors(std::move(errors)) {}

// Defined here because the header only forward-declares GraphQLError, and destroying or copying
// the error list needs the full type.
GraphQLException::~GraphQLException() = default;
GraphQLException::GraphQLException(const GraphQLException &) = default;

// A GraphQLException carries its kind already, and an HTTP status is classified now. Other backend
// exceptions, such as the one for unconfigured clients, give Other.
GraphQLFailureKind graphQLFailureKind(const std::exception &failure) {
    if (const auto *answer = dynamic_cast<const GraphQLException *>(&failure))
        return answer->kind();
    if (const auto *status = dynamic_cast<const HttpStatusException *>(&failure))
        return classifyHttpStatus(status->status());
    if (dynamic_cast<const NetworkException *>(&failure)) return GraphQLFailureKind::Transport;
    return GraphQLFailureKind::Other;
}

GraphQLFailureKind graphQLFailureKind(const std::exception_ptr &failure) {
    try {
        // Rethrowing is the way to look inside an exception_ptr. A null pointer skips it and
        // reaches the last return; catching by reference keeps the dynamic type that the other
        // overload tests.
        if (failure) std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return graphQLFailureKind(error);
    } catch (...) {
        return GraphQLFailureKind::Other;
    }
    return GraphQLFailureKind::Other;
}
