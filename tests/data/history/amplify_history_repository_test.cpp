/*
 * Runs AmplifyHistoryRepository against a scripted GraphQL client, a settable user and a fixed
 * clock. A test scripts answers by operation name, loads or saves, and compares the resulting ids
 * or the operations and variables sent. Loading filters and removes duplicates on this side, while
 * saving creates the new entry first and then deletes older ones. Failed answers end in an empty
 * list or an ok outcome, so for a save the list of sent operations is what tells the cases apart.
 */
#include "data/history/amplify_history_repository.h"

#include <gtest/gtest.h>

#include "core/clock.h"
#include "support/fake_graphql_client.h"
#include "support/fixed_current_user.h"
#include "support/fixed_time.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

// GoogleTest finds this function through the namespace of HistoryItem, so it stands outside the
// unnamed namespace below, where that lookup would miss it.
void PrintTo(const HistoryItem &value, std::ostream *os) { *os << value.toString().toStdString(); }

namespace {

// The topic goes in as raw JSON: the caller passes its own quotes for a string, or a bare null.
// The other arguments are quoted here but not escaped, so they must not contain quotes or
// backslashes.
QString entry(const QString &id, const QString &createdAt, const QString &topic,
              const QString &user = u"user-1"_s, const QString &language = u"de"_s,
              const QString &name = u"Bakery"_s) {
    return uR"({"id":")"_s + id + uR"(","userId":")"_s + user +
           uR"(","scenarioId":"sc","name":")"_s + name + uR"(","category":"Food","topic":)"_s +
           topic + uR"(,"description":"d","cefrLevel":"A1","createdAt":")"_s + createdAt +
           uR"(","sourceLanguage":"en","targetLanguage":")"_s + language + uR"("})"_s;
}

QString listAnswer(const QStringList &entries) {
    return uR"({"listHistories":{"items":[)"_s + entries.join(u',') + u"]}}"_s;
}

class AmplifyHistoryRepositoryTest : public ::testing::Test {
protected:
    // Also demands that the load ended ok. A test that expects an empty list therefore checks that
    // the failure was absorbed, not just that no items came back.
    QStringList loadedIds() {
        const auto outcome = runTask(repository.loadHistory(u"de"_s));
        EXPECT_TRUE(outcome.ok());
        QStringList ids;
        for (const HistoryItem &item : outcome.value.value_or(QList<HistoryItem>{}))
            ids.append(item.id);
        return ids;
    }

    // Sets neither an id nor a creation time: the create input sent for it has no id and takes
    // createdAt from the clock.
    HistoryItem opened() {
        return {.scenarioId = u"sc"_s,
                .name = u"Bakery"_s,
                .description = u"d"_s,
                .cefrLevel = u"A1"_s,
                .category = u"Food"_s,
                .topic = u"Food"_s,
                .sourceLang = u"en"_s,
                .targetLang = u"de"_s};
    }

    FakeGraphQLClient graphql;
    FixedCurrentUser user;
    // The half second shows how times are written: the saved text is 14:07:09Z, so the fraction is
    // cut off and not rounded up.
    FixedClock clock{DateTime::utc(2026, 3, 5, 14, 7, 9, 500)};
    // Declared last because members are built in order and this one is handed the three above.
    AmplifyHistoryRepository repository{graphql, user, clock};
};

}  // namespace

// The three Food entries share a key and shrink to the newest, which is neither first nor last in
// the answer. Travel has a key of its own and stays.
TEST_F(AmplifyHistoryRepositoryTest, NewestOfEachKeySurvives) {
    graphql.answerData(u"ListHistories"_s,
                       listAnswer({entry(u"old"_s, u"2026-03-01T10:00:00Z"_s, u"\"Food\""_s),
                                   entry(u"new"_s, u"2026-03-03T10:00:00Z"_s, u"\"Food\""_s),
                                   entry(u"mid"_s, u"2026-03-02T10:00:00Z"_s, u"\"Food\""_s),
                                   entry(u"other"_s, u"2026-03-02T09:00:00Z"_s, u"\"Travel\""_s)}));
    EXPECT_EQ(loadedIds(), (QStringList{u"new"_s, u"other"_s}));
    ASSERT_EQ(graphql.sent().size(), 1);
    EXPECT_EQ(
        graphql.sent()[0].variablesText(),
        uR"({"limit":100,"filter":{"userId":{"eq":"user-1"},"targetLanguage":{"eq":"de"}}})"_s);
}

// a and b have a null topic, so the name Bakery takes its place and the newer a stays. An empty
// topic still counts as a topic: c and d share it despite their different names, and c stays. a
// and c are both called Bakery but do not merge.
TEST_F(AmplifyHistoryRepositoryTest, DuplicateKeyUsesNameOnlyForANullTopic) {
    graphql.answerData(
        u"ListHistories"_s,
        listAnswer(
            {entry(u"a"_s, u"2026-03-03T10:00:00Z"_s, u"null"_s, u"user-1"_s, u"de"_s, u"Bakery"_s),
             entry(u"b"_s, u"2026-03-02T10:00:00Z"_s, u"null"_s, u"user-1"_s, u"de"_s, u"Bakery"_s),
             entry(u"c"_s, u"2026-03-01T10:00:00Z"_s, u"\"\""_s, u"user-1"_s, u"de"_s, u"Bakery"_s),
             entry(u"d"_s, u"2026-02-28T10:00:00Z"_s, u"\"\""_s, u"user-1"_s, u"de"_s,
                   u"Cafe"_s)}));
    EXPECT_EQ(loadedIds(), (QStringList{u"a"_s, u"c"_s}));
}

