/*
 * Checks the on-device vocabulary repository against a real SQLite test database and a clock that
 * the tests set. Words are written through the repository, or by raw SQL where a row or trigger is
 * needed that its methods don't offer, and read back through its queries. The tests cover saving
 * and joining, language filters, the review queues, lemma look-up, and a statistics stream that
 * must agree with a full count after each kind of change. Writes and reads run as tasks on one
 * database object, and several tests rely on that shared connection.
 */
#include "data/vocabulary/local_vocabulary_repository.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>

#include "core/documents_directory.h"
#include "data/database/app_database.h"
#include "support/fixed_time.h"
#include "support/run_task.h"
#include "support/test_database.h"
#include "support/vocabulary_printers.h"
#include "support/wait_until.h"

using namespace Qt::StringLiterals;

namespace {

// The reference time is local noon, and test dates are whole days away from it, so they stay clear
// of midnight, where a small shift would change the day.
const DateTime kLocalVocabularyRepositoryNow = DateTime::local(2024, 6, 10, 12, 0, 0);

// Without a text the id doubles as the word, so tests can compare ids alone. The translation is
// derived from the id and differs from word to word.
VocabularyWord word(const QString &id, const QString &text = {}) {
    return {.id = id, .word = text.isEmpty() ? id : text, .translation = u"t-"_s + id};
}

// An empty date stands for a word that was never scheduled, which the queues treat as due.
VocabularyWord scheduled(const QString &id, std::optional<DateTime> next, double ease = 2.5,
                         bool hard = false) {
    VocabularyWord w = word(id);
    w.nextReview = next;
    w.easeFactor = ease;
    w.isHardWord = hard;
    return w;
}

QStringList idsOf(const QList<VocabularyWord> &words) {
    QStringList ids;
    for (const VocabularyWord &w : words) ids.append(w.id);
    return ids;
}

class LocalVocabularyRepositoryTest : public ::testing::Test {
protected:
    // The target language comes before the source. A failed ASSERT in a helper like this marks the
    // test as failed but leaves just the helper, so the test body goes on.
    void save(const VocabularyWord &w, const QString &target = u"de"_s,
              const QString &source = u"en"_s) {
        ASSERT_TRUE(runTask(repository.saveWord(w, target, source)).ok());
    }
    void saveAll(const QList<VocabularyWord> &words, const QString &target = u"de"_s) {
        const auto outcome = runTask(repository.saveWordsBatch(words, target, u"en"_s));
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    }
    // With no source given, words of any source language are returned. Tests that care about order
    // sort the result themselves.
    QList<VocabularyWord> all(const QString &target = u"de"_s,
                              std::optional<QString> source = std::nullopt) {
        return *runTask(repository.getAllWords(target, source)).value;
    }
    // Runs raw SQL on the repository's own database object. The task captures the pointer and not
    // the text, which is enough for string literals because they live as long as the program.
    void execute(const char *sql) {
        ASSERT_TRUE(
            runTask(device.database.run([sql](SqliteDatabase &db) { db.execute(sql); })).ok());
    }

    // The repository is built from the database and the clock, so both are declared before it and
    // outlive it. Setting the clock later moves "now" for the repository too.
    TestDatabase device{u"learner"_s};
    FixedClock clock{kLocalVocabularyRepositoryNow};
    LocalVocabularyRepository repository{device.database, clock};
};

}  // namespace

TEST_F(LocalVocabularyRepositoryTest, SavingAnIdAgainUpdatesTheOneRow) {
    save(word(u"w1"_s), u"de"_s);
    VocabularyWord changed = word(u"w1"_s);
    changed.translation = u"second"_s;
    // The language is given by name here and found below under "fr", so names are reduced to codes
    // when saving. The id alone identifies the row, so this save moves the word out of German
    // instead of adding a second copy.
    save(changed, u"French"_s);
    EXPECT_TRUE(all(u"de"_s).isEmpty());
    const QList<VocabularyWord> french = all(u"fr"_s);
    ASSERT_EQ(french.size(), 1);
    EXPECT_EQ(french.first().translation, u"second");
}

