// localcloud's GraphQL documents: any text is read or refused with a format failure, a document
// that reads is checked against the served schema, and the answer shaper cuts any JSON data by
// it to the selected fields only. The input is the document, then optionally a NUL byte and the
// JSON object a handler would answer with.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "core/exceptions.h"
#include "fuzz/fuzz_support.h"
#include "localcloud/graphql/graphql_query.h"
#include "localcloud/graphql_dispatcher.h"

using localcloud::GraphQLOperation;
using localcloud::GraphQLQuery;
using localcloud::GraphQLSchema;

namespace {

const GraphQLSchema &servedSchema() {
    static const GraphQLSchema schema = [] {
        QFile file(localcloud::GraphQLDispatcher::kSchemaResource.toString());
        FUZZ_EXPECT(file.open(QIODevice::ReadOnly));
        GraphQLSchema loaded;
        loaded.load(QString::fromUtf8(file.readAll()));
        return loaded;
    }();
    return schema;
}

void shapeEveryWay(const GraphQLOperation &operation, const QJsonValue &data) {
    const GraphQLSchema &schema = servedSchema();
    (void)localcloud::validateOperation(operation, schema);
    const localcloud::ShapedAnswer shaped = localcloud::shapeAnswer(data, operation, schema);
    FUZZ_EXPECT(shaped.data.isNull() || shaped.data.isObject());
    const bool answerable = data.isObject() && schema.rootType(operation.type);
    FUZZ_EXPECT(answerable || (shaped.data.isNull() && shaped.errors.isEmpty()));
    if (answerable && shaped.errors.isEmpty()) FUZZ_EXPECT(shaped.data.isObject());
    // Nothing the document does not ask for comes back.
    QSet<QString> keys;
    for (const auto &selection : operation.selections) keys.insert(selection.responseKey());
    const QJsonObject root = shaped.data.toObject();
    for (auto it = root.constBegin(); it != root.constEnd(); ++it)
        FUZZ_EXPECT(keys.contains(it.key()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input = fuzzBytes(data, size);
    const qsizetype split = input.indexOf('\0');
    const QString document = QString::fromUtf8(split < 0 ? input : input.first(split));
    const QJsonValue answer = split < 0 ? QJsonValue(QJsonObject())
                                        : QJsonDocument::fromJson(input.mid(split + 1)).object();
    GraphQLQuery query;
    try {
        query = GraphQLQuery::parse(document);
    } catch (const FormatException &) {
        return 0;
    }
    FUZZ_EXPECT(document.size() <= GraphQLQuery::kMaxDocumentLength);
    FUZZ_EXPECT(!query.operations().isEmpty());
    for (const GraphQLOperation &operation : query.operations()) {
        FUZZ_EXPECT(query.operation(operation.name) == &operation);
        shapeEveryWay(operation, answer);
        shapeEveryWay(operation, QJsonValue());
    }
    return 0;
}
