// The word-study holders against the in-process stand-in: the learner's words load and
// search, a flashcard session is rated through and its reviews read back, and a drill picks
// its words from the cloud.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "data/graphql/http_graphql_client.h"
#include "data/quota/quota_signal.h"
#include "data/vocabulary/amplify_vocabulary_repository.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "roadmap/learning/flashcard_adapter_service.h"
#include "roadmap/learning/spaced_repetition_service.h"
#include "support/fixed_time.h"
#include "support/local_cloud_fixture.h"
#include "support/manual_time.h"
#include "support/run_task.h"
#include "support/test_database.h"
#include "support/wait_until.h"
#include "vocabulary/flashcard_session_cubit.h"
#include "vocabulary/pronunciation_drill_cubit.h"
#include "vocabulary/word_list_cubit.h"
#include "vocabulary/word_study_fakes.h"

using namespace Qt::StringLiterals;

namespace {

// The bar separates the sentence from its translation, as in "Hund ist hier. | The dog is here."
// No schedule is set, so the word starts with the defaults.
VocabularyWord enrolled(const QString &id, const QString &text, const QString &translation) {
    return {.id = id,
            .word = text,
            .translation = translation,
            .cefrLevel = u"A1"_s,
            .examples = {text + u" ist hier. | The "_s + translation + u" is here."_s}};
}

// Keeps the order of the words, so a comparison also checks sorting; a test that doesn't care
// about order sorts the result itself.
QStringList textsOfWordStudyLocalcloud(const QList<VocabularyWord> &words) {
    QStringList texts;
    for (const VocabularyWord &w : words) texts.append(w.word);
    return texts;
}

class WordStudyCloudTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QList<VocabularyWord> words{enrolled(u"w-hund"_s, u"Hund"_s, u"dog"_s),
                                          enrolled(u"w-haus"_s, u"Haus"_s, u"house"_s),
                                          enrolled(u"w-apfel"_s, u"Apfel"_s, u"apple"_s)};
        // A failed enrolment is fatal in SetUp, so the test body is skipped and doesn't go on to
        // fail for lack of words.
        ASSERT_TRUE(
            runTask(cloudWords.enrollLessonVocabulary(std::nullopt, u"en"_s, u"de"_s, words)).ok());
    }

    // Declaration order matters: the client is made from the cloud, the cloud repository refers to
    // the client, and the local one uses the database and the clock. Members are destroyed in
    // reverse, so each user goes before what it uses.
    LocalCloudFixture cloud;
    std::unique_ptr<HttpGraphQLClient> client = cloud.makeClient(u"learner-1"_s);
    AmplifyVocabularyRepository cloudWords{*client};
    TestDatabase device{u"learner-1"_s};
    // Shared by the local repository and the spaced repetition service, so both count due days
    // from the same fixed moment.
    FixedClock clock{DateTime::local(2026, 3, 7, 9, 0)};
    LocalVocabularyRepository local{device.database, clock};
    CacheOnlyTts tts;
};

TEST_F(WordStudyCloudTest, TheLearnersWordsLoadSortedAndASearchNarrowsThem) {
    // Time for the debounce moves only when the test advances it. It is declared before the list
    // that uses it, so it also outlives it.
    ManualTime timers;
    VocabularyCubit list{cloudWords, local, tts, u"de"_s, u"en"_s, timers};
    ASSERT_TRUE(runTask(list.loadWords()).ok());
    const auto *loaded = list.state().asLoaded();
    ASSERT_NE(loaded, nullptr) << list.state().toString().toStdString();
    // The words were enrolled as Hund, Haus, Apfel, so this order can't come from enrolment.
    EXPECT_EQ(textsOfWordStudyLocalcloud(loaded->words),
              (QStringList{u"Apfel"_s, u"Haus"_s, u"Hund"_s}));
    EXPECT_FALSE(loaded->hasMore);
    // The device rows may arrive after loadWords has finished, so the test polls for them. A
    // failed read counts as no rows and simply leads to another try.
    ASSERT_TRUE(waitUntil([&] {
        return runTask(local.getAllWords(u"de"_s, u"en"_s))
                   .value.value_or(QList<VocabularyWord>{})
                   .size() == 3;
    }));

    list.updateSearch(u"hu"_s);
    // The search waits for the debounce, so without this step the list would stay unfiltered and
    // the wait below would run out.
    timers.advance(VocabularyCubit::kSearchDebounce);
    ASSERT_TRUE(waitUntil([&] {
        // The state is read anew on each try, because the search replaces it; the earlier loaded
        // pointer must not be used after this point.
        const auto *searched = list.state().asLoaded();
        return searched && !searched->hasMore &&
               textsOfWordStudyLocalcloud(searched->words) == QStringList{u"Hund"_s};
    })) << list.state().toString().toStdString();
}