// Both tasks are created before either is waited for. A save that looked for the row in one step
// and inserted it in a later one could find nothing twice, and the second insert would then clash
// with the first.
TEST_F(LocalVocabularyRepositoryTest, OverlappingSavesOfANewWordBothSucceed) {
    auto first = repository.saveWord(word(u"new"_s), u"de"_s, u"en"_s);
    VocabularyWord later = word(u"new"_s);
    later.translation = u"later"_s;
    auto second = repository.saveWord(later, u"de"_s, u"en"_s);
    const auto firstOutcome = runTask(std::move(first));
    const auto secondOutcome = runTask(std::move(second));
    EXPECT_TRUE(firstOutcome.ok()) << firstOutcome.errorText().toStdString();
    EXPECT_TRUE(secondOutcome.ok()) << secondOutcome.errorText().toStdString();
    const QList<VocabularyWord> words = all();
    ASSERT_EQ(words.size(), 1);
    // The save created second decides the content, so overlapping saves keep their order.
    EXPECT_EQ(words.first().translation, u"later");
}

// Sets the optional fields so that one comparison covers them together. Two differences are
// expected: grammar is not kept, and the review time loses its fraction of a second.
TEST_F(LocalVocabularyRepositoryTest, WordsReadBackAsSavedExceptGrammar) {
    VocabularyWord full = scheduled(u"w"_s, DateTime::utc(2024, 6, 1, 8, 30, 15, 900), 2.7, true);
    full.definition = u"d"_s;
    full.ipa = u"i"_s;
    full.audioHint = u"a"_s;
    full.partOfSpeech = u"noun"_s;
    full.grammar = QJsonObject{{u"gender"_s, u"n"_s}};
    full.cefrLevel = u"A2"_s;
    full.scenarioId = u"sc"_s;
    full.examples = {u"Ein Haus | A house"_s, u"Das Haus"_s};
    full.interval = 4;
    full.repetitions = 3;
    save(full);

    VocabularyWord expected = full.copyWith({.grammar = clear});
    // The trailing 900 of the saved time is gone, and the same instant comes back in local time.
    expected.nextReview = DateTime::utc(2024, 6, 1, 8, 30, 15).toLocal();
    const QList<VocabularyWord> words = all();
    ASSERT_EQ(words.size(), 1);
    EXPECT_EQ(words.first(), expected);
    // Asks for the local form directly, so the check does not depend on whether comparing two
    // times takes their zone into account.
    EXPECT_FALSE(words.first().nextReview->isUtc());
}

// Examples share one column, joined with "|||". A single example that contains the separator
// therefore comes back as two, while the " | " between a sentence and its translation is left
// alone.
TEST_F(LocalVocabularyRepositoryTest, ExamplesAreJoinedAndSplitAtTheSeparator) {
    VocabularyWord none = word(u"none"_s);
    VocabularyWord joined = word(u"joined"_s);
    joined.examples = {u"a|||b"_s};
    VocabularyWord blank = word(u"blank"_s);
    blank.translation = QString();
    saveAll({none, joined, blank});
    // Reads the table directly because the repository returns an empty list either way; the query
    // shows that no examples are stored as NULL and not as empty text.
    const auto stored = runTask(device.database.run([](SqliteDatabase &db) {
        SqliteStatement s = db.prepare(
            "SELECT examples_json IS NULL, translation FROM local_vocabulary_word_table "
            "WHERE word_id IN ('none', 'blank') ORDER BY word_id");
        QStringList rows;
        while (s.step()) rows.append(QString::number(s.integer(0)) + u':' + s.text(1));
        return rows;
    }));
    // Rows are sorted by id, so "blank" comes before "none". Each string is the NULL flag, a colon
    // and the translation, which is empty for "blank".
    EXPECT_EQ(*stored.value, (QStringList{u"1:"_s, u"1:t-none"_s}));
    for (const VocabularyWord &w : all()) {
        SCOPED_TRACE(w.id.toStdString());
        const QStringList expected =
            w.id == u"joined" ? QStringList{u"a"_s, u"b"_s} : QStringList{};
        EXPECT_EQ(w.examples, expected);
    }
}

