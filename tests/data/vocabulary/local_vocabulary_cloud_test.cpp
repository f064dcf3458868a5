/*
 * Exercises the cloud vocabulary repository end to end: a repository call goes through a recording
 * GraphQL client to a real HTTP client and on to a local cloud started by the fixture. The
 * recorder lets a test check which operations were sent as well as what came back. The cloud and
 * the tests share one fixed clock, so a review date can be predicted and then reached by advancing
 * that clock. The first test needs none of this and checks the scheduling arithmetic directly. The
 * others build their own state by enrolling or looking up words, and their later steps depend on
 * the earlier ones.
 */
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/json_read.h"
#include "data/graphql/graphql_client.h"
#include "data/vocabulary/amplify_vocabulary_repository.h"
#include "localcloud/dictionary/common_words.h"
#include "localcloud/dictionary/corpus_words.h"
#include "localcloud/operations/vocabulary_operations.h"
#include "support/fake_graphql_client.h"
#include "support/fixed_time.h"
#include "support/local_cloud_fixture.h"
#include "support/run_task.h"
#include "support/vocabulary_printers.h"

using namespace Qt::StringLiterals;

namespace {

// The cloud repository against a running localcloud, signed in as one learner.
class VocabularyCloudTest : public ::testing::Test {
protected:
    // The body runs after the members below are built, so the cloud has its fixed clock before a
    // test sends its first request.
    VocabularyCloudTest() { fixture.cloud().setClock(clock); }

    // Each member is built from ones declared above it: the client from the fixture, the recorder
    // from the client, the repository from the recorder. The clock comes first so that it is
    // destroyed last, after the cloud that was given it.
    FixedClock clock{DateTime::utc(2024, 6, 10, 9)};
    LocalCloudFixture fixture;
    std::unique_ptr<HttpGraphQLClient> http = fixture.makeClient(u"learner-a"_s);
    FakeGraphQLClient cloud{*http};
    AmplifyVocabularyRepository repository{cloud};
};

// The example uses the "sentence | translation" layout that the dictionary entries in these tests
// also show. No part of speech or pronunciation is set, so where a test finds one, it was added
// after enrolment.
VocabularyWord lessonWord(const QString &id, const QString &text, const QString &translation) {
    VocabularyWord word{.id = id, .word = text, .translation = translation};
    word.examples = {text + u" ist hier. | " + translation + u" is here."};
    return word;
}

// Keeps order and duplicates, so comparing the result checks the ranking as well as the
// membership.
QStringList wordsOf(const QList<VocabularyWord> &words) {
    QStringList texts;
    for (const VocabularyWord &word : words) texts.append(word.word);
    return texts;
}

}  // namespace

