/*
 * Parses GraphQL documents, checks an operation against a schema and shapes JSON data into the
 * answer the operation asks for. parse descends recursively over the lexer's tokens and throws at
 * the first error, while validateOperation walks the parsed selections beside the schema's types
 * and collects messages. shapeAnswer walks the same selections again, now with the data. It passes
 * over fields the schema does not know without a message, so telling the caller about them is left
 * to validation. Fragments and directives are refused while parsing, so the later steps deal with
 * plain fields only.
 */
#include "localcloud/graphql/graphql_query.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <cmath>
#include <optional>

#include "localcloud/graphql/graphql_lexer.h"

namespace localcloud {
namespace {

using graphql_text::Lexer;
using graphql_text::Token;

// Every bracket a reader enters goes through here: each level is a frame of the reader's
// stack, so a document nested without end would otherwise end the process.
int nested(const Lexer &lexer, int depth) {
    // The caller hands the returned depth to what lies inside the bracket and keeps its own, so
    // brackets side by side do not add up: [[1] [2]] started at 0 reaches 2, not 3.
    if (depth >= GraphQLQuery::kMaxDepth)
        lexer.fail(u"The document nests deeper than " + QString::number(GraphQLQuery::kMaxDepth) +
                   u" levels");
    return depth + 1;
}

// Reads one value and, through itself, the values inside lists and objects. With constant set,
// variables are refused at every level, as the default of a variable needs.
GraphQLValue parseValue(Lexer &lexer, bool constant, int depth) {
    const Token token = lexer.next();
    GraphQLValue value;
    switch (token.kind) {
        case Token::Kind::Int:
            // Numbers stay text as written; nothing is converted here, so a long number loses no
            // digits.
            value.kind = GraphQLValue::Kind::Int;
            value.text = token.text;
            return value;
        case Token::Kind::Float:
            value.kind = GraphQLValue::Kind::Float;
            value.text = token.text;
            return value;
        case Token::Kind::String:
            value.kind = GraphQLValue::Kind::String;
            value.text = token.text;
            return value;
        case Token::Kind::Name:
            // The lexer has no keywords: true, false and null arrive as names, and any other name
            // in the place of a value is an enum value.
            if (token.text == u"true" || token.text == u"false") {
                value.kind = GraphQLValue::Kind::Boolean;
            } else if (token.text == u"null") {
                value.kind = GraphQLValue::Kind::Null;
            } else {
                value.kind = GraphQLValue::Kind::Enum;
            }
            value.text = token.text;
            return value;
        case Token::Kind::Punctuator:
            // In a constant the dollar sign matches none of the branches and ends at the error
            // below, which points at it.
            if (token.is(u"$") && !constant) {
                value.kind = GraphQLValue::Kind::Variable;
                value.text = lexer.expectName().text;
                return value;
            }
            if (token.is(u"[")) {
                const int inner = nested(lexer, depth);
                value.kind = GraphQLValue::Kind::List;
                // The lexer has already dropped the commas, so items simply follow each other. In
                // an unclosed list the End token reaches parseValue, which throws, so the loop
                // cannot run on for ever.
                while (!lexer.peek().is(u"]"))
                    value.items.append(parseValue(lexer, constant, inner));
                lexer.next();
                return value;
            }
            if (token.is(u"{")) {
                const int inner = nested(lexer, depth);
                value.kind = GraphQLValue::Kind::Object;
                while (!lexer.peek().is(u"}")) {
                    const QString name = lexer.expectName().text;
                    lexer.expect(u":");
                    value.fields.append({name, parseValue(lexer, constant, inner)});
                }
                lexer.next();
                return value;
            }
            break;
        case Token::Kind::End:
            break;
    }
    Lexer::failAt(token, QStringLiteral("Expected a value"));
}

// Called at the places where a directive may stand, so that the message says what is wrong;
// otherwise the at sign would fail as a missing name or bracket.
void refuseDirectives(Lexer &lexer) {
    if (lexer.peek().is(u"@")) lexer.fail(QStringLiteral("Directives are not supported"));
}

// Reads the fields between two braces, and through itself the sets below them. The opening brace
// must be the current token; the closing one is consumed before returning.
QList<GraphQLSelection> parseSelectionSet(Lexer &lexer, int depth) {
    QList<GraphQLSelection> selections;
    const int inner = nested(lexer, depth);
    lexer.expect(u"{");
    // Because empty braces are refused, an empty selections list later means that the field had no
    // braces at all. Validation relies on this.
    if (lexer.peek().is(u"}")) lexer.fail(QStringLiteral("Empty selection set"));
    while (!lexer.peek().is(u"}")) {
        if (lexer.peek().is(u"...")) lexer.fail(QStringLiteral("Fragments are not supported"));
        GraphQLSelection selection;
        // Whether this name is an alias or the field shows only at the next token. For "big:
        // picture" the alias becomes big and the name picture, while line and column stay those of
        // big.
        const Token first = lexer.expectName();
        selection.line = first.line;
        selection.column = first.column;
        selection.name = first.text;
        if (lexer.peek().is(u":")) {
            lexer.next();
            selection.alias = first.text;
            selection.name = lexer.expectName().text;
        }
        if (lexer.peek().is(u"(")) {
            lexer.next();
            if (lexer.peek().is(u")")) lexer.fail(QStringLiteral("Empty argument list"));
            while (!lexer.peek().is(u")")) {
                const QString name = lexer.expectName().text;
                lexer.expect(u":");
                // Argument values start from the depth of this selection set, so their brackets
                // and the braces around them share one limit.
                selection.arguments.append({name, parseValue(lexer, false, inner)});
            }
            lexer.next();
        }
        refuseDirectives(lexer);
        if (lexer.peek().is(u"{")) selection.selections = parseSelectionSet(lexer, inner);
        selections.append(std::move(selection));
    }
    lexer.next();
    return selections;
}

// Checks the form of a type and keeps nothing of it. For [ID!]! the call inside the brackets takes
// ID and its exclamation mark, and the outer call takes the closing bracket and the last mark.
void skipVariableType(Lexer &lexer, int depth) {
    if (lexer.peek().is(u"[")) {
        const int inner = nested(lexer, depth);
        lexer.next();
        skipVariableType(lexer, inner);
        lexer.expect(u"]");
    } else {
        lexer.expectName();
    }
    if (lexer.peek().is(u"!")) lexer.next();
}

GraphQLOperation parseOperation(Lexer &lexer) {
    GraphQLOperation operation;
    // The short form is a bare selection set: it has no keyword, name or variables, and the type
    // stays at the default of GraphQLOperation.
    if (lexer.peek().is(u"{")) {
        operation.selections = parseSelectionSet(lexer, 0);
        return operation;
    }
    const Token keyword = lexer.expectName();
    if (keyword.text == u"fragment")
        Lexer::failAt(keyword, QStringLiteral("Fragments are not supported"));
    if (keyword.text != u"query" && keyword.text != u"mutation" && keyword.text != u"subscription")
        Lexer::failAt(keyword, u"Unexpected \"" + keyword.text + u'"');
    operation.type = keyword.text;
    if (lexer.peek().kind == Token::Kind::Name) operation.name = lexer.next().text;
    if (lexer.peek().is(u"(")) {
        lexer.next();
        if (lexer.peek().is(u")")) lexer.fail(QStringLiteral("Empty variable list"));
        while (!lexer.peek().is(u")")) {
            // Variable declarations are read for their form alone; neither name, type nor default
            // ends up in the operation.
            lexer.expect(u"$");
            lexer.expectName();
            lexer.expect(u":");
            skipVariableType(lexer, 0);
            if (lexer.peek().is(u"=")) {
                lexer.next();
                (void)parseValue(lexer, true, 0);
            }
            refuseDirectives(lexer);
        }
        lexer.next();
    }
    refuseDirectives(lexer);
    operation.selections = parseSelectionSet(lexer, 0);
    return operation;
}

// Starts with a blank, so it can be put straight behind a message.
QString place(const GraphQLSelection &selection) {
    return u" @ line " + QString::number(selection.line) + u", column " +
           QString::number(selection.column);
}

// Takes off the outer non-null only; the types inside a list keep theirs. The pointer leads into
// the given type and lives no longer than it.
const GraphQLTypeRef *unwrapNonNull(const GraphQLTypeRef &type) {
    return type.kind == GraphQLTypeRef::Kind::NonNull ? type.inner.get() : &type;
}

// Literal values only; a variable's value is the caller's to send in the right shape.
void validateValue(const GraphQLValue &value, const GraphQLTypeRef &type,
                   const GraphQLSchema &schema, const QString &where, QStringList &errors) {
    if (value.kind == GraphQLValue::Kind::Variable) return;
    // Looked at before the non-null is taken off, since afterwards the type no longer tells
    // whether null is allowed.
    if (value.kind == GraphQLValue::Kind::Null) {
        if (type.kind == GraphQLTypeRef::Kind::NonNull)
            errors.append(u"Validation error of type WrongType: null for non-null " +
                          type.toString() + where);
        return;
    }
    const GraphQLTypeRef &inner = *unwrapNonNull(type);
    if (inner.kind == GraphQLTypeRef::Kind::List) {
        // GraphQL takes a single value where a list is expected as a list of one, so "a" passes
        // for [String]. The recursion does this once per list level, which covers lists of lists.
        if (value.kind != GraphQLValue::Kind::List) {
            validateValue(value, *inner.inner, schema, where, errors);
            return;
        }
        // Items are checked against the full inner type, so [1, null] for [Int!] gives one error,
        // for the null.
        for (const GraphQLValue &item : value.items)
            validateValue(item, *inner.inner, schema, where, errors);
        return;
    }
    const GraphQLTypeDef *named = schema.type(inner.name);
    // A type name the schema does not define gives no error; the value passes unchecked.
    if (!named) return;
    const auto wrong = [&] {
        errors.append(u"Validation error of type WrongType: a value that is not " + inner.name +
                      where);
    };
    switch (named->kind) {
        case GraphQLTypeDef::Kind::Input: {
            if (value.kind != GraphQLValue::Kind::Object) return wrong();
            for (const auto &[name, fieldValue] : value.fields) {
                const GraphQLFieldDef *field = named->field(name);
                // An unknown field is reported and skipped, so one pass still tells the errors of
                // the fields after it.
                if (!field) {
                    errors.append(u"Validation error of type WrongType: field '" + name +
                                  u"' is not defined on input type '" + named->name + u'\'' +
                                  where);
                    continue;
                }
                validateValue(fieldValue, field->type, schema, where, errors);
            }
            return;
        }
        case GraphQLTypeDef::Kind::Enum:
            // The kind counts as well as the text: a quoted string that spells an enum value is
            // refused.
            if (value.kind != GraphQLValue::Kind::Enum || !named->enumValues.contains(value.text))
                wrong();
            return;
        case GraphQLTypeDef::Kind::Scalar: {
            const QString &scalar = named->name;
            // A whole number also passes for Float and for ID. The last branch serves String and
            // all other scalars and lets strings, numbers and booleans through; null and variables
            // have returned further up.
            const bool ok = scalar == u"Int"       ? value.kind == GraphQLValue::Kind::Int
                            : scalar == u"Float"   ? (value.kind == GraphQLValue::Kind::Int ||
                                                    value.kind == GraphQLValue::Kind::Float)
                            : scalar == u"Boolean" ? value.kind == GraphQLValue::Kind::Boolean
                            : scalar == u"ID"      ? (value.kind == GraphQLValue::Kind::String ||
                                                 value.kind == GraphQLValue::Kind::Int)
                                                   : value.kind != GraphQLValue::Kind::Object &&
                                                    value.kind != GraphQLValue::Kind::List &&
                                                    value.kind != GraphQLValue::Kind::Enum;
            if (!ok) wrong();
            return;
        }
        case GraphQLTypeDef::Kind::Object:
            // An object type describes answers, so no literal can fit it.
            return wrong();
    }
}

// Checks one selection set against its parent type and calls itself for the sets below. Errors are
// appended and the loop goes on, so the caller gets them all in document order.
void validateSelections(const QList<GraphQLSelection> &selections, const GraphQLTypeDef &parent,
                        const GraphQLSchema &schema, QStringList &errors) {
    QHash<QString, QString> keys;
    for (const GraphQLSelection &selection : selections) {
        const QString &key = selection.responseKey();
        const auto seen = keys.constFind(key);
        // A response key may come twice if it means the same field: "x x" passes, "a: x a: y" does
        // not. As the insert below replaces the entry, each selection is compared with the latest
        // one under its key.
        if (seen != keys.cend() && seen.value() != selection.name)
            errors.append(u"Validation error of type FieldsConflict: " + key + u": fields '" +
                          seen.value() + u"' and '" + selection.name + u"' conflict" +
                          place(selection));
        keys.insert(key, selection.name);
        // Every object type answers __typename without defining it, so it is handled before the
        // lookup, which would call it undefined.
        if (selection.name == u"__typename") {
            if (!selection.arguments.isEmpty() || !selection.selections.isEmpty())
                errors.append(u"Validation error of type WrongType: __typename takes nothing" +
                              place(selection));
            continue;
        }
        const GraphQLFieldDef *field = parent.field(selection.name);
        if (!field) {
            errors.append(u"Validation error of type FieldUndefined: Field '" + selection.name +
                          u"' in type '" + parent.name + u"' is undefined" + place(selection));
            continue;
        }
        for (const auto &[name, value] : selection.arguments) {
            const GraphQLTypeRef *argument = field->argument(name);
            if (!argument) {
                errors.append(u"Validation error of type UnknownArgument: Unknown field argument " +
                              name + place(selection));
                continue;
            }
            validateValue(value, *argument, schema, place(selection), errors);
        }
        const GraphQLTypeDef *type = schema.type(field->type.namedType());
        // A name without a definition counts as a leaf, which agrees with Shaper::complete, where
        // it goes to leaf as well.
        const bool composite = type && type->kind == GraphQLTypeDef::Kind::Object;
        if (composite && selection.selections.isEmpty()) {
            errors.append(
                u"Validation error of type SubSelectionRequired: Sub selection required "
                u"for type " +
                type->name + u" of field " + selection.name + place(selection));
        } else if (!composite && !selection.selections.isEmpty()) {
            errors.append(
                u"Validation error of type SubSelectionNotAllowed: Sub selection not allowed on "
                u"leaf type " +
                field->type.namedType() + u" of field " + selection.name + place(selection));
        } else if (composite) {
            validateSelections(selection.selections, *type, schema, errors);
        }
    }
}

// Builds the answer along the selections and the schema, with the data as source. Two kinds of
// nothing are kept apart: a JSON null is a valid result, while nullopt means an error is already
// in the list and the null must move outwards. Schema and error list are held by reference and
// must outlive the shaper.
class Shaper final {
public:
    Shaper(const GraphQLSchema &schema, QStringList &errors) : _schema(schema), _errors(errors) {}