// One word from English, one from French and one row without languages are read through different
// filters.
TEST_F(LocalVocabularyRepositoryTest, LanguageFiltersAndTheDefaultSource) {
    ASSERT_TRUE(runTask(repository.saveWord(word(u"plain"_s), u"de"_s, u""_s)).ok());
    save(word(u"from-fr"_s), u"de"_s, u"fr"_s);
    // Leaves out the language columns, which the repository always fills in these tests, to get a
    // row that belongs to no language.
    execute(
        "INSERT INTO local_vocabulary_word_table (word_id, word, translation) "
        "VALUES ('legacy', 'alt', 'old')");
    const struct {
        const char *why;
        QString target;
        std::optional<QString> source;
        // Listed alphabetically because the loop sorts what it reads. With source "de" neither
        // "plain" (en) nor "from-fr" (fr) matches, so the row without languages is left alone.
        QStringList ids;
    } cases[] = {
        {"an empty source is stored as en", u"de"_s, u"en"_s, {u"legacy"_s, u"plain"_s}},
        {"no source code filters nothing",
         u"de"_s,
         std::nullopt,
         {u"from-fr"_s, u"legacy"_s, u"plain"_s}},
        {"an empty source code filters nothing",
         u"de"_s,
         u""_s,
         {u"from-fr"_s, u"legacy"_s, u"plain"_s}},
        {"another source", u"de"_s, u"de"_s, {u"legacy"_s}},
        {"rows without a language belong to every language", u"es"_s, std::nullopt, {u"legacy"_s}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        QStringList ids = idsOf(all(row.target, row.source));
        ids.sort();
        EXPECT_EQ(ids, row.ids);
    }
}

// Of the 25 German words 24 are due, four more than the queue returns, so the test shows both the
// ranking and which words are cut off.
TEST_F(LocalVocabularyRepositoryTest, DueQueueOrderAndLimit) {
    QList<VocabularyWord> words;
    // Builds past-00, due 20 days ago, up to past-19, due yesterday. The two-digit numbers make
    // the order of names the same as the order of dates.
    for (int i = 0; i < 20; ++i)
        words.append(scheduled(u"past-%1"_s.arg(i, 2, 10, QChar(u'0')),
                               kLocalVocabularyRepositoryNow.addDays(-20 + i), 2.5));
    words.append(scheduled(u"hard-late"_s, kLocalVocabularyRepositoryNow.addDays(-1), 2.5, true));
    words.append(scheduled(u"hard-early"_s, kLocalVocabularyRepositoryNow.addDays(-3), 2.5, true));
    // Saved with the higher ease first, so that never-a (1.9) coming before never-b (2.2) can't be
    // the result of insertion order.
    words.append(scheduled(u"never-b"_s, std::nullopt, 2.2));
    words.append(scheduled(u"never-a"_s, std::nullopt, 1.9));
    words.append(scheduled(u"future"_s, kLocalVocabularyRepositoryNow.addDays(1)));
    saveAll(words);
    save(scheduled(u"other-language"_s, std::nullopt), u"fr"_s);

    const auto due = runTask(repository.getDueWords(u"de"_s, u"en"_s));
    ASSERT_TRUE(due.ok()) << due.errorText().toStdString();
    // Hard words lead, earlier date first, then words never scheduled, then the rest by date. The
    // first four places leave 16 of the 20 for the longest overdue, so past-16 to past-19 drop
    // out.
    QStringList expected = {u"hard-early"_s, u"hard-late"_s, u"never-a"_s, u"never-b"_s};
    for (int i = 0; i < 16; ++i) expected.append(u"past-%1"_s.arg(i, 2, 10, QChar(u'0')));
    EXPECT_EQ(idsOf(*due.value), expected);

    // An empty target and no source read across languages. The French word was never scheduled, so
    // it ranks ahead of the dated ones, and the limit of 20 still applies.
    const auto everyLanguage = runTask(repository.getDueWords(u""_s, std::nullopt));
    EXPECT_TRUE(idsOf(*everyLanguage.value).contains(u"other-language"_s));
    EXPECT_EQ(everyLanguage.value->size(), 20);
}

// The clock stands at 12:00:00.7 and one word is due at 12:00:00.2. Cut to whole seconds both are
// 12:00:00, and a word is due when its second is strictly earlier, so it has to wait although its
// exact time has passed.
TEST_F(LocalVocabularyRepositoryTest, DueTimeIsComparedInWholeSeconds) {
    const DateTime second = DateTime::local(2024, 6, 10, 12, 0, 0);
    clock.set(second.addMicroseconds(700'000));
    saveAll({scheduled(u"this-second"_s, second.addMicroseconds(200'000)),
             scheduled(u"last-second"_s, second.addSeconds(-1)),
             scheduled(u"unscheduled"_s, std::nullopt)});
    const auto due = runTask(repository.getDueWords(u"de"_s, std::nullopt));
    QStringList ids = idsOf(*due.value);
    ids.sort();
    EXPECT_EQ(ids, (QStringList{u"last-second"_s, u"unscheduled"_s}));
}

// The hard queue ignores whether a word is due: "a" and "b" lie two days ahead and are still
// listed. The unscheduled word comes first, and on the same date the lower ease wins, 1.5 before
// 2.0.
TEST_F(LocalVocabularyRepositoryTest, HardQueue) {
    saveAll({scheduled(u"soft"_s, std::nullopt),
             scheduled(u"b"_s, kLocalVocabularyRepositoryNow.addDays(2), 2.0, true),
             scheduled(u"a"_s, kLocalVocabularyRepositoryNow.addDays(2), 1.5, true),
             scheduled(u"first"_s, std::nullopt, 2.5, true)});
    save(scheduled(u"french"_s, kLocalVocabularyRepositoryNow, 2.5, true), u"fr"_s);
    EXPECT_EQ(idsOf(*runTask(repository.getHardWords(u"de"_s, u"en"_s)).value),
              (QStringList{u"first"_s, u"a"_s, u"b"_s}));
    // Without a target language the French word joins the three German ones.
    EXPECT_EQ(runTask(repository.getHardWords(u""_s, std::nullopt)).value->size(), 4);
}

// SQLite's built-in lower() handles ASCII letters alone, so these pairs need Unicode case folding.
// The Greek pair adds a trap: the capital Σ at the end of a word corresponds to ς, not to σ. The
// first row also shows that surrounding spaces are ignored.
TEST_F(LocalVocabularyRepositoryTest, LemmasMatchInEveryScript) {
    saveAll({word(u"haus"_s, u"Haus"_s), word(u"apfel"_s, u"Äpfel"_s),
             word(u"moskva"_s, u"Москва"_s), word(u"spiti"_s, u"Σπίτι"_s),
             word(u"odos"_s, u"ΟΔΟΣ"_s), word(u"strasse"_s, u"STRAẞE"_s)});
    const struct {
        QString lemma;
        QString id;
    } cases[] = {
        {u"  HAUS "_s, u"haus"_s},   {u"haus"_s, u"haus"_s},   {u"äpfel"_s, u"apfel"_s},
        {u"москва"_s, u"moskva"_s},  {u"σπίτι"_s, u"spiti"_s}, {u"οδος"_s, u"odos"_s},
        {u"straße"_s, u"strasse"_s},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.lemma.toStdString());
        const auto found = runTask(repository.getWordsByLemmas({row.lemma}, u"de"_s, std::nullopt));
        ASSERT_TRUE(found.ok()) << found.errorText().toStdString();
        EXPECT_EQ(idsOf(*found.value), QStringList{row.id});
    }
    // An empty list of lemmas gives an empty result, not an unfiltered one.
    EXPECT_TRUE(runTask(repository.getWordsByLemmas({}, u"de"_s, std::nullopt)).value->isEmpty());
    EXPECT_TRUE(
        runTask(repository.getWordsByLemmas({u"haus"_s}, u"fr"_s, std::nullopt)).value->isEmpty());
}

// For these two calls an empty target stands for English, unlike in the due and hard queues, where
// it takes in every language. The interval of 3 makes the word count as learning.
TEST_F(LocalVocabularyRepositoryTest, EmptyTargetMeansEnglishForLemmasAndStatistics) {
    VocabularyWord english = word(u"house"_s);
    english.interval = 3;
    save(english, u"en"_s);
    EXPECT_EQ(idsOf(*runTask(repository.getWordsByLemmas({u"house"_s}, u""_s, std::nullopt)).value),
              QStringList{u"house"_s});
    EXPECT_EQ(runTask(repository.computeStatistics(u""_s)).value->learningCount, 1);
}

TEST_F(LocalVocabularyRepositoryTest, ABatchWithAFailingWriteStoresNothing) {
    // The trigger refuses one particular text, which gives a write failure in the middle of a
    // batch at a known place.
    execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON local_vocabulary_word_table "
        "WHEN NEW.word = 'boom' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The good word comes first, so it has been written by the time the second one fails; the
    // empty table afterwards shows that the whole batch was rolled back.
    const auto outcome = runTask(
        repository.saveWordsBatch({word(u"fine"_s), word(u"bad"_s, u"boom"_s)}, u"de"_s, u"en"_s));
    EXPECT_FALSE(outcome.ok());
    EXPECT_TRUE(outcome.errorText().contains(u"refused"));
    EXPECT_TRUE(all().isEmpty());
}

// Runs the same join three times with different shifts and counts the rows written, since the
// stored result alone would not reveal a needless rewrite.
TEST_F(LocalVocabularyRepositoryTest, JoiningWordsWritesOnlyWhatTheJoinChanged) {
    saveAll({word(u"a"_s), word(u"b"_s)});
    // Stored words win over the given ones of the same text, moved by `bump` days.
    const auto joinMoving = [](int bump) -> LocalVocabularyRepository::WordMerge {
        // Captures the shift by value because the returned function is used after joinMoving has
        // returned and its parameter is gone.
        return [bump](const QList<VocabularyWord> &given, const QList<VocabularyWord> &stored) {
            QList<VocabularyWord> merged;
            for (const VocabularyWord &w : given) {
                // Words are matched by text and not by id, so the given "a-lesson" with text "a"
                // finds the stored word "a" and takes on its id.
                auto known = std::find_if(stored.cbegin(), stored.cend(),
                                          [&w](const auto &s) { return s.word == w.word; });
                VocabularyWord next = known == stored.cend() ? w : *known;
                next.interval += bump;
                merged.append(next);
            }
            return merged;
        };
    };
    // SQLite's total_changes() counts rows changed on one connection since it was opened. It
    // therefore has to run on the repository's own database object, and just the difference
    // between two readings has a meaning.
    const auto totalChanges = [this] {
        const auto counted = runTask(device.database.run([](SqliteDatabase &db) {
            SqliteStatement statement = db.prepare("SELECT total_changes()");
            statement.step();
            return statement.integer(0);
        }));
        return counted.ok() ? *counted.value : -1;
    };
    struct Round {
        const char *name;
        int bump;
        std::int64_t rowsWritten;
    };
    // The rounds build on each other. With shift 0 the first inserts "c" and leaves "a" alone, one
    // row; the second finds both unchanged, none; the third raises both intervals by 1, two rows.
    const QList<Round> rounds{
        {"a new word is inserted, a known one left alone", 0, 1},
        {"the same words again write nothing", 0, 0},
        {"words the join moves are written", 1, 2},
    };
    for (const Round &round : rounds) {
        SCOPED_TRACE(round.name);
        const std::int64_t before = totalChanges();
        const auto joined = runTask(repository.mergeAndSaveWords(
            {word(u"a-lesson"_s, u"a"_s), word(u"c"_s)}, u"de"_s, u"en"_s, joinMoving(round.bump)));
        ASSERT_TRUE(joined.ok());
        // The joined words come back in the order given and under their stored ids, so "a-lesson"
        // shows up as "a".
        EXPECT_EQ(idsOf(*joined.value), (QStringList{u"a"_s, u"c"_s}));
        EXPECT_EQ(totalChanges() - before, round.rowsWritten);
    }
    QList<VocabularyWord> stored = all();
    std::sort(stored.begin(), stored.end(),
              [](const auto &l, const auto &r) { return l.id < r.id; });
    EXPECT_EQ(idsOf(stored), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    // The interval rose once from 0, in the third round. "b" was not part of the join and stays
    // stored.
    EXPECT_EQ(stored[0].interval, 1);
}

// The first figures arrive after the signal is connected, so the test waits for them before
// writing anything.
TEST_F(LocalVocabularyRepositoryTest, StatisticsStreamEmitsAtStartAndAfterEveryWrite) {
    auto watch = repository.watchStatistics(u"de"_s);
    QList<VocabularyStats> emitted;
    QObject::connect(watch.get(), &VocabularyStatsWatch::statsChanged,
                     [&emitted](const VocabularyStats &stats) { emitted.append(stats); });
    ASSERT_TRUE(waitUntil([&] { return emitted.size() == 1; }));
    EXPECT_EQ(emitted.first(), VocabularyStats{});

    // The clock stands at 10 June. The seven daily counts run from 11 to 17 June, so this word
    // falls into the first, "f" into the last, and "m" on 18 June lies just outside.
    VocabularyWord learning = scheduled(u"l"_s, DateTime::local(2024, 6, 11, 9), 2.6);
    // An interval of 21 still counts as learning, and the 22 below is the first to count as
    // mastered.
    learning.interval = 21;
    VocabularyWord mastered = scheduled(u"m"_s, DateTime::local(2024, 6, 18, 9), 2.5);
    mastered.interval = 22;
    VocabularyWord fresh = scheduled(u"f"_s, DateTime::local(2024, 6, 17, 9));
    saveAll({learning, mastered, fresh});
    // A row without a language is left out of the figures, although the word list includes it for
    // any language. Counted here, its interval of 5 would make two learning words.
    execute(
        "INSERT INTO local_vocabulary_word_table (word_id, word, translation, interval) "
        "VALUES ('no-language', 'x', 'y', 5)");
    ASSERT_TRUE(waitUntil([&] { return emitted.size() >= 2; }));
    EXPECT_EQ(emitted.last(), (VocabularyStats{1, 1, 50, {1, 0, 0, 0, 0, 0, 1}}));

    // A write in another language still makes the German stream emit, with unchanged figures.
    save(word(u"other"_s), u"fr"_s);
    ASSERT_TRUE(waitUntil([&] { return emitted.size() >= 3; }));
    EXPECT_EQ(emitted.last(), emitted[1]);
}

// Once the database is closed the stream can't count any more, and it reports this through its
// failure signal.
TEST_F(LocalVocabularyRepositoryTest, StatisticsStreamReportsAClosedDatabase) {
    auto watch = repository.watchStatistics(u"de"_s);
    QStringList failures;
    QObject::connect(watch.get(), &VocabularyStatsWatch::statsFailed,
                     [&failures](const QString &error) { failures.append(error); });
    ASSERT_TRUE(runTask(device.database.close()).ok());
    ASSERT_TRUE(waitUntil([&] { return !failures.isEmpty(); }));
}

// Compares the stream with a full count after each kind of change: new words, moved words, a join,
// a rolled-back batch, the passing of days and a write from outside. The steps share one database
// and one watch, so an error carried over from one step would show up in a later one.
TEST_F(LocalVocabularyRepositoryTest,
       StatisticsStreamStaysRightAsWordsChangeDaysPassAndOthersWrite) {
    auto watch = repository.watchStatistics(u"de"_s);
    QList<VocabularyStats> emitted;
    QObject::connect(watch.get(), &VocabularyStatsWatch::statsChanged,
                     [&emitted](const VocabularyStats &stats) { emitted.append(stats); });
    ASSERT_TRUE(waitUntil([&] { return emitted.size() == 1; }));
    // Each step changes the words; the stream must then emit, since `before` values, and settle
    // on a full count.
    auto expectFullCount = [&](const char *step, qsizetype before) {
        SCOPED_TRACE(step);
        const auto counted = runTask(repository.computeStatistics(u"de"_s));
        ASSERT_TRUE(counted.ok());
        // Waits for the last value to match, so figures from a state in between may arrive first.
        // The caller must read `before` ahead of its write; read afterwards, it could already
        // include the emission that is awaited.
        EXPECT_TRUE(waitUntil([&] {
            return emitted.size() > before && emitted.last() == *counted.value;
        })) << emitted.last().toString().toStdString()
            << " for " << counted.value->toString().toStdString();
    };
    VocabularyWord learning = scheduled(u"l"_s, kLocalVocabularyRepositoryNow.addDays(1), 2.6);
    learning.interval = 21;
    VocabularyWord mastered = scheduled(u"m"_s, kLocalVocabularyRepositoryNow.addDays(3), 2.4);
    mastered.interval = 40;
    VocabularyWord fresh = scheduled(u"f"_s, kLocalVocabularyRepositoryNow.addDays(2));
    qsizetype before = emitted.size();
    saveAll({learning, mastered, fresh});
    expectFullCount("new words", before);

    // The step from 21 to 22 turns "l" from learning into mastered, and "f" starts to count as
    // learning with interval 2. Saving "m" as French then takes it out of the German figures.
    learning.interval = 22;
    learning.easeFactor = 2.4;
    learning.nextReview = kLocalVocabularyRepositoryNow.addDays(5);
    fresh.interval = 2;
    before = emitted.size();
    saveAll({learning, fresh});
    save(mastered, u"fr"_s);
    expectFullCount("words that moved between figures and languages", before);

    // A lesson's words joined with the stored ones in the same job: a new word and a stored
    // word whose schedule the join moves.
    VocabularyWord joined = scheduled(u"lesson-new"_s, kLocalVocabularyRepositoryNow.addDays(4));
    joined.interval = 25;
    const LocalVocabularyRepository::WordMerge join = [](const QList<VocabularyWord> &given,
                                                         const QList<VocabularyWord> &stored) {
        QList<VocabularyWord> merged;
        for (const VocabularyWord &w : given) {
            auto known = std::find_if(stored.cbegin(), stored.cend(),
                                      [&w](const VocabularyWord &s) { return s.word == w.word; });
            if (known == stored.cend()) {
                merged.append(w);
                continue;
            }
            // Changes a copy of the stored word, so it keeps its own id and schedule and gets just
            // a longer interval: 22 + 30 = 52.
            VocabularyWord moved = *known;
            moved.interval += 30;
            merged.append(moved);
        }
        return merged;
    };
    before = emitted.size();
    const auto joinedWords =
        runTask(repository.mergeAndSaveWords({joined, word(u"l"_s)}, u"de"_s, u"en"_s, join));
    ASSERT_TRUE(joinedWords.ok());
    ASSERT_EQ(joinedWords.value->size(), 2);
    EXPECT_EQ(joinedWords.value->at(1).interval, learning.interval + 30);
    expectFullCount("words joined with the stored ones", before);

    execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON local_vocabulary_word_table "
        "WHEN NEW.word = 'boom' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // This interval must not take effect: the batch also holds "boom", so the stored value stays
    // 52. A stream that had already counted the 3 would be wrong from here on.
    learning.interval = 3;
    EXPECT_FALSE(
        runTask(repository.saveWordsBatch({learning, word(u"bad"_s, u"boom"_s)}, u"de"_s, u"en"_s))
            .ok());
    before = emitted.size();
    // A Spanish word does not change the German figures; it serves to make the stream emit, so
    // that they can be compared after the rollback. The two later trigger words do the same.
    save(word(u"trigger-0"_s), u"es"_s);
    expectFullCount("a batch that was rolled back", before);

    // No word changes here, yet the daily counts do because they start from the current day: "l",
    // set for five days after the reference time, is now three days ahead.
    clock.set(kLocalVocabularyRepositoryNow.addDays(2));
    before = emitted.size();
    save(word(u"trigger-1"_s), u"es"_s);
    expectFullCount("the next day but one", before);

    {
        // Opens a second connection to the same file, so the update bypasses the repository; the
        // scope closes it before the next write. It lifts "f" from interval 2 to 30, from learning
        // to mastered, and a stream that relied on its own writes alone would miss that.
        SqliteDatabase other(device.database.filePath());
        other.execute("UPDATE local_vocabulary_word_table SET interval = 30 WHERE word_id = 'f'");
    }
    before = emitted.size();
    save(word(u"trigger-2"_s), u"es"_s);
    expectFullCount("a write from another connection", before);
}
