/*
 * Carries an HTTP request holding a GraphQL call through to its answer. handle() refuses a wrong
 * method, an oversized body, bad credentials and a malformed request, in that order, as HTTP
 * failures; it then asks the fault plan whether to disturb the call and otherwise runs dispatch().
 * From there on problems become GraphQL errors: dispatch() finds the registered operation, parses
 * the document, checks the caller's mode, validates, runs the handler and cuts its data to the
 * selection. Operations and schema extensions are shared by all calls and must be in place before
 * the calls that need them.
 */
#include "localcloud/graphql_dispatcher.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include "core/diagnostics.h"
#include "localcloud/fault_injection.h"
#include "localcloud/graphql/graphql_query.h"
#include "localcloud/log_line.h"
#include "localcloud/secrets.h"
#include "localcloud/token_service.h"

namespace localcloud {
namespace {

// JSON allows exactly these four as whitespace; isspace() would also take form feed and vertical
// tab.
bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

qsizetype skipSpace(const QByteArray &text, qsizetype at) {
    while (at < text.size() && isJsonSpace(text[at])) ++at;
    return at;
}

// The helpers below walk text the decoder has already accepted, so they skip rather
// than validate.
qsizetype skipString(const QByteArray &text, qsizetype at) {
    // Starts on the opening quote and returns the position after the closing one. A backslash
    // skips the byte behind it, so an escaped quote does not end the string: "a\"b" is six bytes
    // and gives 6 when started at 0.
    for (++at; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '"')
            return at + 1;
    }
    return at;
}

// Returns the position just after the value. One counter serves braces and brackets, since
// accepted text nests properly, and strings are skipped whole so that brackets inside them do not
// count. For {"a":[1,"]"]} the depth goes 1, 2, 1, 0 and the result is 13.
qsizetype skipValueGraphqlDispatcher(const QByteArray &text, qsizetype at) {
    if (at >= text.size()) return at;
    if (text[at] == '"') return skipString(text, at);
    if (text[at] == '{' || text[at] == '[') {
        int depth = 0;
        while (at < text.size()) {
            const char c = text[at];
            if (c == '"') {
                at = skipString(text, at);
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0) return at + 1;
            }
            ++at;
        }
        return at;
    }
    // A number, true, false or null has no closing mark, so it runs up to the next separator.
    while (at < text.size() && !isJsonSpace(text[at]) && text[at] != ',' && text[at] != '}' &&
           text[at] != ']')
        ++at;
    return at;
}

// Takes the key with its quotes. Without a backslash, cutting the quotes is enough; otherwise the
// decoder resolves the escapes, and the key is wrapped in an array because the decoder wants an
// array or object at the top.
QString decodeKey(const QByteArray &quoted) {
    if (!quoted.contains('\\')) return QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
    return QJsonDocument::fromJson('[' + quoted + ']').array().at(0).toString();
}

// The text of a top-level member of a JSON object, exactly as written.
std::optional<QByteArray> memberText(const QByteArray &object, QStringView key) {
    qsizetype at = skipSpace(object, 0);
    if (at >= object.size() || object[at] != '{') return std::nullopt;
    at = skipSpace(object, at + 1);
    std::optional<QByteArray> found;
    // Anything but a quote ends the walk, normally the closing brace, so an empty object gives
    // nullopt.
    while (at < object.size() && object[at] == '"') {
        const qsizetype keyEnd = skipString(object, at);
        const QString name = decodeKey(object.mid(at, keyEnd - at));
        at = skipSpace(object, keyEnd);
        if (at >= object.size() || object[at] != ':') return std::nullopt;
        at = skipSpace(object, at + 1);
        const qsizetype valueEnd = skipValueGraphqlDispatcher(object, at);
        // The walk goes on after a match, so of several members with the same key the last one
        // counts.
        if (name == key) found = object.mid(at, valueEnd - at);
        at = skipSpace(object, valueEnd);
        if (at < object.size() && object[at] == ',') at = skipSpace(object, at + 1);
    }
    return found;
}

struct DocumentHeader {
    QString type = QStringLiteral("Query");
    QString name;
};