TEST_F(AmplifyHistoryRepositoryTest, DropsOtherOwnersAndLanguagesAndFailsWhole) {
    // The server is asked for one owner and one language, but the answer is checked again here.
    // The null item is skipped rather than treated as an error.
    graphql.answerData(
        u"ListHistories"_s,
        uR"({"listHistories":{"items":[null,)"_s +
            entry(u"mine"_s, u"2026-03-01T10:00:00Z"_s, u"\"A\""_s) + u',' +
            entry(u"theirs"_s, u"2026-03-02T10:00:00Z"_s, u"\"B\""_s, u"user-2"_s) + u',' +
            entry(u"french"_s, u"2026-03-02T10:00:00Z"_s, u"\"C\""_s, u"user-1"_s, u"fr"_s) +
            u"]}}"_s);
    EXPECT_EQ(loadedIds(), QStringList{u"mine"_s});

    // One unreadable createdAt empties the whole result, so the valid entry is not returned
    // either.
    graphql.answerData(u"ListHistories"_s,
                       listAnswer({entry(u"good"_s, u"2026-03-01T10:00:00Z"_s, u"\"A\""_s),
                                   entry(u"bad"_s, u"yesterday"_s, u"\"B\""_s)}));
    EXPECT_EQ(loadedIds(), QStringList());
    graphql.answerErrors(u"ListHistories"_s, {u"boom"_s});
    EXPECT_EQ(loadedIds(), QStringList());
    graphql.answerData(u"ListHistories"_s, uR"({"listHistories":null})"_s);
    EXPECT_EQ(loadedIds(), QStringList());
}

TEST_F(AmplifyHistoryRepositoryTest, NobodySignedInSendsNothing) {
    // Without a user both calls end ok and send no request, so callers need no check of their own.
    user.setSub(QString());
    EXPECT_EQ(loadedIds(), QStringList());
    EXPECT_TRUE(runTask(repository.saveToHistory(opened())).ok());
    EXPECT_TRUE(graphql.sent().isEmpty());
}

TEST_F(AmplifyHistoryRepositoryTest, SaveCreatesFirstThenDeletesOlderEntries) {
    graphql.answerData(u"CreateHistory"_s, uR"({"createHistory":{"id":"h-new"}})"_s);
    // The list holds a null and the entry just created. Both have to be skipped: deleting h-new
    // would remove what was saved a moment ago.
    graphql.answerData(
        u"ListHistoryForDedupe"_s,
        uR"({"listHistories":{"items":[{"id":"h-1"},null,{"id":"h-new"},{"id":"h-2"}]}})"_s);
    graphql.answerData(u"DeleteHistory"_s, uR"({"deleteHistory":{"id":"h-1"}})"_s);
    EXPECT_TRUE(runTask(repository.saveToHistory(opened())).ok());
    // Creating comes before listing and deleting, so older entries go only once the new one
    // exists. The deletes follow the order of the list.
    EXPECT_EQ(graphql.operationNames(), (QStringList{u"CreateHistory"_s, u"ListHistoryForDedupe"_s,
                                                     u"DeleteHistory"_s, u"DeleteHistory"_s}));
    EXPECT_EQ(graphql.sent()[0].variablesText(),
              uR"({"input":{"userId":"user-1","scenarioId":"sc","name":"Bakery","description":"d",)"
              uR"("cefrLevel":"A1","category":"Food","topic":"Food","sourceLanguage":"en",)"
              uR"("targetLanguage":"de","createdAt":"2026-03-05T14:07:09Z"}})"_s);
    // Older entries are looked up by user and scenario alone, without the language that loading
    // filters by.
    EXPECT_EQ(graphql.sent()[1].variablesText(),
              uR"({"filter":{"userId":{"eq":"user-1"},"scenarioId":{"eq":"sc"}}})"_s);
    EXPECT_EQ(graphql.sent()[2].variablesText(), uR"({"input":{"id":"h-1"}})"_s);
    EXPECT_EQ(graphql.sent()[3].variablesText(), uR"({"input":{"id":"h-2"}})"_s);
}

// Each row is a create that brings back no entry. The save still ends ok but stops there, since
// going on to delete would lose the older entries with nothing in their place.
TEST_F(AmplifyHistoryRepositoryTest, FailedCreateKeepsTheOlderEntries) {
    const struct {
        const char *name;
        GraphQLResponse answer;
    } cases[] = {
        {"graphql errors", {std::nullopt, {{u"ConditionalCheckFailed"_s, {}}}}},
        {"null entry", GraphQLResponse::withDataText(uR"({"createHistory":null})"_s)},
        {"no data", {std::nullopt, {}}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // A client for each row keeps its scripted answer and its list of sent operations apart
        // from the other rows.
        FakeGraphQLClient client;
        AmplifyHistoryRepository save{client, user, clock};
        client.answer(u"CreateHistory"_s, row.answer);
        EXPECT_TRUE(runTask(save.saveToHistory(opened())).ok());
        EXPECT_EQ(client.operationNames(), QStringList{u"CreateHistory"_s});
    }
}
