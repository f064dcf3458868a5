/*
 * Loads a learner's history from the cloud and replaces a scenario's entry when it is saved again.
 * Both coroutines first obtain the signed-in identity, then send a GraphQL document through the
 * client and read the listed entries with listedItems. Loading maps, filters, sorts and then
 * removes repeats, and that order matters because the first entry seen with a key is the one kept.
 * Saving creates the new entry before it looks up and deletes older ones of the same scenario.
 * Failures derived from std::exception end as a debug line, giving an empty list or an unfinished
 * save.
 */
#include "data/history/amplify_history_repository.h"

#include <QJsonArray>
#include <QSet>
#include <algorithm>

#include "core/current_user.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/json_read.h"
#include "data/graphql/graphql_client.h"
#include "data/graphql/graphql_response_guard.h"

// The selected fields are the ones itemFromCloud reads. Dropping a required one, such as
// createdAt, makes the mapping throw, and loadHistory then returns an empty list.
const QString AmplifyHistoryRepository::kListHistoriesDocument = QStringLiteral(
    "query ListHistories($filter: ModelHistoryFilterInput, $limit: Int) {\n"
    "  listHistories(filter: $filter, limit: $limit) {\n"
    "    items {\n"
    "      id\n      userId\n      scenarioId\n      name\n      category\n      topic\n"
    "      description\n      cefrLevel\n      createdAt\n      sourceLanguage\n"
    "      targetLanguage\n"
    "    }\n  }\n}");
// Ids are enough here: saveToHistory compares them with the new id and deletes by id.
const QString AmplifyHistoryRepository::kListHistoryForDedupeDocument = QStringLiteral(
    "query ListHistoryForDedupe($filter: ModelHistoryFilterInput) {\n"
    "  listHistories(filter: $filter) {\n    items {\n      id\n    }\n  }\n}");
const QString AmplifyHistoryRepository::kDeleteHistoryDocument = QStringLiteral(
    "mutation DeleteHistory($input: DeleteHistoryInput!) {\n"
    "  deleteHistory(input: $input) {\n    id\n  }\n}");
// The returned id must stay in the selection, since saveToHistory uses it to tell the new entry
// from the old ones.
const QString AmplifyHistoryRepository::kCreateHistoryDocument = QStringLiteral(
    "mutation CreateHistory($input: CreateHistoryInput!) {\n"
    "  createHistory(input: $input) {\n    id\n  }\n}");

namespace {

// Wraps a value as an equality condition of a model filter: equalTo("it") gives {"eq": "it"}.
OrderedJson equalTo(const QString &value) {
    return OrderedJson::object({{QStringLiteral("eq"), value}});
}

// The non-null entries of data.listHistories.items; none when either level is null.
QList<QJsonObject> listedItems(const QString &dataText) {
    const QJsonObject data = JsonRead::parseObject(dataText.toUtf8());
    const QJsonValue list = data.value(u"listHistories");
    // Null and absent both count as an empty listing, while a value of another type throws, so a
    // malformed answer is not mistaken for an empty history.
    if (list.isNull() || list.isUndefined()) return {};
    if (!list.isObject())
        throw FormatException(QStringLiteral("Expected a map for \"listHistories\""));
    const QJsonValue items = list.toObject().value(u"items");
    if (items.isNull() || items.isUndefined()) return {};
    if (!items.isArray()) throw FormatException(QStringLiteral("Expected a list for \"items\""));
    QList<QJsonObject> entries;
    for (const QJsonValue &entry : items.toArray()) {
        // GraphQL may put null in a list in place of an item it could not resolve, so such entries
        // are passed over and the rest are kept.
        if (entry.isNull()) continue;
        if (!entry.isObject()) throw FormatException(QStringLiteral("Expected a map in \"items\""));
        entries.append(entry.toObject());
    }
    return entries;
}

}  // namespace

// With language "it", level "A1", no topic and the name "At the bar", the key is "it|A1|At the
// bar". The name stands in for a null topic only; an empty topic stays empty. A null language
// leaves the part before the first bar empty.
QString AmplifyHistoryRepository::duplicateKey(const HistoryItem &item) {
    return item.targetLang.value_or(QString()) + u'|' + item.cefrLevel + u'|' +
           item.topic.value_or(item.name);
}

// Category, topic and both languages may be absent and stay null. The other fields are required,
// and createdAt must also parse as a date because loadHistory sorts by it.
HistoryItem AmplifyHistoryRepository::itemFromCloud(const QJsonObject &entry) {
    HistoryItem item;
    item.id = JsonRead::requiredString(entry, u"id");
    item.userId = JsonRead::requiredString(entry, u"userId");
    item.scenarioId = JsonRead::requiredString(entry, u"scenarioId");
    item.name = JsonRead::requiredString(entry, u"name");
    item.description = JsonRead::requiredString(entry, u"description");
    item.cefrLevel = JsonRead::requiredString(entry, u"cefrLevel");
    const QString createdAt = JsonRead::requiredString(entry, u"createdAt");
    const auto parsed = DateTime::parse(createdAt);
    if (!parsed) throw FormatException(u"Invalid date format for \"createdAt\": " + createdAt);
    item.createdAt = *parsed;
    item.category = JsonRead::optionalString(entry, u"category");
    item.topic = JsonRead::optionalString(entry, u"topic");
    item.sourceLang = JsonRead::optionalString(entry, u"sourceLanguage");
    item.targetLang = JsonRead::optionalString(entry, u"targetLanguage");
    return item;
}