TEST_F(WordStudyCloudTest, AFlashcardSessionIsRatedThroughAndItsReviewsReadBack) {
    SpacedRepetitionService spacedRepetition{clock};
    FlashcardAdapterService adapter;
    RecordingPerformance performance;
    FlashcardsCubit session{local, cloudWords, spacedRepetition, adapter, performance, tts};
    // The session is given language names here, while the repositories further down are asked with
    // the codes "de" and "en".
    ASSERT_TRUE(runTask(session.loadFlashcards(u"German"_s, false, u"English"_s)).ok());
    const auto *deck = session.state().asLoaded();
    ASSERT_NE(deck, nullptr) << session.state().toString().toStdString();
    ASSERT_EQ(deck->flashcards.size(), 3);

    // Copied out because each rating may replace the state that deck points into, which would pull
    // the list away from under the loop.
    const QList<FlashcardItem> cards = deck->flashcards;
    for (const FlashcardItem &card : cards) {
        // One miss and two good answers, which is what the totals and the repetition counts below
        // rely on.
        const int quality = card.front == u"Haus"_s ? 0 : 4;
        ASSERT_TRUE(runTask(session.recordCardReview(card.id, quality)).ok());
    }
    // The fake returns this value as it stands, so it has to be set before the session is
    // finished.
    performance.xp = 10;
    EXPECT_EQ(runTask(session.finishSession()).value, 10);
    // Three cards reviewed, two of them correct: the card rated 0 counts as reviewed only.
    EXPECT_EQ(performance.awards, (QList<std::pair<qint64, qint64>>{{3, 2}}));

    // Every rated word is scheduled ahead, the missed one for tomorrow; the server's schedule
    // is what the cloud lists and what the local rows keep.
    EXPECT_TRUE(runTask(cloudWords.getReviewQueue(std::nullopt, 20, u"de"_s))
                    .value.value_or(QList<VocabularyWord>{{}})
                    .isEmpty());
    // A failed read turns into an empty page, which the size check below then reports.
    const PagedResult<VocabularyWord> listed =
        runTask(
            cloudWords.getUserWords(std::nullopt, 20, std::nullopt, std::nullopt, u"en"_s, u"de"_s))
            .value.value_or(PagedResult<VocabularyWord>{});
    const QList<VocabularyWord> stored =
        runTask(local.getAllWords(u"de"_s, u"en"_s)).value.value_or(QList<VocabularyWord>{});
    ASSERT_EQ(listed.items.size(), 3);
    for (const VocabularyWord &word : listed.items) {
        SCOPED_TRACE(word.word.toStdString());
        // The interval is one day for a miss and for a first success alike, so only the repetition
        // count tells them apart: 0 for Haus, 1 for the others.
        EXPECT_EQ(word.repetitions, word.word == u"Haus"_s ? 0 : 1);
        EXPECT_EQ(word.interval, 1);
        // Rows are paired by id, since the two sources need not list them in the same order.
        // Inside the loop this name hides the fixture's local repository.
        const auto local = std::find_if(stored.begin(), stored.end(),
                                        [&](const VocabularyWord &w) { return w.id == word.id; });
        ASSERT_NE(local, stored.end());
        EXPECT_EQ(local->repetitions, word.repetitions);
        EXPECT_EQ(local->interval, word.interval);
        EXPECT_EQ(local->isHardWord, word.isHardWord);
    }
}

