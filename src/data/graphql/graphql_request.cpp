/*
 * Builds one GraphQL call: its id, the operation name and kind read from the document's head, and
 * the JSON body to send.
 */
#include "data/graphql/graphql_request.h"

#include <QRegularExpression>
#include <QUuid>

QString authorizationModeName(AuthorizationMode mode) {
    switch (mode) {
        case AuthorizationMode::EndpointDefault:
            return QStringLiteral("default");
        case AuthorizationMode::UserPool:
            return QStringLiteral("userPools");
        case AuthorizationMode::ApiKey:
            return QStringLiteral("apiKey");
    }
    return {};
}

GraphQLRequest::GraphQLRequest(QString document, OrderedJson variables, AuthorizationMode mode)
    : _document(std::move(document)),
      _variables(variables.isNull() ? OrderedJson(OrderedJson::Object{}) : std::move(variables)),
      _mode(mode),
      _requestId(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    // Only the start of the document is examined. "mutation SavePlan($id: ID!)" yields the name
    // SavePlan and marks a mutation; a document that opens with "{" does not match and keeps the
    // defaults.
    static const QRegularExpression header(
        QStringLiteral(R"(^\s*(query|mutation|subscription)\s+([_A-Za-z][_0-9A-Za-z]*))"));
    const QRegularExpressionMatch match = header.match(_document);
    if (match.hasMatch()) {
        _isMutation = match.capturedView(1) == u"mutation";
        _operationName = match.captured(2);
    }
}

QByteArray GraphQLRequest::toBody() const {
    OrderedJson body = OrderedJson::object(
        {{QStringLiteral("query"), _document}, {QStringLiteral("variables"), _variables}});
    // An anonymous document has no name to select, so the member is left out instead of sent
    // empty.
    if (!_operationName.isEmpty()) body.insert(QStringLiteral("operationName"), _operationName);
    return body.toJsonText();
}
