/*
 * Builds the results and failures that operation handlers answer with, turns a result into
 * response JSON, and reads text variables for the handlers. A refusal can be returned as a result
 * or thrown as a failure, and both take their wording from one helper, so the text is the same
 * either way. The variable readers throw on bad input, so a handler can use what they return
 * without checking its type.
 */
#include "localcloud/graphql_call.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace localcloud {
namespace {

QString unauthorizedMessage(QStringView field, QStringView type) {
    return u"Not Authorized to access " + field + u" on type " + type;
}

}  // namespace

QString callAuthModeName(CallAuthMode mode) {
    return mode == CallAuthMode::ApiKey ? QStringLiteral("apiKey") : QStringLiteral("userPool");
}

OperationResult OperationResult::ok(const QString &rootField, const QJsonValue &value) {
    OperationResult result;
    result.data = QJsonObject{{rootField, value}};
    return result;
}

OperationResult OperationResult::error(const QString &message, const QString &errorType) {
    OperationResult result;
    result.errors.append({message, errorType});
    return result;
}

OperationResult OperationResult::unauthorized(QStringView field, QStringView type) {
    return error(unauthorizedMessage(field, type), kUnauthorizedErrorType.toString());
}

QJsonObject OperationResult::toJson() const {
    // An undefined value would drop the key from the object, so it is turned into null and "data"
    // is present in every answer.
    QJsonObject answer{{QStringLiteral("data"), data.isUndefined() ? QJsonValue() : data}};
    if (!errors.isEmpty()) {
        QJsonArray list;
        for (const OperationError &error : errors)
            list.append(QJsonObject{{QStringLiteral("message"), error.message},
                                    {QStringLiteral("errorType"), error.errorType}});
        answer.insert(QStringLiteral("errors"), list);
    }
    return answer;
}

OperationFailure OperationFailure::unauthorized(QStringView field, QStringView type) {
    return OperationFailure(unauthorizedMessage(field, type), kUnauthorizedErrorType.toString());
}

OperationFailure OperationFailure::invalid(QString message) {
    return OperationFailure(std::move(message), kValidationErrorType.toString());
}

// The answer is a JSON string, not an object: {"a":1} comes back as "{\"a\":1}".
QJsonValue jsonScalarText(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString nonEmptyTextVariable(const QJsonObject &variables, QStringView key) {
    const QJsonValue value = variables.value(key);
    // A missing key reads as undefined, which is no string, so one test covers missing, null and
    // wrongly typed values. A text of blanks alone passes.
    if (!value.isString() || value.toString().isEmpty())
        throw OperationFailure::invalid(u"Variable \"" + key + u"\" must be a non-empty text");
    return value.toString();
}

QString optionalTextVariable(const QJsonObject &variables, QStringView key) {
    const QJsonValue value = variables.value(key);
    // The caller cannot tell a missing variable from one sent as an empty text.
    if (value.isNull() || value.isUndefined()) return {};
    if (!value.isString())
        throw OperationFailure::invalid(u"Variable \"" + key + u"\" must be a text");
    return value.toString();
}

}  // namespace localcloud