    // nullopt: null because of an error already told, to go to the nearest nullable place.
    std::optional<QJsonValue> complete(const QJsonValue &value, const GraphQLTypeRef &type,
                                       const QList<GraphQLSelection> &selections,
                                       const QString &path, const QString &parent) {
        if (type.kind == GraphQLTypeRef::Kind::NonNull) {
            const auto completed = complete(value, *type.inner, selections, path, parent);
            // The error was told further in; passing nullopt on without a second message keeps it
            // to one per failure.
            if (!completed) return std::nullopt;
            // A plain null becomes an error only here, where the type forbids it.
            if (completed->isNull()) {
                _errors.append(u"Cannot return null for non-nullable type: '" +
                               type.inner->toString() + u"' within parent '" + parent + u"' (" +
                               path + u')');
                return std::nullopt;
            }
            return completed;
        }
        // A key that the data lacks reads as undefined and is treated like null, so a missing
        // non-null field is reported by the branch above.
        if (value.isNull() || value.isUndefined()) return QJsonValue(QJsonValue::Null);
        if (type.kind == GraphQLTypeRef::Kind::List) {
            if (!value.isArray()) return mismatch(path, type);
            QJsonArray items;
            const QJsonArray array = value.toArray();
            for (qsizetype i = 0; i < array.size(); ++i) {
                const auto item = complete(array.at(i), *type.inner, selections,
                                           path + u'/' + QString::number(i), parent);
                // For [Int!] and the data [1, null, 3] the second item fails and takes the whole
                // list with it. The message names the item by its index from 0, as in /scores/1.
                if (!item) return std::nullopt;
                items.append(*item);
            }
            return items;
        }
        const GraphQLTypeDef *named = _schema.type(type.name);
        if (named && named->kind == GraphQLTypeDef::Kind::Object) {
            if (!value.isObject()) return mismatch(path, type);
            return object(value.toObject(), *named, selections, path);
        }
        return leaf(value, type, path);
    }