// Each row feeds one previous schedule and one answer quality to nextSchedule. The ease changes by
// 0.1 - (5 - q) * (0.08 + (5 - q) * 0.02): quality 5 adds 0.1, 4 leaves it, 3 takes 0.14 and 1
// takes 0.54. The new interval uses the ease from before that change: 6 days * 2.5 gives 15, while
// the lowered 2.36 would give about 14.
TEST(Sm2Schedule, IntervalsEaseAndHardMark) {
    const DateTime now = DateTime::utc(2024, 6, 10, 9);
    using localcloud::LocalVocabulary::Schedule;
    // Schedule is filled by position: interval, ease, repetitions, next review, hard mark. The
    // third row starts with the mark set and keeps it, so an answer of quality 3 does not clear
    // it. In the last row quality 0 would take 0.8 from 1.3, and the floor holds it at 1.3.
    const struct {
        const char *why;
        Schedule previous;
        int quality;
        Schedule expected;
    } cases[] = {
        {"first good answer", {}, 4, {1, 2.5, 1, now.addDays(1), false}},
        {"second good answer", {1, 2.5, 1, {}, false}, 5, {6, 2.6, 2, now.addDays(6), false}},
        {"third answer multiplies by the ease",
         {6, 2.5, 2, {}, true},
         3,
         {15, 2.36, 3, now.addDays(15), true}},
        {"a lapse starts again and marks hard",
         {15, 2.5, 3, {}, false},
         1,
         {1, 1.96, 0, now.addDays(1), true}},
        {"the ease never drops below 1.3",
         {1, 1.3, 0, {}, true},
         0,
         {1, 1.3, 0, now.addDays(1), true}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        const Schedule next =
            localcloud::LocalVocabulary::nextSchedule(row.previous, row.quality, now);
        EXPECT_EQ(next.interval, row.expected.interval);
        // The ease is a sum of decimal fractions with no exact binary form, so it is compared with
        // a tolerance; the other fields must match exactly.
        EXPECT_NEAR(next.easeFactor, row.expected.easeFactor, 1e-9);
        EXPECT_EQ(next.repetitions, row.expected.repetitions);
        EXPECT_EQ(next.nextReview, row.expected.nextReview);
        EXPECT_EQ(next.isHardWord, row.expected.isHardWord);
    }
}

TEST_F(VocabularyCloudTest, CommonWordsAreFoundWithTheirRichData) {
    const auto outcome = runTask(repository.defineWord(u"A1"_s, u"Haus"_s, u"en"_s, u"de"_s));
    ASSERT_TRUE(outcome.ok());
    // There are two layers: the outer value says that the call succeeded, the inner one that a
    // word was found. Both are asserted before the double dereference below.
    ASSERT_TRUE(outcome.value->has_value());
    const VocabularyWord &word = **outcome.value;
    EXPECT_EQ(word.translation, u"house");
    EXPECT_EQ(word.partOfSpeech, u"noun"_s);
    EXPECT_EQ(word.ipa, u"haʊ̯s"_s);
    EXPECT_EQ(word.audioHint, u"hows"_s);
    EXPECT_EQ(word.grammar->value(u"article").toString(), u"das");
    EXPECT_EQ(word.examples, QStringList{u"Das Haus ist alt. | The house is old."_s});
    // A single look-up in the record shows that the entry was already there; creating it would
    // have added an EnrichVocabulary call.
    EXPECT_EQ(cloud.operationNames(), QStringList{u"GetDictWordByLemma"_s});

    for (const auto &[language, lemma] : {std::pair{u"es"_s, u"perro"_s}, {u"fr"_s, u"chien"_s}}) {
        SCOPED_TRACE(lemma.toStdString());
        const auto found = runTask(repository.defineWord(u"A1"_s, lemma, u"en"_s, language));
        ASSERT_TRUE(found.value->has_value());
        EXPECT_EQ((*found.value)->translation, u"dog");
    }
}

// Follows a word that is not stored yet through look-up, enrichment and a second look-up, then
// asks for it again in another letter case to show that the created entry is reused.
TEST_F(VocabularyCloudTest, EnrichmentCreatesAMissingEntryOnce) {
    const auto first = runTask(repository.defineWord(u""_s, u"Fernweh"_s, std::nullopt, u"de"_s));
    ASSERT_TRUE(first.value->has_value());
    // The entry is stored under the lower-case lemma, which is why the later request for "fernweh"
    // reaches the same id as "Fernweh".
    EXPECT_EQ((*first.value)->word, u"fernweh");
    // The request gave an empty level and no source language, yet the entry comes back with a
    // level.
    EXPECT_EQ((*first.value)->cefrLevel, u"A1"_s);
    EXPECT_EQ(cloud.operationNames(), (QStringList{u"GetDictWordByLemma"_s, u"EnrichVocabulary"_s,
                                                   u"GetDictWordByLemma"_s}));
    const auto again = runTask(repository.defineWord(u""_s, u"fernweh"_s, u"en"_s, u"de"_s));
    EXPECT_EQ((*again.value)->id, (*first.value)->id);
    // The record still holds the three calls from above, so a total of 4 means that the repeat
    // cost one look-up and no enrichment.
    EXPECT_EQ(cloud.operationNames().size(), 4) << "the second look-up finds the stored entry";
}

TEST_F(VocabularyCloudTest, AnyWordOfALessonSentenceIsDefinedWithItsSentence) {
    // Italian has no built-in dictionary; "cappuccino" is no highlighted word of its lesson.
    const auto found = runTask(repository.defineWord(u"A1"_s, u"cappuccino"_s, u"en"_s, u"it"_s));
    ASSERT_TRUE(found.ok() && *found.value);
    const VocabularyWord &word = **found.value;
    EXPECT_EQ(word.word, u"cappuccino"_s);
    ASSERT_TRUE(word.ipa);
    EXPECT_FALSE(word.ipa->isEmpty());
    ASSERT_EQ(word.examples.size(), 1);
    EXPECT_TRUE(word.examples[0].contains(u"cappuccino"_s)) << word.examples[0].toStdString();
    // This is the English half of the example, so the whole sentence pair was taken over and not
    // just the Italian side.
    EXPECT_TRUE(word.examples[0].contains(u"A cappuccino and a croissant"_s));
    // A word of no lesson stays a plain entry.
    const auto plain = runTask(repository.defineWord(u"A1"_s, u"zzyzx"_s, u"en"_s, u"it"_s));
    // An unknown word still yields an entry, so the difference from "cappuccino" lies in the
    // missing pronunciation and examples, not in a missing result.
    ASSERT_TRUE(plain.ok() && *plain.value);
    EXPECT_FALSE((*plain.value)->ipa);
    EXPECT_TRUE((*plain.value)->examples.isEmpty());
}

TEST_F(VocabularyCloudTest, PagesCoverTheLanguageOnce) {
    const auto page = runTask(repository.getWords(5, u"en"_s, u"fr"_s));
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page.value->items.size(), 5);
    // The token after the first five items reads "5", the position at which the next page starts.
    EXPECT_EQ(page.value->nextToken, u"5"_s);
    // The built-in common words, then the words the French lessons highlight, page by page.
    qsizetype expected = 12;
    // Highlighted words that are also common words are skipped because the starting figure already
    // includes them; counting them again would make the expected total too high.
    for (const CorpusWord &word : CorpusWords::all())
        if (word.language == u"fr" && !CommonWords::find(word.language, word.lemma)) ++expected;
    // Makes sure that the lessons add words of their own; otherwise the paging below would not
    // show that both sources are listed.
    EXPECT_GT(expected, 12);
    // A hand-written query goes straight to the HTTP client, so the test controls the page size
    // and the token itself and fetches just the fields it needs.
    const QString document =
        u"query ListGlobalDictionaries($limit: Int, $nextToken: String, "
        u"$filter: ModelGlobalDictionaryFilterInput) { listGlobalDictionaries(limit: $limit, "
        u"nextToken: $nextToken, filter: $filter) { items { id lemma } nextToken } }"_s;
    QStringList lemmas;
    std::optional<QString> token;
    // The bound ends the test even if the server kept returning a token; 20 pages of 100 leave
    // room for 2000 entries.
    for (int page = 0; page < 20; ++page) {
        OrderedJson filter =
            OrderedJson::object({{u"targetLanguage"_s, OrderedJson::object({{u"eq"_s, u"fr"_s}})}});
        GraphQLRequest request(document, OrderedJson::object({{u"filter"_s, std::move(filter)},
                                                              {u"limit"_s, 100},
                                                              {u"nextToken"_s, token}}));
        const auto response = runTask(http->query(std::move(request)));
        ASSERT_TRUE(response.ok() && response.value->data);
        const QJsonObject list = response.value->rootField(u"listGlobalDictionaries").toObject();
        for (const QJsonValue &item : list.value(u"items").toArray())
            lemmas.append(item[u"lemma"].toString());
        // The last page carries no string token, and that ends the loop before the bound is
        // reached.
        if (!list.value(u"nextToken").isString()) break;
        token = list.value(u"nextToken").toString();
    }
    // The total is compared before and after duplicates are removed. One entry listed twice while
    // another is missing would pass the first comparison and fail the second.
    EXPECT_EQ(lemmas.size(), expected);
    lemmas.removeDuplicates();
    EXPECT_EQ(lemmas.size(), expected) << "no entry twice";
    EXPECT_TRUE(lemmas.contains(u"maison"_s));
}