QCoro::Task<QList<HistoryItem>> AmplifyHistoryRepository::loadHistory(QString targetLanguage) {
    QString identity;
    try {
        // A failed lookup leaves identity empty, so it takes the same early return as a signed-out
        // learner and no query is sent.
        identity = co_await _currentUser.sub();
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"Error getting current user: " + describeException(error));
    }
    // Without an identity the filter would reach other learners' entries.
    if (identity.isEmpty()) co_return QList<HistoryItem>{};

    try {
        // Sorting and removing repeats work on this one answer of at most 100 entries, so the
        // result can be shorter than the number of entries fetched.
        GraphQLRequest request(
            kListHistoriesDocument,
            OrderedJson::object({
                {QStringLiteral("limit"), 100},
                {QStringLiteral("filter"),
                 OrderedJson::object(
                     {{QStringLiteral("userId"), equalTo(identity)},
                      {QStringLiteral("targetLanguage"), equalTo(targetLanguage)}})},
            }));
        const GraphQLResponse response = co_await _client.query(std::move(request));
        const QString data =
            GraphQLResponseGuard::unwrapDataOrThrow(response, QStringLiteral("listHistories"));
        QList<HistoryItem> items;
        for (const QJsonObject &entry : listedItems(data)) {
            // One entry that cannot be mapped throws out of the loop, so the whole load yields an
            // empty list and not a partial one.
            HistoryItem item = itemFromCloud(entry);
            // The server's filter conditions are checked again here, so an entry of another user
            // or language is dropped even if the answer contains it.
            if (item.userId == identity && item.targetLang == targetLanguage)
                items.append(std::move(item));
        }
        // The sort must come before the removal of repeats, which keeps the first entry per key.
        // Being stable, it leaves entries with equal times in the order the server sent them.
        std::stable_sort(items.begin(), items.end(),
                         [](const HistoryItem &a, const HistoryItem &b) {
                             return a.createdAt.isAfter(b.createdAt);
                         });
        QList<HistoryItem> unique;
        QSet<QString> seen;
        // Three entries with the key "it|A1|Food" from the 3rd, 2nd and 1st of a month arrive here
        // in that order; the one from the 3rd is kept and the other two are skipped.
        for (HistoryItem &item : items) {
            // The key is built before the item is moved into the result, because a moved-from item
            // no longer has dependable strings.
            const QString key = duplicateKey(item);
            if (seen.contains(key)) continue;
            seen.insert(key);
            unique.append(std::move(item));
        }
        co_return unique;
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"Error loading history: " + describeException(error));
    }
    co_return QList<HistoryItem>{};
}

QCoro::Task<> AmplifyHistoryRepository::saveToHistory(HistoryItem item) {
    try {
        // If the identity lookup throws, control goes straight to the handler below and nothing
        // has been created or deleted.
        const QString identity = co_await _currentUser.sub();

        // The new entry is made and checked first, so a failed save never loses the old one.
        GraphQLRequest createRequest(
            kCreateHistoryDocument,
            OrderedJson::object(
                {{QStringLiteral("input"),
                  OrderedJson::object({
                      {QStringLiteral("userId"), identity},
                      {QStringLiteral("scenarioId"), item.scenarioId},
                      {QStringLiteral("name"), item.name},
                      {QStringLiteral("description"), item.description},
                      {QStringLiteral("cefrLevel"), item.cefrLevel},
                      {QStringLiteral("category"), item.category},
                      {QStringLiteral("topic"), item.topic},
                      {QStringLiteral("sourceLanguage"), item.sourceLang},
                      {QStringLiteral("targetLanguage"), item.targetLang},
                      {QStringLiteral("createdAt"), _clock.now().toUtcSecondsText()},
                  })}}));
        const GraphQLResponse created = co_await _client.mutate(std::move(createRequest));
        const QJsonObject createdData = JsonRead::parseObject(
            GraphQLResponseGuard::unwrapDataOrThrow(created, QStringLiteral("createHistory"))
                .toUtf8());
        const QJsonValue createdEntry = createdData.value(u"createHistory");
        const QString newId =
            createdEntry.isObject() ? createdEntry.toObject().value(u"id").toString() : QString();
        // Without the new id the loop below could not recognise the entry just created and would
        // delete it with the old ones, so the save stops before any delete.
        if (newId.isEmpty()) throw Exception(QStringLiteral("createHistory returned no id"));

        // The lookup goes by user and scenario, not by duplicateKey, so entries of other scenarios
        // with the same topic are left alone here; loadHistory hides those.
        GraphQLRequest listRequest(
            kListHistoryForDedupeDocument,
            OrderedJson::object({{QStringLiteral("filter"),
                                  OrderedJson::object({
                                      {QStringLiteral("userId"), equalTo(identity)},
                                      {QStringLiteral("scenarioId"), equalTo(item.scenarioId)},
                                  })}}));
        const GraphQLResponse listed = co_await _client.query(std::move(listRequest));
        const QList<QJsonObject> entries = listedItems(
            GraphQLResponseGuard::unwrapDataOrThrow(listed, QStringLiteral("listHistories")));
        for (const QJsonObject &entry : entries) {
            const QString id = JsonRead::requiredString(entry, u"id");
            // If the new id is "c" and the listing holds "a", "b" and "c", then "a" and "b" are
            // deleted and "c" stays.
            if (id == newId) continue;
            GraphQLRequest deleteRequest(
                kDeleteHistoryDocument,
                OrderedJson::object({{QStringLiteral("input"),
                                      OrderedJson::object({{QStringLiteral("id"), id}})}}));
            // Deletes run one after another. One that throws ends the loop, and the new entry
            // remains in place together with the old entries not yet reached.
            co_await _client.mutate(std::move(deleteRequest));
        }
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"Error saving to history: " + describeException(error));
    }
}
