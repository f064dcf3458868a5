/*
 * Fixes the stored and compared forms of vocabulary words and flashcards, the normal form of a
 * lemma, and the counting behind the vocabulary statistics. The word tests take their sample from
 * fullWord(), which builds a new value on each call, so one test's changes never reach another.
 * The statistics tests feed words one by one into a tally created for a given moment and read the
 * totals from result(). Expected days are local ones, so the tests do not depend on the machine's
 * time zone.
 */
#include <gtest/gtest.h>

#include "core/json_read.h"
#include "domain/canonical_word_id.h"
#include "domain/flashcard_item.h"
#include "domain/vocabulary_stats.h"
#include "domain/vocabulary_word.h"

using namespace Qt::StringLiterals;

// GoogleTest finds these overloads through the argument's namespace, so they stand outside the
// unnamed one; a failed comparison then prints the readable text form instead of raw bytes.
void PrintTo(const VocabularyWord &value, std::ostream *os) {
    *os << value.toString().toStdString();
}
void PrintTo(const VocabularyStats &value, std::ostream *os) {
    *os << value.toString().toStdString();
}

namespace {

// Gives every field a value other than its default, so a field that is dropped from the JSON, the
// copy or the comparison makes a test fail.
VocabularyWord fullWord() {
    VocabularyWord word;
    word.id = u"w-1"_s;
    word.word = u"Haus"_s;
    word.translation = u"house"_s;
    word.definition = u"a building"_s;
    word.ipa = u"haʊs"_s;
    word.audioHint = u"hows"_s;
    word.partOfSpeech = u"noun"_s;
    word.grammar = JsonRead::parseObject(R"({"gender":"n","plural":"Häuser"})");
    word.cefrLevel = u"A1"_s;
    word.scenarioId = u"sc-1"_s;
    word.examples = {u"Das Haus | The house"_s, u"Ein Haus"_s};
    word.interval = 6;
    word.easeFactor = 2.6;
    word.repetitions = 2;
    // The 250 milliseconds make sure the fraction of a second survives into the JSON as ".250Z".
    word.nextReview = DateTime::utc(2024, 5, 1, 8, 0, 0, 250);
    word.isHardWord = true;
    return word;
}

}  // namespace

TEST(VocabularyWord, NewWordHasTheDefaultReviewState) {
    const VocabularyWord word{.id = u"w"_s, .word = u"x"_s, .translation = {}};
    EXPECT_EQ(word.interval, 0);
    EXPECT_EQ(word.easeFactor, 2.5);
    EXPECT_EQ(word.repetitions, 0);
    EXPECT_FALSE(word.nextReview || word.isHardWord || word.grammar);
    // Unset fields are written as null and not left out, while an empty translation stays "" and
    // empty examples stay [].
    EXPECT_EQ(word.toJson().toJsonString(),
              uR"({"id":"w","word":"x","translation":"","definition":null,"ipa":null,)"
              uR"("audioHint":null,"partOfSpeech":null,"grammar":null,"cefrLevel":null,)"
              uR"("scenarioId":null,"examples":[],"interval":0,"easeFactor":2.5,)"
              uR"("repetitions":0,"nextReview":null,"isHardWord":false})"_s);
}

TEST(VocabularyWord, JsonWritesEveryFieldInOrder) {
    EXPECT_EQ(fullWord().toJson().toJsonString(),
              uR"({"id":"w-1","word":"Haus","translation":"house","definition":"a building",)"
              uR"("ipa":"haʊs","audioHint":"hows","partOfSpeech":"noun",)"
              uR"("grammar":{"gender":"n","plural":"Häuser"},"cefrLevel":"A1",)"
              uR"("scenarioId":"sc-1","examples":["Das Haus | The house","Ein Haus"],)"
              uR"("interval":6,"easeFactor":2.6,"repetitions":2,)"
              uR"("nextReview":"2024-05-01T08:00:00.250Z","isHardWord":true})"_s);
}

TEST(VocabularyWord, TextFormNamesEveryField) {
    const VocabularyWord word{.id = u"a"_s, .word = u"b"_s, .translation = u"c"_s};
    EXPECT_EQ(word.toString(),
              u"VocabularyWord(id: a, word: b, translation: c, definition: null, ipa: null, "
              u"audioHint: null, partOfSpeech: null, grammar: null, cefrLevel: null, "
              u"scenarioId: null, examples: [], interval: 0, easeFactor: 2.5, repetitions: 0, "
              u"nextReview: null, isHardWord: false)"_s);
}

TEST(VocabularyWord, EqualityIsByValue) {
    EXPECT_EQ(fullWord(), fullWord());
    EXPECT_EQ(qHash(fullWord()), qHash(fullWord()));

    VocabularyWord reordered = fullWord();
    // The order of the examples is part of the value: the same two texts swapped make a different
    // word.
    std::swap(reordered.examples[0], reordered.examples[1]);
    EXPECT_NE(reordered, fullWord());

    VocabularyWord local = fullWord();
    // Only the time's representation changes here, not the instant, and equality looks at the
    // instant.
    local.nextReview = local.nextReview->toLocal();
    EXPECT_EQ(local, fullWord()) << "the same instant in local time";
}

