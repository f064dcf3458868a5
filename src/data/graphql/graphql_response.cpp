/*
 * Splits an HTTP answer body into the text of its data and its list of errors. Both can be present
 * at once; which one wins is left to the reader of the response.
 */
#include "data/graphql/graphql_response.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/json_read.h"

QString errorsText(const QList<GraphQLError> &errors) {
    QStringList items;
    for (const GraphQLError &error : errors) items.append(error.message);
    return u'[' + items.join(u", ") + u']';
}

GraphQLResponse GraphQLResponse::fromBody(const QByteArray &body) {
    const QJsonObject object = JsonRead::parseObject(body);
    GraphQLResponse response;
    const QJsonValue data = object.value(u"data");
    // Absent and null data both leave the optional empty, which the guard reports as missing data.
    if (!data.isNull() && !data.isUndefined()) {
        // The text is written anew from the parsed value, so spacing is lost and object keys come
        // out sorted: {"b": 1, "a": 2} becomes {"a":2,"b":1}.
        if (data.isObject())
            response.data =
                QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact));
        else if (data.isArray())
            response.data =
                QString::fromUtf8(QJsonDocument(data.toArray()).toJson(QJsonDocument::Compact));
        else if (data.isString())
            response.data = data.toString();
        else
            response.data = QString();
    }
    for (const QJsonValue &entry : object.value(u"errors").toArray()) {
        const QJsonObject error = entry.toObject();
        response.errors.append(
            {JsonLoose::string(error, u"message"), JsonLoose::string(error, u"errorType")});
    }
    return response;
}
