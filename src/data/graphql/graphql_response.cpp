#include "data/graphql/graphql_response.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/exceptions.h"
#include "core/json_read.h"
#include "core/ordered_json.h"

namespace {

std::optional<QJsonValue> decodedData(const QJsonValue &data) {
    if (data.isNull() || data.isUndefined()) return std::nullopt;
    if (!data.isString()) return data;
    try {
        return JsonRead::parseValue(data.toString().toUtf8());
    } catch (const FormatException &) {
        return data;
    }
}

}  // namespace

QString errorsText(const QList<GraphQLError> &errors) {
    QStringList items;
    for (const GraphQLError &error : errors) items.append(error.message);
    return u'[' + items.join(u", ") + u']';
}

GraphQLResponse GraphQLResponse::fromBody(const QByteArray &body) {
    const QJsonObject object = JsonRead::parseObject(body);
    GraphQLResponse response;
    response.data = decodedData(object.value(u"data"));
    response.answerText = QString::fromUtf8(body);
    for (const QJsonValue &entry : object.value(u"errors").toArray()) {
        const QJsonObject error = entry.toObject();
        response.errors.append(
            {JsonLoose::string(error, u"message"), JsonLoose::string(error, u"errorType")});
    }
    return response;
}

GraphQLResponse GraphQLResponse::withDataText(const QString &dataText, QList<GraphQLError> errors) {
    return {decodedData(QJsonValue(dataText)), std::move(errors), dataText};
}

QJsonValue GraphQLResponse::rootField(QStringView field) const {
    if (!data) return QJsonValue(QJsonValue::Null);
    if (!data->isObject()) throw FormatException(QStringLiteral("Expected a map for the data"));
    const QJsonValue value = data->toObject().value(field);
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

std::optional<QString> GraphQLResponse::dataText() const {
    if (!data) return std::nullopt;
    if (data->isString()) return data->toString();
    return QString::fromUtf8(OrderedJson::fromQJson(*data).toJsonText());
}