    // Goes by the selections, not by the data, so keys that nobody asked for stay out. Data is
    // read under the field's name and written under the response key: "big: picture" reads picture
    // and writes big.
    std::optional<QJsonValue> object(const QJsonObject &value, const GraphQLTypeDef &type,
                                     const QList<GraphQLSelection> &selections,
                                     const QString &path) {
        QJsonObject shaped;
        for (const GraphQLSelection &selection : selections) {
            const QString &key = selection.responseKey();
            if (selection.name == u"__typename") {
                // The name comes from the schema; the data need not hold it.
                shaped.insert(key, type.name);
                continue;
            }
            const GraphQLFieldDef *field = type.field(selection.name);
            if (!field) continue;
            const auto completed = complete(value.value(selection.name), field->type,
                                            selection.selections, path + u'/' + key, type.name);
            if (!completed) {
                // Here a null stops or climbs on. If name is String! and comes as null, the object
                // around it is given up; the call one level out then writes null for that object's
                // field if it is nullable, and otherwise returns nullopt too.
                if (field->type.kind == GraphQLTypeRef::Kind::NonNull) return std::nullopt;
                shaped.insert(key, QJsonValue::Null);
                continue;
            }
            shaped.insert(key, *completed);
        }
        return shaped;
    }

private:
    // Returning nullopt from here lets callers report and give up in one statement.
    std::optional<QJsonValue> mismatch(const QString &path, const GraphQLTypeRef &type) {
        _errors.append(u"Can't resolve value (" + path +
                       u") : type mismatch error, expected type " + type.toString());
        return std::nullopt;
    }