// Looks only at the start of the text, so it sees just the first operation. "mutation
// SaveItem(...)" gives "Mutation" and "SaveItem"; a document opening with "{" does not match and
// keeps "Query" with no name.
DocumentHeader readDocumentHeader(const QString &document) {
    static const QRegularExpression header(
        QStringLiteral(R"(^\s*(query|mutation|subscription)(?:\s+([_A-Za-z][_0-9A-Za-z]*))?)"));
    DocumentHeader result;
    const QRegularExpressionMatch match = header.match(document);
    if (!match.hasMatch()) return result;
    const QString keyword = match.captured(1);
    result.type = keyword.left(1).toUpper() + keyword.mid(1);
    result.name = match.captured(2);
    return result;
}

RouteOutcome answer(const OperationResult &result) {
    return RouteOutcome::answerWith(HttpAnswer::json(result.toJson()));
}

RouteOutcome refuseGraphqlDispatcher(int status, const QString &message, const QString &errorType) {
    logLine(u"graphql refused: HTTP " + QString::number(status));
    return RouteOutcome::answerWith(HttpAnswer::failure(status, message, errorType));
}

// Has no default case, so a compiler that checks enum switches can point out a kind added later.
QString faultName(FaultKind kind) {
    switch (kind) {
        case FaultKind::Errors:
            return QStringLiteral("errors");
        case FaultKind::NullData:
            return QStringLiteral("nullData");
        case FaultKind::HttpStatus:
            return QStringLiteral("httpStatus");
        case FaultKind::Delay:
            return QStringLiteral("delay");
        case FaultKind::Drop:
            return QStringLiteral("drop");
    }
    return {};
}

}  // namespace

GraphQLDispatcher::GraphQLDispatcher(const TokenService &tokens, QString apiKey, FaultPlan &faults)
    : _tokens(tokens), _apiKey(std::move(apiKey)), _faults(faults) {
    QFile file(kSchemaResource.toString());
    // Without its base schema no dispatcher comes into being: a missing or unreadable one makes
    // the constructor throw.
    if (!file.open(QIODevice::ReadOnly))
        throw FormatException(QStringLiteral("The GraphQL schema is missing"));
    extendSchema(QString::fromUtf8(file.readAll()));
}

void GraphQLDispatcher::extendSchema(const QString &sdl) { _schema.load(sdl); }

void GraphQLDispatcher::registerOperation(const QString &name, OperationPolicy policy,
                                          OperationHandler handler) {
    // A second registration throws rather than replacing the first. The empty name is barred
    // because a call with an empty name counts as naming no operation.
    if (name.isEmpty() || _operations.contains(name))
        throw StateError(u"Operation registered twice or without a name: " + name);
    _operations.insert(name, Operation{policy, std::move(handler)});
}

QStringList GraphQLDispatcher::operationNames() const {
    QStringList names = _operations.keys();
    names.sort();
    return names;
}

// An empty result means the operation is unknown, as opposed to a policy that allows neither mode.
std::optional<OperationPolicy> GraphQLDispatcher::policyOf(const QString &name) const {
    const auto found = _operations.constFind(name);
    if (found == _operations.cend()) return std::nullopt;
    return found->policy;
}

std::optional<GraphQLDispatcher::Caller> GraphQLDispatcher::authenticate(
    const HttpCall &http) const {
    QByteArray authorization = http.header("authorization").trimmed();
    // An Authorization header decides alone: if its token fails, the API key is not tried. The
    // "Bearer" prefix may be left out.
    if (!authorization.isEmpty()) {
        // first() must not be asked for more than there is, hence the min() for values under seven
        // bytes. Case is ignored, so "BEARER abc" gives "abc".
        if (authorization.first(std::min<qsizetype>(7, authorization.size())).toLower() ==
            "bearer ")
            authorization = authorization.mid(7).trimmed();
        const auto verified = _tokens.verify(QString::fromLatin1(authorization));
        if (!verified || (_tokenCheck && !_tokenCheck(*verified))) return std::nullopt;
        return Caller{CallAuthMode::UserPool,
                      CallerIdentity{verified->sub, verified->groups, verified->email}};
    }
    const QByteArray apiKey = http.header("x-api-key");
    // An empty header is turned away before the comparison, so it cannot match an API key that is
    // itself configured empty.
    if (!apiKey.isEmpty() && constantTimeEquals(apiKey, _apiKey.toUtf8()))
        return Caller{CallAuthMode::ApiKey, std::nullopt};
    return std::nullopt;
}