// Looks up three lemmas at once. The unknown "nichtda" is left out without an error, and the two
// others keep the order of the request, which the access by position below relies on.
TEST_F(VocabularyCloudTest, TheWordsOfTheLessonsAreInTheDictionaryWithTheirPronunciation) {
    const auto found = runTask(repository.getWordsByLemmas(
        {u"Was darf es sein"_s, u"Brötchen"_s, u"nichtda"_s}, u"en"_s, u"de"_s));
    ASSERT_TRUE(found.ok());
    ASSERT_EQ(found.value->size(), 2);
    const VocabularyWord &phrase = found.value->front();
    EXPECT_EQ(phrase.word, u"was darf es sein"_s);
    EXPECT_EQ(phrase.translation, u"what can I get you"_s);
    EXPECT_EQ(phrase.definition,
              u"Literally 'what may it be?': the standard question in German shops."_s);
    EXPECT_EQ(phrase.partOfSpeech, u"phrase"_s);
    ASSERT_TRUE(phrase.ipa);
    EXPECT_TRUE(phrase.ipa->contains(u"zaɪn"_s)) << phrase.ipa->toStdString();
    EXPECT_FALSE(phrase.examples.isEmpty());
    EXPECT_EQ(found.value->at(1).translation, u"bread rolls"_s);
}

