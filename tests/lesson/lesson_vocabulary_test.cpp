/*
 * Follows the words of a lesson from extraction through their merge with stored words and
 * dictionary facts to the learner's reviews. Loading builds the list from the highlighted words
 * and lets stored words add to it; enrichment then fills gaps in the background. A review updates
 * the schedule locally, reaches the cloud, and counts towards the flashcards step. Most tests
 * compare the holder's current state with the local store, so both must agree.
 */
#include "lesson/lesson_vocabulary.h"

#include <gtest/gtest.h>

#include "lesson/lesson_flow_fixture.h"

using namespace Qt::StringLiterals;

namespace {

class LessonVocabularyTest : public LessonFlowFixture {
protected:
    // The match is exact, including case, and gives null when nothing fits. The pointer leads into
    // the holder's current state, so copy the word before doing anything that changes the lesson.
    const VocabularyWord *wordNamed(const QString &text) const {
        for (const VocabularyWord &word : active().vocabulary)
            if (word.word == text) return &word;
        return nullptr;
    }
    // Reads the German-English words from the real local store, which shows what was saved rather
    // than what the holder displays.
    std::optional<VocabularyWord> storedWord(const QString &id) {
        for (const VocabularyWord &word : run(localVocabulary.getAllWords(u"de"_s, u"en"_s)))
            if (word.id == id) return word;
        return std::nullopt;
    }
};

TEST(LessonVocabularyRules, OneWordPerIdInFirstSeenOrder) {
    Scenario scenario = germanLesson(3, 0);
    // Haus and haus both become the id word_haus_de. The first one seen supplies the spelling,
    // translation and examples; the later "home" and "Zu Haus" are dropped, not merged, which
    // leaves two words out of three.
    scenario.sentences[0].target.highlightedWords = {{u"Haus"_s, u"house"_s, {u"Das Haus"_s}},
                                                     {u"alt"_s, u"old"_s, {}}};
    scenario.sentences[2].target.highlightedWords = {{u"haus"_s, u"home"_s, {u"Zu Haus"_s}}};
    const QList<VocabularyWord> words = LessonVocabulary::extract(scenario);
    ASSERT_EQ(words.size(), 2);
    const VocabularyWord &haus = words.front();
    EXPECT_EQ(haus.id, u"word_haus_de"_s);
    EXPECT_EQ(haus.word, u"Haus"_s);
    EXPECT_EQ(haus.translation, u"house"_s);
    EXPECT_EQ(haus.examples, QStringList{u"Das Haus"_s});
    EXPECT_EQ(haus.cefrLevel, u"A1"_s);
    EXPECT_EQ(haus.scenarioId, u"scenario-1"_s);
    EXPECT_EQ(haus.easeFactor, 2.5);
    // A newly extracted word has no review date and no dictionary facts yet, and starts at an ease
    // of 2.5.
    EXPECT_FALSE(haus.nextReview || haus.definition || haus.ipa);
    EXPECT_EQ(words[1].id, u"word_alt_de"_s);
}

TEST_F(LessonVocabularyTest, AStoredWordLendsTheLessonWordItsIdScheduleAndFacts) {
    VocabularyWord stored;
    stored.id = u"dict-de-en-wort0"_s;
    stored.word = u"wort0"_s;
    stored.definition = u"a word"_s;
    stored.ipa = u"vɔʁt"_s;
    stored.examples = {u"Ein Wort"_s, u"Satz 0"_s};
    stored.interval = 6;
    stored.easeFactor = 2.6;
    stored.repetitions = 2;
    stored.nextReview = DateTime::utc(2026, 3, 10);
    stored.isHardWord = true;
    // Saved before the load, because that is when stored words are merged. It is found by its text
    // regardless of case, as its id differs from the lesson's word_wort0_de.
    run(localVocabulary.saveWord(stored, u"de"_s, u"en"_s));

    load();
    const VocabularyWord *merged = wordNamed(u"Wort0"_s);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->id, u"dict-de-en-wort0"_s);
    EXPECT_EQ(merged->translation, u"word 0"_s) << "an empty stored translation keeps the lesson's";
    EXPECT_EQ(merged->definition, u"a word"_s);
    // The lesson's example comes first and the stored ones follow without repeats: Satz 0 plus Ein
    // Wort and Satz 0 gives two entries.
    EXPECT_EQ(merged->examples, (QStringList{u"Satz 0"_s, u"Ein Wort"_s}));
    EXPECT_EQ(merged->interval, 6);
    EXPECT_EQ(merged->repetitions, 2);
    EXPECT_TRUE(merged->isHardWord);
    EXPECT_EQ(merged->scenarioId, u"scenario-1"_s);
    // Wort0 already took its pronunciation from the store, so a single lookup asks for the other
    // two words together.
    EXPECT_EQ(vocabulary.lookups, (QStringList{u"de/en:Wort1,Wort2"_s}))
        << "only words without a pronunciation are enriched";
}

