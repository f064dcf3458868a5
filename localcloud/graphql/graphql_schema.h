#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

namespace localcloud {

// A type as written where it is used: "String", "[String!]!".
struct GraphQLTypeRef {
    enum class Kind { Named, List, NonNull };

    Kind kind = Kind::Named;
    QString name;                                 // Named only
    std::shared_ptr<const GraphQLTypeRef> inner;  // List and NonNull

    [[nodiscard]] const QString &namedType() const {
        return kind == Kind::Named ? name : inner->namedType();
    }
    [[nodiscard]] QString toString() const;
};

struct GraphQLFieldDef {
    QString name;
    GraphQLTypeRef type;
    QList<std::pair<QString, GraphQLTypeRef>> arguments;

    [[nodiscard]] const GraphQLTypeRef *argument(const QString &name) const;
};

struct GraphQLTypeDef {
    enum class Kind { Scalar, Object, Input, Enum };

    Kind kind = Kind::Scalar;
    QString name;
    QList<GraphQLFieldDef> fields;  // Object and Input
    QStringList enumValues;

    [[nodiscard]] const GraphQLFieldDef *field(const QString &name) const;
};

// The part of GraphQL's schema language the stand-in's API needs: schema, scalar, type,
// input, enum and "extend type"/"extend input", with descriptions and directives passed over.
// Anything else is refused when the schema loads, so a schema the stand-in cannot honour
// never starts.
class GraphQLSchema final {
public:
    // The built-in scalars only.
    GraphQLSchema();

    // Adds the definitions of `sdl`; throws FormatException naming line and column, or a
    // type used but never defined.
    void load(const QString &sdl);

    [[nodiscard]] const GraphQLTypeDef *type(const QString &name) const;
    // "Query" / "Mutation" or whatever the schema definition names.
    [[nodiscard]] const GraphQLTypeDef *rootType(const QString &operationType) const;

private:
    void checkReferences() const;

    QHash<QString, GraphQLTypeDef> _types;
    QHash<QString, QString> _roots;
};

}  // namespace localcloud