// Takes three enrolled words through a good answer, a lapse and two days of waiting. Each queue
// read depends on the reviews before it, so the steps can't be reordered.
TEST_F(VocabularyCloudTest, EnrolReviewAndQueue) {
    const QList<VocabularyWord> lesson = {lessonWord(u"w-haus"_s, u"Haus"_s, u"house"_s),
                                          lessonWord(u"w-hund"_s, u"Hund"_s, u"dog"_s),
                                          lessonWord(u"w-zug"_s, u"Zug"_s, u"train"_s)};
    ASSERT_TRUE(
        runTask(repository.enrollLessonVocabulary(u"sc-1"_s, u"en"_s, u"de"_s, lesson)).ok());

    // Words that were never reviewed are due at once, and with nothing else to rank them they come
    // in lesson order.
    const auto queue = runTask(repository.getReviewQueue(std::nullopt, 20, u"de"_s));
    EXPECT_EQ(wordsOf(*queue.value), (QStringList{u"Haus"_s, u"Hund"_s, u"Zug"_s}));
    EXPECT_EQ(queue.value->first().scenarioId, u"sc-1"_s);
    EXPECT_EQ(queue.value->first().examples, lesson.first().examples);

    const auto good =
        runTask(repository.recordVocabularyReview(u"flashcard"_s, 5, u"en"_s, u"de"_s, lesson[0]));
    ASSERT_TRUE(good.value->has_value());
    EXPECT_EQ((*good.value)->interval, 1);
    EXPECT_EQ((*good.value)->nextReview, clock.now().addDays(1));
    // Quality 1 is a lapse: "Zug" gets the hard mark and, like "Haus", a review date one day
    // ahead.
    const auto lapse =
        runTask(repository.recordVocabularyReview(u"flashcard"_s, 1, u"en"_s, u"de"_s, lesson[2]));
    EXPECT_TRUE((*lapse.value)->isHardWord);

    const auto due = runTask(repository.getReviewQueue(std::nullopt, 20, u"de"_s));
    EXPECT_EQ(wordsOf(*due.value), QStringList{u"Hund"_s}) << "reviewed words wait for their day";
    // Passing true asks for hard words whether they are due or not: "Zug" is listed here although
    // the queue above left it out until tomorrow.
    const auto hard = runTask(repository.getReviewQueue(true, 20, u"de"_s));
    EXPECT_EQ(wordsOf(*hard.value), QStringList{u"Zug"_s});

    // Two days take the clock past both review dates, which were set one day ahead.
    clock.advanceSeconds(2 * 24 * 60 * 60);
    // Passing false does not shut hard words out; it returns the due queue, in which "Zug" comes
    // first.
    const auto later = runTask(repository.getReviewQueue(false, 20, u"de"_s));
    EXPECT_EQ(wordsOf(*later.value), (QStringList{u"Zug"_s, u"Hund"_s, u"Haus"_s}))
        << "hard first, then by next review, never reviewed first";
}

TEST_F(VocabularyCloudTest, RecordsBelongToTheirOwner) {
    ASSERT_TRUE(runTask(repository.enrollLessonVocabulary(
                            u"sc"_s, u"en"_s, u"de"_s, {lessonWord(u"w"_s, u"Haus"_s, u"house"_s)}))
                    .ok());
    // Changes the learner on the running fixture, so the same repository object now reads as
    // someone else while the first learner's record remains stored.
    fixture.setSub(u"learner-b"_s);
    EXPECT_TRUE(runTask(repository.getReviewQueue(std::nullopt, 20, u"de"_s)).value->isEmpty());
    EXPECT_TRUE(runTask(repository.getUserWords(std::nullopt, 20, std::nullopt, std::nullopt,
                                                std::nullopt, u"de"_s))
                    .value->items.isEmpty());
}

