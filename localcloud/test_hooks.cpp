#include "localcloud/test_hooks.h"

#include <QFile>
#include <QJsonArray>

#include "core/json_read.h"
#include "localcloud/local_cloud.h"

namespace localcloud::TestHooks {
namespace {

RouteOutcome badRequest(const QString &message) {
    return RouteOutcome::answerWith(
        HttpAnswer::failure(400, message, QStringLiteral("BadRequest")));
}

QStringList stringList(const QJsonObject &object, QStringView key) {
    const QJsonValue value = object.value(key);
    if (value.isNull() || value.isUndefined()) return {};
    if (!value.isArray()) throw FormatException(u"Expected a list for \"" + key + u'"');
    QStringList list;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString()) throw FormatException(u"Expected texts in \"" + key + u'"');
        list.append(item.toString());
    }
    return list;
}

QJsonObject echo(const GraphQLCall &call) {
    return QJsonObject{
        {QStringLiteral("operationName"), call.operationName},
        {QStringLiteral("variables"), call.variables},
        {QStringLiteral("variablesText"), QString::fromUtf8(call.variablesText)},
        {QStringLiteral("authMode"), callAuthModeName(call.authMode)},
        {QStringLiteral("sub"), call.identity ? QJsonValue(call.identity->sub) : QJsonValue()},
        {QStringLiteral("groups"),
         call.identity ? QJsonValue(QJsonArray::fromStringList(call.identity->groups))
                       : QJsonValue()},
        {QStringLiteral("requestId"), call.requestId},
    };
}

}  // namespace

RouteHandler route(TestHookHandler handler) {
    return [handler = std::move(handler)](const HttpCall &http) {
        if (!http.isPost()) {
            return RouteOutcome::answerWith(HttpAnswer::failure(
                405, QStringLiteral("Method not allowed"), QStringLiteral("MethodNotAllowed")));
        }
        try {
            const QJsonObject body =
                http.body.trimmed().isEmpty() ? QJsonObject() : JsonRead::parseObject(http.body);
            return RouteOutcome::answerWith(HttpAnswer::json(handler(body)));
        } catch (const FormatException &error) {
            return badRequest(error.message());
        }
    };
}

void install(LocalCloud &cloud) {
    cloud.registerTestHook(QStringLiteral("inject"), [&cloud](const QJsonObject &body) {
        FaultInjection injection = FaultInjection::fromJson(body);
        const QString operation = injection.operation;
        cloud.inject(std::move(injection));
        return QJsonObject{
            {QStringLiteral("pendingCalls"), cloud.faults().pendingCalls(operation)}};
    });
    cloud.registerTestHook(QStringLiteral("token"), [&cloud](const QJsonObject &body) {
        TokenClaims claims;
        claims.sub = JsonRead::requiredString(body, u"sub");
        if (claims.sub.isEmpty()) throw FormatException(QStringLiteral("The sub is empty"));
        claims.groups = stringList(body, u"groups");
        claims.email = JsonRead::string(body, u"email", QString());
        const qint64 lifetime =
            JsonRead::integer(body, u"expiresInSeconds", TokenService::kDefaultLifetime.count());
        const TokenPair pair = cloud.tokens().mintPair(claims, std::chrono::seconds(lifetime));
        return QJsonObject{{QStringLiteral("idToken"), pair.idToken},
                           {QStringLiteral("accessToken"), pair.accessToken}};
    });
    cloud.registerTestHook(QStringLiteral("reset"), [&cloud](const QJsonObject &) {
        cloud.resetInjections();
        return QJsonObject();
    });
    QFile echoSchema(QStringLiteral(":/localcloud/schema/test_hooks.graphql"));
    if (!echoSchema.open(QIODevice::ReadOnly))
        throw FormatException(QStringLiteral("The test hooks' schema is missing"));
    cloud.dispatcher().extendSchema(QString::fromUtf8(echoSchema.readAll()));
    cloud.dispatcher().registerOperation(
        kEchoOperation.toString(), OperationPolicy{.allowUserPool = true, .allowApiKey = true},
        [](const GraphQLCall &call) {
            return OperationResult::ok(QStringLiteral("echo"), echo(call));
        });
}

}  // namespace localcloud::TestHooks
