/*
 * Reads GraphQL schema text by recursive descent, looking one token ahead, and keeps the result as
 * type definitions found by name. load() takes one definition at a time, merges an "extend" into
 * the entry it names, and resolves the type names only once the text is used up, so types in one
 * text may refer to each other in any order. Later loads add to the same tables, and a load that
 * throws keeps the definitions entered before the throw. The lookups hand out pointers into these
 * tables, so fetch them again after a further load.
 */
#include "localcloud/graphql/graphql_schema.h"

#include "localcloud/graphql/graphql_lexer.h"

namespace localcloud {
namespace {

using graphql_text::Lexer;
using graphql_text::Token;

// Builds the type from the inside out: for "[String!]!" the recursive call takes "String!", the
// outer one takes "]" and the last "!", giving NonNull(List(NonNull(String))). One call takes at
// most one "!", so NonNull never directly wraps NonNull.
GraphQLTypeRef parseTypeRef(Lexer &lexer) {
    GraphQLTypeRef type;
    if (lexer.peek().is(u"[")) {
        lexer.next();
        type.kind = GraphQLTypeRef::Kind::List;
        type.inner = std::make_shared<const GraphQLTypeRef>(parseTypeRef(lexer));
        lexer.expect(u"]");
    } else {
        type.name = lexer.expectName().text;
    }
    if (lexer.peek().is(u"!")) {
        lexer.next();
        GraphQLTypeRef nonNull;
        nonNull.kind = GraphQLTypeRef::Kind::NonNull;
        nonNull.inner = std::make_shared<const GraphQLTypeRef>(std::move(type));
        return nonNull;
    }
    return type;
}

void skipDescription(Lexer &lexer) {
    if (lexer.peek().kind == Token::Kind::String) lexer.next();
}

// A default value or a directive argument: read and dropped.
void skipValueGraphqlSchema(Lexer &lexer) {
    // The first token decides: a bracket recurses until its partner, "$" needs a name after it,
    // and a number, string or bare name is complete in itself.
    const Token token = lexer.next();
    if (token.is(u"[") || token.is(u"{")) {
        const QStringView close = token.is(u"[") ? u"]" : u"}";
        while (!lexer.peek().is(close)) {
            // Tested on every round so that text ending inside a bracket is reported as unclosed,
            // not as a missing name or value.
            if (lexer.peek().kind == Token::Kind::End) lexer.fail(QStringLiteral("Unclosed value"));
            if (token.is(u"{")) {
                lexer.expectName();
                lexer.expect(u":");
            }
            skipValueGraphqlSchema(lexer);
        }
        lexer.next();
    } else if (token.is(u"$")) {
        lexer.expectName();
    } else if (token.kind == Token::Kind::Punctuator || token.kind == Token::Kind::End) {
        Lexer::failAt(token, QStringLiteral("Expected a value"));
    }
}

// Takes any number in a row, as in "@a @b(x: 1)"; one without parentheses goes straight back to
// look for the next "@".
void skipDirectives(Lexer &lexer) {
    while (lexer.peek().is(u"@")) {
        lexer.next();
        lexer.expectName();
        if (!lexer.peek().is(u"(")) continue;
        lexer.next();
        while (!lexer.peek().is(u")")) {
            lexer.expectName();
            lexer.expect(u":");
            skipValueGraphqlSchema(lexer);
        }
        lexer.next();
    }
}

// Serves both kinds of type. Object fields may take arguments, as in "a(n: Int = 1): String",
// while input fields may carry a default of their own, as in "a: Int = 1". The form that does not
// belong is left unread, so the next expected token fails on it.
QList<GraphQLFieldDef> parseFields(Lexer &lexer, bool withArguments) {
    QList<GraphQLFieldDef> fields;
    lexer.expect(u"{");
    while (!lexer.peek().is(u"}")) {
        skipDescription(lexer);
        GraphQLFieldDef field;
        field.name = lexer.expectName().text;
        if (withArguments && lexer.peek().is(u"(")) {
            lexer.next();
            while (!lexer.peek().is(u")")) {
                skipDescription(lexer);
                const QString name = lexer.expectName().text;
                lexer.expect(u":");
                field.arguments.append({name, parseTypeRef(lexer)});
                // The default is only stepped over; the stored argument looks the same as one
                // written without a default.
                if (lexer.peek().is(u"=")) {
                    lexer.next();
                    skipValueGraphqlSchema(lexer);
                }
                skipDirectives(lexer);
            }
            lexer.next();
        }
        lexer.expect(u":");
        field.type = parseTypeRef(lexer);
        if (!withArguments && lexer.peek().is(u"=")) {
            lexer.next();
            skipValueGraphqlSchema(lexer);
        }
        skipDirectives(lexer);
        fields.append(std::move(field));
    }
    lexer.next();
    return fields;
}

// Scalars and enums may be used in both directions; only object types are limited to output.
bool isInputType(const GraphQLTypeDef &type) { return type.kind != GraphQLTypeDef::Kind::Object; }

}  // namespace

QString GraphQLTypeRef::toString() const {
    switch (kind) {
        case Kind::Named:
            return name;
        case Kind::List:
            return u'[' + inner->toString() + u']';
        case Kind::NonNull:
            return inner->toString() + u'!';
    }
    // Reached only by a value outside the enum.
    return {};
}

const GraphQLTypeRef *GraphQLFieldDef::argument(const QString &argumentName) const {
    for (const auto &[name, type] : arguments)
        if (name == argumentName) return &type;
    return nullptr;
}

// Null when there is no such field, which load() relies on to spot duplicates. The pointer leads
// into `fields` and holds only until that list changes.
const GraphQLFieldDef *GraphQLTypeDef::field(const QString &fieldName) const {
    for (const GraphQLFieldDef &candidate : fields)
        if (candidate.name == fieldName) return &candidate;
    return nullptr;
}

// The built-in scalars are ordinary entries, so references to them resolve like any other and a
// text defining one again is refused. The root names are defaults that a schema definition may
// replace; "subscription" has none until one names it.
GraphQLSchema::GraphQLSchema() {
    for (const QString &name :
         {QStringLiteral("String"), QStringLiteral("Int"), QStringLiteral("Float"),
          QStringLiteral("Boolean"), QStringLiteral("ID")})
        _types.insert(name, GraphQLTypeDef{GraphQLTypeDef::Kind::Scalar, name, {}, {}});
    _roots.insert(QStringLiteral("query"), QStringLiteral("Query"));
    _roots.insert(QStringLiteral("mutation"), QStringLiteral("Mutation"));
}

void GraphQLSchema::load(const QString &sdl) {
    Lexer lexer(sdl);
    while (lexer.peek().kind != Token::Kind::End) {
        skipDescription(lexer);
        const Token keyword = lexer.expectName();
        const bool extending = keyword.text == u"extend";
        // "extend" is only a prefix: in "extend type User" the kind is the next word, "type".
        const Token kind = extending ? lexer.expectName() : keyword;
        // Handled before a name is read, because a schema definition has none of its own.
        if (kind.text == u"schema") {
            skipDirectives(lexer);
            lexer.expect(u"{");
            while (!lexer.peek().is(u"}")) {
                const QString operation = lexer.expectName().text;
                lexer.expect(u":");
                _roots.insert(operation, lexer.expectName().text);
            }
            lexer.next();
            continue;
        }
        const Token name = lexer.expectName();
        // The contains() test comes first because operator[] would create an entry for an unknown
        // name.
        GraphQLTypeDef *existing = _types.contains(name.text) ? &_types[name.text] : nullptr;
        // One comparison covers both faults: an extension needs an existing entry and a new
        // definition needs none. Entries from earlier loads count too.
        if (extending != (existing != nullptr))
            Lexer::failAt(name, extending ? QString(u"Cannot extend unknown type " + name.text)
                                          : QString(u"Type defined twice: " + name.text));
        if (kind.text == u"scalar") {
            skipDirectives(lexer);
            if (!extending)
                _types.insert(name.text, {GraphQLTypeDef::Kind::Scalar, name.text, {}, {}});
        } else if (kind.text == u"type" || kind.text == u"input") {
            const auto typeKind =
                kind.text == u"type" ? GraphQLTypeDef::Kind::Object : GraphQLTypeDef::Kind::Input;
            if (lexer.peek().isName(u"implements"))
                lexer.fail(QStringLiteral("Interfaces are not supported"));
            skipDirectives(lexer);
            // Read before the entry is made, so a syntax error among the fields leaves no empty
            // type behind.
            const QList<GraphQLFieldDef> fields =
                parseFields(lexer, typeKind == GraphQLTypeDef::Kind::Object);
            if (!existing) {
                existing = &_types[name.text];
                existing->kind = typeKind;
                existing->name = name.text;
            } else if (existing->kind != typeKind) {
                Lexer::failAt(name, u"Extension of another kind of type: " + name.text);
            }
            for (const GraphQLFieldDef &field : fields) {
                // Compared with the growing list, so it catches a repeat within one block as well
                // as one between a type and its extension.
                if (existing->field(field.name))
                    Lexer::failAt(name, u"Field defined twice: " + name.text + u'.' + field.name);
                existing->fields.append(field);
            }
        } else if (kind.text == u"enum") {
            skipDirectives(lexer);
            if (!existing) {
                existing = &_types[name.text];
                existing->kind = GraphQLTypeDef::Kind::Enum;
                existing->name = name.text;
            }
            lexer.expect(u"{");
            while (!lexer.peek().is(u"}")) {
                skipDescription(lexer);
                existing->enumValues.append(lexer.expectName().text);
                skipDirectives(lexer);
            }
            lexer.next();
        } else {
            Lexer::failAt(kind, u"Unsupported definition: " + kind.text);
        }
    }
    checkReferences();
}

// Goes over the types of all loads, not just the latest. Wrappers are stripped before the lookup,
// so "[Item!]!" is looked up as "Item".
void GraphQLSchema::checkReferences() const {
    for (const GraphQLTypeDef &type : _types) {
        for (const GraphQLFieldDef &field : type.fields) {
            const GraphQLTypeDef *fieldType = this->type(field.type.namedType());
            if (!fieldType)
                throw FormatException(u"Unknown type " + field.type.namedType() + u" of " +
                                      type.name + u'.' + field.name);
            if (type.kind == GraphQLTypeDef::Kind::Input && !isInputType(*fieldType))
                throw FormatException(u"Input field of an output type: " + type.name + u'.' +
                                      field.name);
            for (const auto &[name, argument] : field.arguments) {
                const GraphQLTypeDef *argumentType = this->type(argument.namedType());
                // An argument of an object type is refused with the same message as one of an
                // undefined type.
                if (!argumentType || !isInputType(*argumentType))
                    throw FormatException(u"Unknown input type " + argument.namedType() + u" of " +
                                          type.name + u'.' + field.name + u'(' + name + u')');
            }
        }
    }
}

const GraphQLTypeDef *GraphQLSchema::type(const QString &name) const {
    const auto found = _types.constFind(name);
    return found == _types.cend() ? nullptr : &found.value();
}

// Null when the operation type has no root name, when that name is not defined, or when it is not
// an object type. A schema without a Mutation type thus gives null for "mutation", although the
// default name is set.
const GraphQLTypeDef *GraphQLSchema::rootType(const QString &operationType) const {
    const auto found = _roots.constFind(operationType);
    if (found == _roots.cend()) return nullptr;
    const GraphQLTypeDef *root = type(found.value());
    return root && root->kind == GraphQLTypeDef::Kind::Object ? root : nullptr;
}

}  // namespace localcloud
