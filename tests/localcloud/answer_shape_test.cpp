// Every answer is cut to exactly what its document selects, by the schema.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "localcloud/graphql/graphql_query.h"
#include "support/local_cloud_fixture.h"

namespace answer_shape_test {

using namespace localcloud;
using namespace Qt::StringLiterals;

namespace {

// QJsonObject keeps its keys sorted, so the expected texts list fields alphabetically and not in
// the order of the query: "books" comes before "title", and "__typename" before "key".
QString compactAnswerShape(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

class AnswerShapeTest : public ::testing::Test {
protected:
    AnswerShapeTest() {
        lc.cloud().dispatcher().extendSchema(
            uR"(
            type Shelf { id: ID! title: String books: [Book!] owner: Person }
            type Book { isbn: ID! title: String pages: Int }
            type Person { name: String! }
            input ShelfFilter { title: String }
            extend type Query { shelf(id: ID!, filter: ShelfFilter): Shelf }
        )"_s);
        // The handler answers the whole record, more than any document asks for.
        lc.cloud().dispatcher().registerOperation(u"GetShelf"_s, {}, [this](const GraphQLCall &) {
            // The lambda captures the fixture and reads `record` when it is called, so a test can
            // change the record first and then ask.
            return OperationResult::ok(u"shelf"_s, record);
        });
    }

    // The operation name sent is GetShelf whatever the document holds, which is how the case with
    // another operation's name comes to be refused.
    QJsonObject ask(const QString &document) {
        const QByteArray body =
            QJsonDocument(QJsonObject{{u"query"_s, document}, {u"operationName"_s, u"GetShelf"_s}})
                .toJson(QJsonDocument::Compact);
        return lc.post(u"/graphql"_s, body, lc.tokenHeaders(u"user-1"_s)).json();
    }

    LocalCloudFixture lc;
    // Leaves out the title and the owner of the shelf and the title of the second book, so those
    // have to come back as null. `secret` stands for data that a handler returns but the schema
    // does not declare.
    QJsonObject record{
        {u"id"_s, u"s1"_s},
        {u"secret"_s, u"not in the schema"_s},
        {u"books"_s,
         QJsonArray{QJsonObject{{u"isbn"_s, u"b1"_s}, {u"title"_s, u"Emma"_s}, {u"pages"_s, 474}},
                    QJsonObject{{u"isbn"_s, u"b2"_s}, {u"pages"_s, 320}}}},
    };
};

TEST_F(AnswerShapeTest, AnswersExactlyTheSelectedFields) {
    const struct {
        const char *name;
        QString document;
        QString expected;
    } cases[] = {
        {"one field", u"query GetShelf { shelf(id: \"s1\") { id } }"_s,
         uR"({"data":{"shelf":{"id":"s1"}}})"_s},
        {"unset field is null, unselected ones stay out",
         u"query GetShelf { shelf(id: \"s1\") { title books { title } } }"_s,
         uR"({"data":{"shelf":{"books":[{"title":"Emma"},{"title":null}],"title":null}}})"_s},
        {"aliases and the type name",
         u"query GetShelf($id: ID!) { mine: shelf(id: $id) { key: id __typename } }"_s,
         uR"({"data":{"mine":{"__typename":"Shelf","key":"s1"}}})"_s},
        {"unset object", u"query GetShelf { shelf(id: 1) { owner { name } } }"_s,
         uR"({"data":{"shelf":{"owner":null}}})"_s},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(compactAnswerShape(ask(entry.document)), entry.expected);
    }
}

// Columns count from 1. "query GetShelf { " takes 17 characters, so shelf stands at column 18, the
// first field inside it at 33 and titel at 36. Wrong arguments and input fields are reported at
// the field that carries them, hence 18 again. The broken text ends at column 36 and fails one
// past it.
TEST_F(AnswerShapeTest, RefusesWhatTheSchemaDoesNotHave) {
    const struct {
        const char *name;
        QString document;
        QString message;
    } cases[] = {
        {"invented field", u"query GetShelf { shelf(id: 1) { id titel } }"_s,
         u"Validation error of type FieldUndefined: Field 'titel' in type 'Shelf' is undefined"
         u" @ line 1, column 36"_s},
        {"invented root field", u"query GetShelf { shelves { id } }"_s,
         u"Validation error of type FieldUndefined: Field 'shelves' in type 'Query' is undefined"
         u" @ line 1, column 18"_s},
        {"invented argument", u"query GetShelf { shelf(id: 1, size: 2) { id } }"_s,
         u"Validation error of type UnknownArgument: Unknown field argument size"
         u" @ line 1, column 18"_s},
        {"invented input field",
         u"query GetShelf { shelf(id: 1, filter: {colour: \"red\"}) { id } }"_s,
         u"Validation error of type WrongType: field 'colour' is not defined on input type "
         u"'ShelfFilter' @ line 1, column 18"_s},
        {"object without a selection", u"query GetShelf { shelf(id: 1) }"_s,
         u"Validation error of type SubSelectionRequired: Sub selection required for type Shelf "
         u"of field shelf @ line 1, column 18"_s},
        {"selection on a leaf", u"query GetShelf { shelf(id: 1) { id { x } } }"_s,
         u"Validation error of type SubSelectionNotAllowed: Sub selection not allowed on leaf "
         u"type ID of field id @ line 1, column 33"_s},
        {"fragment", u"query GetShelf { shelf(id: 1) { ...F } } fragment F on Shelf { id }"_s,
         u"Invalid document: Fragments are not supported (line 1, column 33)"_s},
        {"broken text", u"query GetShelf { shelf(id: 1) { id }"_s,
         u"Invalid document: Expected a name (line 1, column 37)"_s},
        {"another operation's name", u"query Other { shelf(id: 1) { id } }"_s,
         u"The document holds no operation GetShelf"_s},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        const QJsonObject answer = ask(entry.document);
        // isNull() is false for a key that is absent, so the answer has to hold "data" with an
        // explicit null.
        EXPECT_TRUE(answer.value(u"data").isNull());
        const QJsonObject error = answer.value(u"errors").toArray().at(0).toObject();
        EXPECT_EQ(error.value(u"errorType").toString(), u"ValidationError");
        EXPECT_EQ(error.value(u"message").toString().toStdString(), entry.message.toStdString());
    }
}

TEST_F(AnswerShapeTest, ANullWhereTheSchemaAllowsNoneNullsTheNearestNullableField) {
    // Replaces the two books with one that has no isbn. That field is ID!, so its null moves up to
    // the book; the list holds Book!, so it moves on to books, which may be null and stops it
    // there. The id beside it stays, and data and an error arrive together.
    record.insert(u"books"_s, QJsonArray{QJsonObject{{u"title"_s, u"no isbn"_s}}});
    const QJsonObject answer = ask(u"query GetShelf { shelf(id: 1) { id books { isbn } } }"_s);
    EXPECT_EQ(compactAnswerShape(answer.value(u"data").toObject()),
              uR"({"shelf":{"books":null,"id":"s1"}})");
    EXPECT_EQ(answer.value(u"errors").toArray().at(0).toObject().value(u"message").toString(),
              u"Cannot return null for non-nullable type: 'ID' within parent 'Book' "
              u"(/shelf/books/0/isbn)"_s);
}

// Loading has to fail as a whole for types it cannot resolve or does not support, instead of
// dropping them. An argument may take scalars, enums and input types, so the object type Query is
// refused there.
TEST(GraphQLSchemaTest, RefusesASchemaItCannotHonour) {
    const struct {
        const char *name;
        QString sdl;
    } cases[] = {
        {"unknown type", u"type Query { a: Missing }"_s},
        {"output type as an argument", u"type Query { a(b: Query): Int }"_s},
        {"interface", u"interface Node { id: ID } type Query { a: Int }"_s},
        {"union", u"union U = Query"_s},
        {"type twice", u"type Query { a: Int } type Query { b: Int }"_s},
        {"extension of nothing", u"extend type Nothing { a: Int }"_s},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        // A new schema for each case, so nothing kept from a failed load can affect the next one.
        GraphQLSchema schema;
        EXPECT_THROW(schema.load(entry.sdl), FormatException);
    }
}

}  // namespace

}  // namespace answer_shape_test
