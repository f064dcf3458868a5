#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

#include "localcloud/graphql/graphql_schema.h"

namespace localcloud {

// A value written in a document: a literal, a list, an input object or a variable.
struct GraphQLValue {
    enum class Kind { Variable, Int, Float, String, Boolean, Null, Enum, List, Object };

    Kind kind = Kind::Null;
    QString text;  // the variable's or enum's name, the number or the string
    QList<GraphQLValue> items;
    QList<std::pair<QString, GraphQLValue>> fields;
};

struct GraphQLSelection {
    QString alias;  // empty when none
    QString name;
    QList<std::pair<QString, GraphQLValue>> arguments;
    QList<GraphQLSelection> selections;
    int line = 1;
    int column = 1;

    [[nodiscard]] const QString &responseKey() const { return alias.isEmpty() ? name : alias; }
};

struct GraphQLOperation {
    QString type = QStringLiteral("query");  // "query", "mutation" or "subscription"
    QString name;
    QList<GraphQLSelection> selections;
};

// The operations of an executable document: a small, strict reading of GraphQL with fields,
// aliases, arguments and variables. Fragments and directives are refused, as no client
// document uses them; what the stand-in cannot honour must fail loudly, not pass half-read.
class GraphQLQuery final {
public:
    // Far beyond any client document, and small enough that reading one costs little: a
    // document over either limit is refused before it is read (length) or as soon as it
    // passes it (depth). Selection sets, lists and input objects count alike towards depth.
    static constexpr qsizetype kMaxDocumentLength = 64 * 1024;
    static constexpr int kMaxDepth = 32;

    // Throws FormatException naming line and column.
    [[nodiscard]] static GraphQLQuery parse(const QString &document);

    [[nodiscard]] const QList<GraphQLOperation> &operations() const { return _operations; }
    // The operation of that name, or the only one when `name` is empty; null when none fits.
    [[nodiscard]] const GraphQLOperation *operation(const QString &name) const;

private:
    QList<GraphQLOperation> _operations;
};

// What checking an operation against the schema found, one message per fault.
[[nodiscard]] QStringList validateOperation(const GraphQLOperation &operation,
                                            const GraphQLSchema &schema);

// The answer to a validated operation, cut from `data` (a handler's full answer: an object of
// root fields) to exactly what the operation selects: a selected field left unset comes back
// null, an unselected one stays out. A null where the schema allows none nulls the nearest
// nullable field around it and adds an error.
struct ShapedAnswer {
    QJsonValue data;
    QStringList errors;
};
[[nodiscard]] ShapedAnswer shapeAnswer(const QJsonValue &data, const GraphQLOperation &operation,
                                       const GraphQLSchema &schema);

}  // namespace localcloud