TEST_F(LessonVocabularyTest, EnrichmentAddsTheDictionaryFactsAndKeepsTheLearnersSchedule) {
    VocabularyWord entry;
    entry.id = u"dict-de-en-wort1"_s;
    entry.word = u"wort1"_s;
    entry.translation = u"word"_s;
    entry.definition = u"the first word"_s;
    entry.ipa = u"vɔʁt aɪ̯ns"_s;
    entry.partOfSpeech = u"noun"_s;
    entry.examples = {u"Das erste Wort."_s};
    vocabulary.dictionary = {entry};
    load();
    // Enrichment goes on after the load has returned, so the test waits for the pronunciation to
    // appear. The null check comes first because the word is looked up anew at each poll.
    ASSERT_TRUE(waitUntil([&] { return wordNamed(u"Wort1"_s) && wordNamed(u"Wort1"_s)->ipa; }));
    const VocabularyWord enriched = *wordNamed(u"Wort1"_s);
    // Unlike a stored word, a dictionary entry does not lend its id: the lesson's id and
    // translation stay, and only missing facts and further examples are added.
    EXPECT_EQ(enriched.id, u"word_wort1_de"_s);
    EXPECT_EQ(enriched.translation, u"word 1"_s);
    EXPECT_EQ(enriched.definition, u"the first word"_s);
    EXPECT_EQ(enriched.partOfSpeech, u"noun"_s);
    EXPECT_EQ(enriched.examples, (QStringList{u"Satz 1"_s, u"Das erste Wort."_s}));
    // The enriched word is saved under the lesson's id, so the learner's schedule stays attached
    // to one row.
    EXPECT_EQ(storedWord(u"word_wort1_de"_s), enriched);
    EXPECT_FALSE(storedWord(u"dict-de-en-wort1"_s)) << "no second row for the same word";
}

TEST_F(LessonVocabularyTest, ALookedUpWordJoinsFirstUnlessTheLessonHasIt) {
    LessonFlowCubit &lesson = load();
    VocabularyWord again;
    again.id = u"dict-wort2"_s;
    again.word = u"WORT2"_s;
    const QList<VocabularyWord> before = active().vocabulary;
    lesson.addDefinedWord(again);
    // WORT2 equals the lesson's Wort2 apart from case, so nothing is added even though the ids
    // differ.
    EXPECT_EQ(active().vocabulary, before);

    VocabularyWord fresh;
    fresh.id = u"dict-brot"_s;
    fresh.word = u"Brot"_s;
    lesson.addDefinedWord(fresh);
    ASSERT_EQ(active().vocabulary.size(), 4);
    EXPECT_EQ(active().vocabulary.front(), fresh);
    // Adding a word lengthens the list from 3 to 4 but writes no flashcard progress; totalCards
    // appears with the reviews.
    EXPECT_FALSE(active().progressOf(LessonStep::Flashcards).contains(u"totalCards"_s));
}

// The ratings are given one after another, starting at the first word; the last two fields are
// what the flashcards step must show afterwards.
struct ReviewCase {
    const char *name;
    int words;
    QList<int> ratings;
    qint64 hardCount;
    bool completesFlashcards;
};

TEST_F(LessonVocabularyTest, ReviewsCountTowardsTheFlashcardsGate) {
    // Ratings of 3 or lower count as hard here, 4 and 5 do not: 4, 5, 3 gives one hard card, and
    // 5, 5, 5, 2, 0 gives two. The rows come in pairs, one review short of the gate and exactly on
    // it.
    const QList<ReviewCase> cases{
        {"three_words_need_three", 3, {4, 5}, 0, false},
        {"three_words_third_review", 3, {4, 5, 3}, 1, true},
        {"eight_words_need_five", 8, {5, 5, 5, 2}, 1, false},
        {"eight_words_fifth_review", 8, {5, 5, 5, 2, 0}, 2, true},
    };
    for (const ReviewCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share the lesson id cards, so progress saved by the previous row has to go or
        // it could be restored into this one.
        lessonProgress.rows.clear();
        scenarios.scenarios.insert(u"cards"_s, germanLesson(10, c.words, u"cards"_s));
        LessonFlowCubit &lesson = load(u"cards"_s);
        for (int i = 0; i < c.ratings.size(); ++i)
            run(lesson.recordFlashcardReview(active().vocabulary[i % c.words].id, c.ratings[i]));
        const QVariantMap cards = active().progressOf(LessonStep::Flashcards);
        EXPECT_EQ(cards.value(u"reviewedCount"_s), c.ratings.size());
        EXPECT_EQ(cards.value(u"hardCount"_s), c.hardCount);
        EXPECT_EQ(cards.value(u"totalCards"_s), c.words);
        EXPECT_EQ(active().isCompleted(LessonStep::Flashcards), c.completesFlashcards);
    }
}