RouteOutcome GraphQLDispatcher::handle(const HttpCall &http) {
    if (!http.isPost()) {
        RouteOutcome outcome = refuseGraphqlDispatcher(405, QStringLiteral("Method not allowed"),
                                                       QStringLiteral("MethodNotAllowed"));
        // HTTP wants a 405 answer to name the methods that are allowed.
        outcome.answer.headers.append({QByteArrayLiteral("Allow"), QByteArrayLiteral("POST")});
        return outcome;
    }
    // Measured before authentication and parsing, so an oversized body costs neither. A body of
    // exactly the limit passes.
    if (http.body.size() > kMaxBodyBytes)
        return refuseGraphqlDispatcher(413, QStringLiteral("Request body too large"),
                                       QStringLiteral("PayloadTooLarge"));
    const std::optional<Caller> caller = authenticate(http);
    if (!caller)
        return refuseGraphqlDispatcher(401, QStringLiteral("Unauthorized"),
                                       QStringLiteral("UnauthorizedException"));

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(http.body, &parseError);
    // For a failed parse or an array this is an empty object, so the reads below give undefined
    // and the check after them can judge everything at once.
    const QJsonObject body = document.object();
    const QJsonValue query = body.value(u"query");
    const QJsonValue variables = body.value(u"variables");
    const QJsonValue operationName = body.value(u"operationName");
    if (parseError.error != QJsonParseError::NoError || !document.isObject() || !query.isString() ||
        !(variables.isObject() || variables.isNull() || variables.isUndefined()) ||
        !(operationName.isString() || operationName.isNull() || operationName.isUndefined()))
        return refuseGraphqlDispatcher(400, QStringLiteral("Malformed GraphQL request"),
                                       QStringLiteral("MalformedHttpRequestException"));

    GraphQLCall call;
    call.document = query.toString();
    call.operationName = operationName.toString();
    // A request that names no operation falls back on the first one in its document. When that has
    // no name either, the name stays empty and dispatch() answers with an error.
    if (call.operationName.isEmpty()) call.operationName = readDocumentHeader(call.document).name;
    call.variables = variables.toObject();
    // Cut from the raw body, so {"a": 1.0} keeps its spacing and its "1.0". Absent or null
    // variables become "{}", so a handler always finds an object here.
    call.variablesText = variables.isObject() ? memberText(http.body, u"variables").value_or("{}")
                                              : QByteArrayLiteral("{}");
    call.authMode = caller->mode;
    call.identity = caller->identity;
    // The caller's text, so capped at 128 bytes; Latin-1 turns each byte into one character and
    // cannot fail.
    call.requestId = QString::fromLatin1(http.header("x-request-id").left(128));

    // Asked only once the request is authenticated and well formed, so a refused request never
    // touches the fault plan.
    const std::optional<FaultInjection> fault = _faults.take(call.operationName, call.requestId);
    // The name is the caller's text: only a registered one is worth a log line as it stands.
    const QString loggedName = call.operationName.isEmpty()       ? QStringLiteral("<anonymous>")
                               : hasOperation(call.operationName) ? call.operationName
                                                                  : QStringLiteral("<unknown>");
    logLine(loggedName + u' ' + callAuthModeName(call.authMode) +
            (fault ? QString(u" injected " + faultName(fault->kind)) : QString()));
    if (!fault) return answer(dispatch(call));

    switch (fault->kind) {
        case FaultKind::Errors: {
            OperationResult result;
            result.errors = fault->errors;
            // With no errors listed the answer would look just like the NullData fault, so a
            // general one is put in.
            if (result.errors.isEmpty())
                result.errors.append(
                    {QStringLiteral("Injected failure"), QStringLiteral("InjectedFault")});
            return answer(result);
        }
        case FaultKind::NullData:
            // A default result, sent as {"data": null} without errors; the handler does not run.
            return answer(OperationResult{});
        case FaultKind::HttpStatus: {
            // Status and body go out as the fault gives them, not wrapped in a GraphQL answer.
            HttpAnswer failure;
            failure.status = fault->status;
            failure.body = fault->body;
            return RouteOutcome::answerWith(std::move(failure));
        }
        case FaultKind::Delay:
            // The call is captured by value because the local one is gone once this method
            // returns. The dispatcher is captured as a pointer and must outlive the deferred
            // answer.
            return RouteOutcome::deferred(fault->delay,
                                          [this, call] { return answer(dispatch(call)); });
        case FaultKind::Drop:
            return RouteOutcome::drop();
    }
    return answer(dispatch(call));
}