TEST(VocabularyWord, CopyClearsOnlyWhatIsAskedFor) {
    const VocabularyWord word = fullWord();
    // copyWith tells three cases apart: a field not named is kept, clear empties it, and set
    // replaces it. A plain optional could not separate "keep" from "empty".
    const VocabularyWord cleared = word.copyWith({.definition = clear, .nextReview = clear});
    EXPECT_FALSE(cleared.definition);
    EXPECT_FALSE(cleared.nextReview);
    EXPECT_EQ(cleared.ipa, word.ipa);

    const VocabularyWord kept = word.copyWith({.interval = set(qint64{9})});
    EXPECT_EQ(kept.definition, word.definition);
    // Setting the interval to 9 and back to 6 must give the original word again, which shows that
    // no other field moved.
    EXPECT_EQ(kept.copyWith({.interval = set(qint64{6})}), word);
}

TEST(FlashcardItem, JsonAndTextForm) {
    const FlashcardItem card{.id = u"w"_s,
                             .front = u"Haus"_s,
                             .back = u"house"_s,
                             .details = {u"/haʊs/"_s, u"noun"_s},
                             .nextReview = DateTime::utc(2024, 1, 2)};
    EXPECT_EQ(card.toJson().toJsonString(),
              uR"({"id":"w","front":"Haus","back":"house","details":["/haʊs/","noun"],)"
              uR"("interval":0,"easeFactor":2.5,"repetitions":0,)"
              uR"("nextReview":"2024-01-02T00:00:00.000Z","isHardWord":false})"_s);
    EXPECT_TRUE(card.toString().startsWith(u"FlashcardItem(id: w, front: Haus"));
    FlashcardItem swapped = card;
    // As with a word's examples, the order of a card's details counts in equality.
    swapped.details = {u"noun"_s, u"/haʊs/"_s};
    EXPECT_NE(swapped, card);
}

TEST(CanonicalWordId, NormalizeLemma) {
    const struct {
        QString input;
        QString expected;
    } cases[] = {
        {u"  Guten   Tag  "_s, u"guten tag"_s},
        {u"guten\tTAG"_s, u"guten tag"_s},
        {u"guten\nTag"_s, u"guten tag"_s},
        {u""_s, u""_s},
        {u"   "_s, u""_s},
        {u"ÄPFEL"_s, u"äpfel"_s},
    };
    // Outer whitespace goes, each inner run of spaces, tabs or line breaks becomes one space, and
    // lowercasing reaches beyond ASCII, as "ÄPFEL" shows.
    for (const auto &row : cases) {
        SCOPED_TRACE(row.input.toStdString());
        EXPECT_EQ(CanonicalWordId::normalizeLemma(row.input), row.expected);
    }
}

TEST(VocabularyStats, EqualityCoversTheForecast) {
    const VocabularyStats a{1, 2, 50, {1, 0, 0, 0, 0, 0, 3}};
    const VocabularyStats b{1, 2, 50, {1, 0, 0, 0, 0, 0, 3}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    VocabularyStats c = b;
    // Changes only the last of the seven forecast days, from 3 to 2, so a comparison that skipped
    // the array or its end would be caught.
    c.dueForecast[6] = 2;
    EXPECT_NE(a, c);
}

TEST(VocabularyStatsTally, CountsIntervalsRetentionAndForecast) {
    // The clock stands in mid-afternoon so that "later today" and "tomorrow" differ by calendar
    // day and not by 24 hours.
    const DateTime now = DateTime::local(2024, 6, 10, 15, 30);
    const auto at = [](int day, int hour) {
        // The tally takes due times in whole seconds since the epoch, while DateTime counts
        // milliseconds.
        return DateTime::local(2024, 6, day, hour).millisecondsSinceEpoch() / 1000;
    };
    VocabularyStatsTally tally(now);
    tally.add(0, 3.0, std::nullopt);  // never reviewed: counts nowhere
    tally.add(21, 2.5, at(11, 0));    // learning; 2.5 is not retained; due tomorrow
    tally.add(22, 2.6, at(17, 23));   // mastered and retained; seventh day
    tally.add(1, 2.7, at(18, 0));     // learning and retained; eighth day: no slot
    tally.add(5, 1.3, at(10, 23));    // due later today: no slot
    tally.add(5, 1.3, at(9, 12));     // overdue: no slot
    tally.add(3, 2.4, at(12, 9));     // second day
    const VocabularyStats stats = tally.result();
    // Six words were reviewed: intervals 21, 1, 5, 5 and 3 give five learning, and 22 gives one
    // mastered. Ease 2.6 and 2.7 are retained, 2 of 6, which is 33.3 and rounds to 33. The
    // forecast starts tomorrow, so the 11th fills slot 0, the 12th slot 1 and the 17th slot 6.
    EXPECT_EQ(stats, (VocabularyStats{5, 1, 33, {1, 1, 0, 0, 0, 0, 1}}));
}

TEST(VocabularyStatsTally, RetentionRoundsHalvesUpAndIsZeroWithoutReviews) {
    VocabularyStatsTally none(DateTime::local(2024, 6, 10));
    // Interval 0 keeps this word out of the reviewed count, so the percentage has nothing to
    // divide by and must come out as 0.
    none.add(0, 2.6, std::nullopt);
    EXPECT_EQ(none.result().retentionPercent, 0);

    VocabularyStatsTally eighth(DateTime::local(2024, 6, 10));
    eighth.add(1, 2.6, std::nullopt);
    // With the one retained word above this makes 1 of 8, exactly 12.5 percent; cutting off the
    // fraction would give 12.
    for (int i = 0; i < 7; ++i) eighth.add(1, 2.5, std::nullopt);
    EXPECT_EQ(eighth.result().retentionPercent, 13) << "12.5 rounds away from zero";
}