// The arguments of getUserWords are page token, limit, part of speech, search text, source and
// target language. Enrolling five words gives pages of two that start at 0, 2 and 4.
TEST_F(VocabularyCloudTest, PagesSearchAndPartOfSpeech) {
    QList<VocabularyWord> lesson;
    for (const auto &[text, translation] : {std::pair{u"Haus"_s, u"house"_s},
                                            {u"Hund"_s, u"dog"_s},
                                            {u"essen"_s, u"to eat"_s},
                                            {u"Straße"_s, u"street"_s},
                                            {u"groß"_s, u"big"_s}})
        lesson.append(lessonWord(u"w-"_s + text, text, translation));
    ASSERT_TRUE(runTask(repository.enrollLessonVocabulary(u"sc"_s, u"en"_s, u"de"_s, lesson)).ok());

    const auto first = runTask(
        repository.getUserWords(std::nullopt, 2, std::nullopt, std::nullopt, u"en"_s, u"de"_s));
    EXPECT_EQ(wordsOf(first.value->items), (QStringList{u"Haus"_s, u"Hund"_s}));
    ASSERT_TRUE(first.value->nextToken);
    // Starting at 4 leaves one of the five words, so the page is shorter than the limit and has no
    // further token.
    const auto last =
        runTask(repository.getUserWords(u"4"_s, 2, std::nullopt, std::nullopt, u"en"_s, u"de"_s));
    EXPECT_EQ(wordsOf(last.value->items), QStringList{u"groß"_s});
    EXPECT_FALSE(last.value->nextToken);

    // Search ignores case but does not spell out letters: "STRASSE" does not find "Straße", while
    // the capital "ẞ" in the next search folds to "ß" and does.
    const auto search = runTask(
        repository.getUserWords(std::nullopt, 20, std::nullopt, u"STRASSE"_s, u"en"_s, u"de"_s));
    EXPECT_TRUE(search.value->items.isEmpty());
    const auto folded = runTask(
        repository.getUserWords(std::nullopt, 20, std::nullopt, u"STRAẞE"_s, u"en"_s, u"de"_s));
    EXPECT_EQ(wordsOf(folded.value->items), QStringList{u"Straße"_s});
    // The enrolled words were given no part of speech, so the "verb" matched here does not come
    // from the lesson input.
    const auto verbs = runTask(
        repository.getUserWords(std::nullopt, 20, u"verb"_s, std::nullopt, u"en"_s, u"de"_s));
    EXPECT_EQ(wordsOf(verbs.value->items), QStringList{u"essen"_s});
}

// With one enrolled word and a limit of 4, the pool puts "casa" first and adds three more Spanish
// words. The pronunciation checked on "casa" was not enrolled with it, and the added words bring
// examples and grammar.
TEST_F(VocabularyCloudTest, TrainingPoolStartsWithOwnWordsAndFillsUp) {
    ASSERT_TRUE(
        runTask(repository.enrollLessonVocabulary(u"sc"_s, u"en"_s, u"es"_s,
                                                  {lessonWord(u"w-casa"_s, u"casa"_s, u"house"_s)}))
            .ok());
    const auto pool = runTask(repository.getForTraining(u"es"_s, 4, u"en"_s));
    ASSERT_TRUE(pool.ok());
    EXPECT_EQ(wordsOf(*pool.value), (QStringList{u"casa"_s, u"perro"_s, u"agua"_s, u"comer"_s}));
    EXPECT_EQ(pool.value->first().ipa, u"ˈka.sa"_s);
    EXPECT_EQ(pool.value->at(1).examples,
              QStringList{u"El perro duerme en el sofá. | The dog sleeps on the sofa."_s});
    EXPECT_EQ(pool.value->at(1).grammar->value(u"gender").toString(), u"masculine");
}

// A refused quality is not a failed call: the outcome is ok and its inner value is empty, so a
// caller that checks ok() alone would miss the refusal.
TEST_F(VocabularyCloudTest, AReviewWithAQualityOutOfRangeIsRefused) {
    const auto outcome = runTask(repository.recordVocabularyReview(
        u"flashcard"_s, 9, u"en"_s, u"de"_s, lessonWord(u"w"_s, u"Haus"_s, u"house"_s)));
    ASSERT_TRUE(outcome.ok());
    EXPECT_FALSE(outcome.value->has_value());
}