    std::optional<QJsonValue> leaf(const QJsonValue &value, const GraphQLTypeRef &type,
                                   const QString &path) {
        const QString &name = type.name;
        if (name == u"Int") {
            // JSON knows just one kind of number, so whole ones are told by their value: 3.0
            // passes as Int, 3.5 does not.
            const double number = value.toDouble(std::nan(""));
            if (!value.isDouble() || number != std::floor(number)) return mismatch(path, type);
            return value;
        }
        if (name == u"Float") return value.isDouble() ? std::optional(value) : mismatch(path, type);
        if (name == u"Boolean") return value.isBool() ? std::optional(value) : mismatch(path, type);
        if (name == u"String" || name == u"ID") {
            if (value.isString()) return value;
            // 17 significant digits are enough to read the same double back, and the g format adds
            // no trailing zeros, so 42 becomes "42".
            if (value.isDouble()) return QJsonValue(QString::number(value.toDouble(), 'g', 17));
            if (value.isBool())
                return QJsonValue(value.toBool() ? QStringLiteral("true")
                                                 : QStringLiteral("false"));
            return mismatch(path, type);
        }
        // The JSON scalar carries anything; the other scalars and enums travel as text.
        if (name == u"AWSJSON") return value;
        return value.isString() ? std::optional(value) : mismatch(path, type);
    }

