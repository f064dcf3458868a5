#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/exceptions.h"

namespace localcloud {

inline constexpr QStringView kUnauthorizedErrorType = u"Unauthorized";
inline constexpr QStringView kValidationErrorType = u"ValidationError";
inline constexpr QStringView kInternalErrorType = u"InternalFailure";

enum class CallAuthMode { UserPool, ApiKey };

// "userPool" or "apiKey", as logged and echoed.
[[nodiscard]] QString callAuthModeName(CallAuthMode mode);

// Who made a user-pool call, read from the verified token and nothing else.
struct CallerIdentity {
    QString sub;
    QStringList groups;
    QString email;

    [[nodiscard]] bool isInGroup(QStringView group) const { return groups.contains(group); }
};

// One authenticated GraphQL call as an operation handler sees it.
struct GraphQLCall {
    QString operationName;
    QString document;
    QJsonObject variables;
    // The variables exactly as sent; the decoded form sorts keys and folds 1.0 into 1.
    QByteArray variablesText;
    CallAuthMode authMode = CallAuthMode::UserPool;
    // Present exactly for user-pool calls.
    std::optional<CallerIdentity> identity;
    QString requestId;
};

struct OperationError {
    QString message;
    QString errorType;

    bool operator==(const OperationError &) const = default;
};

// What a handler answers: "data" (usually an object holding the root field) and errors.
struct OperationResult {
    QJsonValue data = QJsonValue::Null;
    QList<OperationError> errors;

    // {"<rootField>": value}
    [[nodiscard]] static OperationResult ok(const QString &rootField, const QJsonValue &value);
    [[nodiscard]] static OperationResult error(const QString &message, const QString &errorType);
    // "Not Authorized to access <field> on type <type>", errorType "Unauthorized".
    [[nodiscard]] static OperationResult unauthorized(QStringView field, QStringView type);

    // {"data": ..., "errors": [...]}, "errors" left out when there are none.
    [[nodiscard]] QJsonObject toJson() const;
};

// Thrown by a handler to answer one GraphQL error instead of data.
class OperationFailure : public Exception {
public:
    OperationFailure(QString message, QString errorType)
        : Exception(std::move(message)), _errorType(std::move(errorType)) {}
    [[nodiscard]] static OperationFailure unauthorized(QStringView field, QStringView type);
    // errorType "ValidationError".
    [[nodiscard]] static OperationFailure invalid(QString message);
    [[nodiscard]] const QString &errorType() const { return _errorType; }
    [[nodiscard]] QString toString() const override {
        return u"OperationFailure(" + _errorType + u"): " + message();
    }

private:
    QString _errorType;
};

// A JSON scalar (AWSJSON) answer: the object as one compact JSON text.
[[nodiscard]] QJsonValue jsonScalarText(const QJsonObject &object);

// The text of a variable; a missing, empty or non-text one fails as invalid.
[[nodiscard]] QString nonEmptyTextVariable(const QJsonObject &variables, QStringView key);
// The text of a variable, empty when it is missing or null; another type fails as invalid.
[[nodiscard]] QString optionalTextVariable(const QJsonObject &variables, QStringView key);

}  // namespace localcloud