TEST_F(LessonVocabularyTest, AReviewOfAWordOutsideTheLessonCountsOnlyForPlacement) {
    LessonFlowCubit &lesson = load(u"scenario-1"_s, true);
    const LessonFlowState before = lesson.state();
    // The rating of 2 for the foreign word raises both placement counts, but leaves the card count
    // at 1 and sends nothing to the cloud; the single review there belongs to Wort0.
    run(lesson.recordFlashcardReview(u"word_elsewhere_de"_s, 2));
    run(lesson.recordFlashcardReview(u"word_wort0_de"_s, 5));
    EXPECT_EQ(lesson.placementCounters().totalRatings, 2);
    EXPECT_EQ(lesson.placementCounters().hardRatings, 1);
    EXPECT_EQ(active().progressOf(LessonStep::Flashcards).value(u"reviewedCount"_s), 1);
    EXPECT_EQ(vocabulary.reviews.size(), 1);
    EXPECT_NE(lesson.state(), before);
}

TEST_F(LessonVocabularyTest, TheCloudsScheduleWinsOverTheOneComputedHere) {
    LessonFlowCubit &lesson = load();
    run(lesson.recordFlashcardReview(u"word_wort0_de"_s, 4));
    // No cloud answer has been set yet, so this is the schedule computed locally: one repetition
    // and an interval of one day. The clock stands still, which makes the next review exactly one
    // day from now.
    const VocabularyWord local = *wordNamed(u"Wort0"_s);
    EXPECT_EQ(local.repetitions, 1);
    EXPECT_EQ(local.interval, 1);
    ASSERT_TRUE(local.nextReview);
    EXPECT_EQ(local.nextReview->microsecondsSinceEpoch(),
              time.now().addDays(1).microsecondsSinceEpoch());
    EXPECT_EQ(storedWord(u"word_wort0_de"_s), local);
    ASSERT_EQ(vocabulary.reviews.size(), 1);
    EXPECT_EQ(vocabulary.reviews[0].learnedFrom, u"scenario"_s);
    EXPECT_EQ(vocabulary.reviews[0].quality, 4);
    EXPECT_EQ(vocabulary.reviews[0].word.repetitions, 0) << "the word as it was before";

    // The answer is a copy of Wort0 but is given for the review of Wort1. Only its schedule and
    // hard mark may be taken over; the id check below would fail if the whole word were replaced.
    VocabularyWord answer = local;
    answer.interval = 9;
    answer.easeFactor = 2.9;
    answer.repetitions = 4;
    answer.nextReview = DateTime::utc(2026, 4, 1);
    answer.isHardWord = true;
    vocabulary.reviewAnswer = answer;
    run(lesson.recordFlashcardReview(u"word_wort1_de"_s, 5));
    const VocabularyWord reviewed = *wordNamed(u"Wort1"_s);
    EXPECT_EQ(reviewed.interval, 9);
    EXPECT_EQ(reviewed.easeFactor, 2.9);
    EXPECT_EQ(reviewed.repetitions, 4);
    EXPECT_EQ(reviewed.nextReview, DateTime::utc(2026, 4, 1));
    EXPECT_TRUE(reviewed.isHardWord);
    EXPECT_EQ(reviewed.id, u"word_wort1_de"_s);
    EXPECT_EQ(storedWord(u"word_wort1_de"_s), reviewed);
}

TEST_F(LessonVocabularyTest, AReviewWhoseLocalSaveFailsCountsNothing) {
    LessonFlowCubit &lesson = load();
    // Lets the work started by the load finish first. A late save would otherwise run into the
    // trigger below, and a late state change would spoil the comparison with before.
    settle();
    // The trigger rejects updates but not inserts, so it works because the lesson's words already
    // have rows and saving a review changes one.
    const auto refuse = [](SqliteDatabase &db) {
        db.execute(
            "CREATE TRIGGER refuse BEFORE UPDATE ON local_vocabulary_word_table "
            "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    };
    ASSERT_TRUE(runTask(database.run(refuse)).ok());
    const LessonFlowState before = lesson.state();
    // The failed save must not escape as an error: run expects the task to succeed, and the
    // unchanged state is the only sign that the review was not counted.
    run(lesson.recordFlashcardReview(u"word_wort0_de"_s, 5));
    settle();
    EXPECT_EQ(lesson.state(), before);
    EXPECT_TRUE(vocabulary.reviews.isEmpty()) << "the cloud hears nothing of a review not kept";
    const std::optional<VocabularyWord> stored = storedWord(u"word_wort0_de"_s);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->repetitions, 0);
}

TEST_F(LessonVocabularyTest, CardFlipsAreCounted) {
    LessonFlowCubit &lesson = load();
    lesson.recordFlashcardInteraction();
    // A flip is recorded without being waited for, so each one is given time to finish before the
    // next and before the count is read.
    settle();
    lesson.recordFlashcardInteraction();
    settle();
    EXPECT_EQ(active().progressOf(LessonStep::Flashcards).value(u"flippedCount"_s), 2);
}

}  // namespace
