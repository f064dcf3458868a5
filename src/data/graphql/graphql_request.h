#pragma once

#include <QString>

#include "core/ordered_json.h"

enum class AuthorizationMode {
    EndpointDefault,  // the configured default of the endpoint
    UserPool,         // the signed-in user's user-pool token
    ApiKey,           // the endpoint's API key (guest flows)
};

[[nodiscard]] QString authorizationModeName(AuthorizationMode mode);

// One GraphQL call. A request is built per call and never reused; it gets a fresh UUID v4
// as its id when it is made.
class GraphQLRequest final {
public:
    GraphQLRequest(QString document, OrderedJson variables = OrderedJson::Object{},
                   AuthorizationMode mode = AuthorizationMode::EndpointDefault);

    [[nodiscard]] const QString &document() const { return _document; }
    [[nodiscard]] const OrderedJson &variables() const { return _variables; }
    [[nodiscard]] AuthorizationMode authorizationMode() const { return _mode; }
    [[nodiscard]] const QString &requestId() const { return _requestId; }
    // The name after "query" or "mutation" in the document; empty for an anonymous one.
    [[nodiscard]] const QString &operationName() const { return _operationName; }
    [[nodiscard]] bool isMutation() const { return _isMutation; }

    // {"query": ..., "variables": ..., "operationName": ...} as sent over HTTP.
    [[nodiscard]] QByteArray toBody() const;

private:
    QString _document;
    OrderedJson _variables;
    AuthorizationMode _mode;
    QString _requestId;
    QString _operationName;
    bool _isMutation = false;
};