    const GraphQLSchema &_schema;
    QStringList &_errors;
};

}  // namespace

GraphQLQuery GraphQLQuery::parse(const QString &document) {
    // Tested before the lexer is built, so an overlong document is refused without reading a
    // token.
    if (document.size() > kMaxDocumentLength)
        throw FormatException(u"The document is longer than " +
                              QString::number(kMaxDocumentLength) + u" characters");
    Lexer lexer(document);
    GraphQLQuery query;
    // Text of nothing but blanks, commas and comments also ends up here. Without the test it would
    // parse into a query with no operations.
    if (lexer.peek().kind == Token::Kind::End) lexer.fail(QStringLiteral("Empty document"));
    while (lexer.peek().kind != Token::Kind::End) query._operations.append(parseOperation(lexer));
    QSet<QString> names;
    // Runs after the whole document is parsed, because whether a nameless operation is allowed
    // depends on how many there are.
    for (const GraphQLOperation &operation : std::as_const(query._operations)) {
        if (query._operations.size() > 1 && operation.name.isEmpty())
            throw FormatException(QStringLiteral("An anonymous operation must be the only one"));
        if (names.contains(operation.name))
            throw FormatException(u"Operation defined twice: " + operation.name);
        names.insert(operation.name);
    }
    return query;
}

const GraphQLOperation *GraphQLQuery::operation(const QString &name) const {
    // Without a name the sole operation is meant, even if it has one; with several the choice is
    // open and the result is null. The pointer leads into this query's own list, so the query must
    // outlive its use.
    if (name.isEmpty()) return _operations.size() == 1 ? &_operations.first() : nullptr;
    for (const GraphQLOperation &candidate : _operations)
        if (candidate.name == name) return &candidate;
    return nullptr;
}

QStringList validateOperation(const GraphQLOperation &operation, const GraphQLSchema &schema) {
    const GraphQLTypeDef *root = schema.rootType(operation.type);
    // Without a root type there is nothing to compare the fields with, so this is the only
    // message. An empty list means that no error was found.
    if (!root) return {u"Validation error: the schema has no " + operation.type + u" type"};
    QStringList errors;
    validateSelections(operation.selections, *root, schema, errors);
    return errors;
}

ShapedAnswer shapeAnswer(const QJsonValue &data, const GraphQLOperation &operation,
                         const GraphQLSchema &schema) {
    ShapedAnswer answer{QJsonValue::Null, {}};
    const GraphQLTypeDef *root = schema.rootType(operation.type);
    // The answer is null with no errors in this case, so the empty error list alone does not show
    // that there is data.
    if (!root || !data.isObject()) return answer;
    // The shaper appends straight to the answer's own list, so the messages remain even when no
    // data comes out.
    Shaper shaper(schema, answer.errors);
    const auto shaped = shaper.object(data.toObject(), *root, operation.selections, QString());
    // nullopt here means that a null climbed through non-null fields up to the root: data stays
    // null, and errors tells the cause.
    if (shaped) answer.data = *shaped;
    return answer;
}

}  // namespace localcloud
