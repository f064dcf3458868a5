#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "localcloud/graphql/graphql_schema.h"
#include "localcloud/graphql_call.h"
#include "localcloud/route_outcome.h"

namespace localcloud {

class FaultPlan;
class TokenService;
struct VerifiedToken;

// Which credentials may call an operation.
struct OperationPolicy {
    bool allowUserPool = true;
    bool allowApiKey = false;
};

using OperationHandler = std::function<OperationResult(const GraphQLCall &)>;
// Whether a token with a good signature and time still stands (not revoked since).
using TokenCheck = std::function<bool(const VerifiedToken &)>;

// POST /graphql: authenticates the caller, checks the document against the schema, hands the
// call to the one handler registered for its operation name and cuts the handler's answer to
// exactly the fields the document selects. No handler can bring the server down: whatever it
// throws becomes a GraphQL error.
//
// Adding an operation (see localcloud/README.md): declare its root field and types in
// schema/schema.graphql, then register a handler that answers the whole record under that
// root field; selection, nulls for unset fields and unknown-field errors come from here.
class GraphQLDispatcher final {
public:
    static constexpr qsizetype kMaxBodyBytes = 1024 * 1024;
    static constexpr QStringView kSchemaResource = u":/localcloud/schema/schema.graphql";

    // Loads the schema; throws FormatException when it does not read.
    GraphQLDispatcher(const TokenService &tokens, QString apiKey, FaultPlan &faults);

    // Adds definitions in the schema language ("extend type Query { ... }"), for test
    // operations; throws FormatException.
    void extendSchema(const QString &sdl);
    [[nodiscard]] const GraphQLSchema &schema() const { return _schema; }

    // Asked for every user-pool token after its signature and expiry pass; the user pool sets
    // it, so a token it has revoked opens no GraphQL call either.
    void setTokenCheck(TokenCheck check) { _tokenCheck = std::move(check); }

    // Throws StateError when the name is taken.
    void registerOperation(const QString &name, OperationPolicy policy, OperationHandler handler);
    [[nodiscard]] bool hasOperation(const QString &name) const {
        return _operations.contains(name);
    }
    // Every registered operation name, sorted.
    [[nodiscard]] QStringList operationNames() const;
    [[nodiscard]] std::optional<OperationPolicy> policyOf(const QString &name) const;

    [[nodiscard]] RouteOutcome handle(const HttpCall &http);
    // Runs an authenticated call: the policy check and the handler, without faults.
    [[nodiscard]] OperationResult dispatch(const GraphQLCall &call) const;

private:
    struct Operation {
        OperationPolicy policy;
        OperationHandler handler;
    };
    struct Caller {
        CallAuthMode mode = CallAuthMode::UserPool;
        std::optional<CallerIdentity> identity;
    };

    [[nodiscard]] std::optional<Caller> authenticate(const HttpCall &http) const;

    const TokenService &_tokens;
    GraphQLSchema _schema;
    QString _apiKey;
    FaultPlan &_faults;
    TokenCheck _tokenCheck;
    QHash<QString, Operation> _operations;
};

}  // namespace localcloud