OperationResult GraphQLDispatcher::dispatch(const GraphQLCall &call) const {
    const auto found = _operations.constFind(call.operationName);
    if (found == _operations.cend()) {
        return OperationResult::error(call.operationName.isEmpty()
                                          ? QStringLiteral("The request names no operation")
                                          : u"Unknown operation " + call.operationName,
                                      kValidationErrorType.toString());
    }
    // A copy, since a handler may register operations while it runs.
    const Operation operation = found.value();
    // Declared outside the try block because `selected` points into it and is used until the
    // answer has been shaped.
    std::optional<GraphQLQuery> query;
    try {
        query = GraphQLQuery::parse(call.document);
    } catch (const FormatException &error) {
        return OperationResult::error(u"Invalid document: " + error.message(),
                                      kValidationErrorType.toString());
    }
    // Being registered is not enough: the document must hold an operation of that same name.
    const GraphQLOperation *selected = query->operation(call.operationName);
    if (!selected)
        return OperationResult::error(u"The document holds no operation " + call.operationName,
                                      kValidationErrorType.toString());
    // Credentials first: a caller who may not call the operation learns nothing of the schema.
    const bool allowed = call.authMode == CallAuthMode::ApiKey ? operation.policy.allowApiKey
                                                               : operation.policy.allowUserPool;
    if (!allowed) {
        // Taken from the operation's keyword, not from the schema: "query" gives "... on type
        // Query" whatever the root type is called.
        const QString type = selected->type.left(1).toUpper() + selected->type.mid(1);
        return OperationResult::unauthorized(call.operationName, type);
    }
    // All problems are reported together, and the handler does not run if there is even one.
    const QStringList problems = validateOperation(*selected, _schema);
    if (!problems.isEmpty()) {
        OperationResult invalid;
        for (const QString &problem : problems)
            invalid.errors.append({problem, kValidationErrorType.toString()});
        return invalid;
    }
    try {
        OperationResult result = operation.handler(call);
        // Null data usually comes with the handler's own errors. Shaping it could add complaints
        // about required fields, so it goes out as it is.
        if (result.data.isNull() || result.data.isUndefined()) return result;
        ShapedAnswer shaped = shapeAnswer(result.data, *selected, _schema);
        result.data = shaped.data;
        // These mean that the handler's data did not fit the schema, so they are logged and marked
        // as internal, behind any errors the handler reported itself.
        for (const QString &problem : std::as_const(shaped.errors)) {
            logLine(call.operationName + u": " + problem);
            result.errors.append({problem, kInternalErrorType.toString()});
        }
        return result;
    } catch (const OperationFailure &failure) {
        // Caught ahead of the general cases, so the error type chosen by the handler reaches the
        // client instead of "InternalFailure".
        return OperationResult::error(failure.message(), failure.errorType());
    } catch (const std::exception &error) {
        logLine(call.operationName + u" failed: " + describeException(error));
        return OperationResult::error(describeException(error), kInternalErrorType.toString());
    } catch (...) {
        // Something thrown that is no std::exception has no text to report, so client and log get
        // a fixed one. With this last case no exception from the handler leaves dispatch().
        logLine(call.operationName + u" failed");
        return OperationResult::error(QStringLiteral("Internal failure"),
                                      kInternalErrorType.toString());
    }
}

}  // namespace localcloud