TEST_F(WordStudyCloudTest, ADrillTakesTheLearnersWordsWithExamplesAndReportsEachAttempt) {
    SpacedRepetitionService spacedRepetition{clock};
    // The source language comes before the target here, the reverse of the VocabularyCubit
    // constructor. Both are strings, so a swap would compile.
    VocabularyPracticeSessionCubit drill{cloudWords, spacedRepetition, u"en"_s, u"de"_s};
    ASSERT_TRUE(runTask(drill.startSession({})).ok());
    ASSERT_EQ(drill.state().status, SessionStatus::active)
        << drill.state().toString().toStdString();
    // The review queue comes first; the training pool fills the drill up to five.
    const QList<VocabularyWord> words = drill.state().words;
    ASSERT_EQ(words.size(), 5);
    // The first three are sorted before comparing: the test requires that the queue's words lead
    // the drill, not in which order.
    QStringList fromQueue = textsOfWordStudyLocalcloud(words.first(3));
    fromQueue.sort();
    EXPECT_EQ(fromQueue, (QStringList{u"Apfel"_s, u"Haus"_s, u"Hund"_s}));
    // One result for each of the five words; the last one moves the session on to its summary.
    for (int i = 0; i < 5; ++i) drill.recordResult(SpeechAssessment{.score = 95});
    EXPECT_EQ(drill.state().status, SessionStatus::summary);
    // The reviews reach the cloud in the background, so the queue is polled until nothing is due.
    // A failed read falls back to a list with one blank word, so an error can't pass for an empty
    // queue.
    ASSERT_TRUE(waitUntil([&] {
        return runTask(cloudWords.getReviewQueue(std::nullopt, 20, u"de"_s))
            .value.value_or(QList<VocabularyWord>{{}})
            .isEmpty();
    }));
}

}  // namespace

namespace {

// Enrichment is metered like the other AI operations: a spent budget refuses it with the text
// the application recognises as a quota refusal, and writes nothing.
TEST(EnrichmentQuota, ASpentBudgetRefusesEnrichment) {
    LocalCloudFixture cloud;
    // Posts the raw request as learner-1 and returns the whole JSON reply, so the test sees the
    // server's own error text before any client class has handled it.
    const auto enrich = [&cloud](const QString &lemma) {
        const QJsonObject body{
            {u"query"_s,
             u"mutation EnrichVocabulary($lemmas: [String!]!, $targetLanguage: String!, "
             u"$sourceLanguage: String!, $cefrLevel: String!) { enrichVocabulary(lemmas: "
             u"$lemmas, targetLanguage: $targetLanguage, sourceLanguage: $sourceLanguage, "
             u"cefrLevel: $cefrLevel) }"_s},
            {u"variables"_s, QJsonObject{{u"lemmas"_s, QJsonArray{lemma}},
                                         {u"targetLanguage"_s, u"de"_s},
                                         {u"sourceLanguage"_s, u"en"_s},
                                         {u"cefrLevel"_s, u"A1"_s}}},
            {u"operationName"_s, u"EnrichVocabulary"_s}};
        return cloud
            .post(u"/graphql"_s, QJsonDocument(body).toJson(QJsonDocument::Compact),
                  cloud.tokenHeaders(u"learner-1"_s))
            .json();
    };
    // This call must succeed first: it is also the spending that the meter is checked for below.
    EXPECT_FALSE(enrich(u"fernweh"_s).contains(u"errors"_s));
    const QJsonObject statusQuery{{u"query"_s, u"query GetMyQuotaStatus { getMyQuotaStatus }"_s},
                                  {u"variables"_s, QJsonObject{}},
                                  {u"operationName"_s, u"GetMyQuotaStatus"_s}};
    const QJsonObject status =
        cloud
            .post(u"/graphql"_s, QJsonDocument(statusQuery).toJson(QJsonDocument::Compact),
                  cloud.tokenHeaders(u"learner-1"_s))
            .json();
    const QJsonValue field = status.value(u"data"_s).toObject().value(u"getMyQuotaStatus"_s);
    // The status may come as an object or as a string holding JSON; both are brought to the same
    // object before reading.
    const QJsonObject meter = field.isObject()
                                  ? field.toObject()
                                  : QJsonDocument::fromJson(field.toString().toUtf8()).object();
    EXPECT_DOUBLE_EQ(meter.value(u"spentUsd"_s).toDouble(), 0.002);  // one lemma

    // The id must be the one in the token headers, or the spending would be booked to another
    // learner and the next call would go through.
    cloud.hook(u"quotaSpent"_s, {{u"sub"_s, u"learner-1"_s}, {u"spentUsd"_s, 5.0}});
    const QJsonObject refused = enrich(u"sehnsucht"_s);
    // If the call is not refused, the missing entries give an empty string all the way down, so
    // the comparison fails cleanly.
    const QString message =
        refused.value(u"errors"_s).toArray().at(0).toObject().value(u"message"_s).toString();
    EXPECT_EQ(message, u"Monthly AI quota exceeded"_s);
    // The exact text and the application's own recogniser are checked together, so neither can
    // change without the other.
    EXPECT_TRUE(isQuotaExceededSignal(message));
}

}  // namespace
