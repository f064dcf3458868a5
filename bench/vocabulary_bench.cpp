// The learner's vocabulary at 50,000 and 500,000 words in four languages: the due queue (of a
// language with words due and of one with nothing due), the hard queue and the statistics
// through the repository (worker thread, mapping, coroutine hand-off, a caller asleep in its
// event loop), against the bare indexed SQL of the same questions on the same file, prepared
// once, with the same typed column reads, on the calling thread. Then what one word save costs
// while the dashboard watches the statistics.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <map>
#include <memory>

#include "core/clock.h"
#include "core/current_user.h"
#include "core/documents_directory.h"
#include "data/database/app_database.h"
#include "data/database/sqlite.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "support/await_task.h"
#include "support/fixed_time.h"
#include "support/instruction_count.h"
#include "support/ratio.h"

using namespace Qt::StringLiterals;

namespace {

// A constant id that is ready without suspending, so every store opens its database for the same
// learner.
class BenchUser final : public CurrentUser {
public:
    QCoro::Task<QString> sub() override { co_return u"bench-learner"_s; }
};

constexpr std::int64_t kDay = 86'400;

// How the words spread over the languages, and their schedules.
struct LanguageShare {
    // `percent` is a share of the whole store and the four shares add up to 100. At 50,000 words
    // that makes 22,500 German, 15,000 Spanish, 10,000 French and 2,500 Italian.
    const char *target;
    const char *source;
    int percent;
    bool somethingDue;
};

// German, Spanish and French each have about one word in ten due (some never scheduled);
// Italian, studied last month, has nothing due.
constexpr LanguageShare kLanguages[] = {
    {"de", "en", 45, true}, {"es", "en", 30, true}, {"fr", "es", 20, true}, {"it", "en", 5, false}};

// `firstId` continues the numbering from language to language, so numbers do not repeat within a
// store: at 50,000 words German ends at `de-w-22499` and Spanish starts at `es-w-22500`. The
// schedule depends on `i` alone, not on the number, which makes the pattern the same in every
// language with words due.
QList<VocabularyWord> wordsOf(const LanguageShare &language, int count, const DateTime &now,
                              int firstId) {
    QList<VocabularyWord> words;
    words.reserve(count);
    const QString target = QString::fromLatin1(language.target);
    for (int i = 0; i < count; ++i) {
        const int n = firstId + i;
        VocabularyWord word;
        word.id = target + u"-w-" + QString::number(n);
        word.word = u"palabra" + QString::number(n);
        word.translation = u"word " + QString::number(n);
        word.definition = u"A word met in lesson " + QString::number(n % 300);
        word.ipa = u"/paˈlabɾa/"_s;
        word.partOfSpeech = i % 3 == 0 ? u"verb"_s : u"noun"_s;
        word.cefrLevel = u"B1"_s;
        word.scenarioId = u"scenario-" + QString::number(n % 300);
        word.examples = {u"Esta es la palabra " + QString::number(n) + u". | This is word " +
                         QString::number(n) + u'.'};
        word.interval = 1 + i % 60;
        word.easeFactor = 1.3 + (i % 18) * 0.1;
        word.repetitions = i % 9;
        // One word in twenty is hard, at slots 7, 27, 47, 67 and 87 of each hundred. Of these only
        // slot 7 falls among the due words, so a hundred words hold one that is both hard and due,
        // and the new words in slots 0 and 1 are never hard.
        word.isHardWord = i % 20 == 7;
        // In a language with words due, each hundred has 2 new words, 8 overdue ones and 90 for
        // later. Without, all hundred are for later.
        const int slot = i % 100;
        if (language.somethingDue && slot < 2) {
            // New words, never scheduled: always due.
            word.interval = 0;
            word.repetitions = 0;
        } else if (language.somethingDue && slot < 10) {
            // Multiplying by a prime scatters the reviews over the past ten days instead of
            // leaving them in insertion order: word 2 was due 15,839 seconds ago. The added second
            // keeps each strictly before `now`, as the queue's `<` requires. The product is an
            // `int`: the largest share, 225,000 German words, stays within it, but a language of
            // more than 271,182 words would overflow.
            word.nextReview = now.addSeconds(-(1 + (i * 7919) % (10 * kDay)));
        } else {
            // At least one second ahead and at most 180 days, so none of these is due while the
            // clock stands still.
            word.nextReview = now.addSeconds(1 + (i * 7919) % (180 * kDay));
        }
        words.append(word);
    }
    return words;
}

// One learner's database with `words` words, and a bare connection to the same file.
struct Store {
    // Declaration order matters here: `documents` needs the folder's path, the database needs
    // `documents` and `user`, and the repository needs the database and the clock. Destruction
    // runs the other way, so the bare connection goes first and the folder last.
    QTemporaryDir folder;
    FixedDocumentsDirectory documents{folder.path()};
    BenchUser user;
    // Does not move, so the set of due words is the same at the start and the end of a long run,
    // and for the repository and the bare SQL alike.
    FixedClock clock{DateTime::local(2024, 6, 10, 12)};
    AppDatabase database{documents, user};
    LocalVocabularyRepository repository{database, clock};
    SqliteDatabase bare;

    explicit Store(int words) {
        int firstId = 0;
        for (const LanguageShare &language : kLanguages) {
            // Dividing first is exact for sizes that are multiples of 100, as both sizes used here
            // are.
            const int count = words / 100 * language.percent;
            awaitInEventLoop(repository.saveWordsBatch(
                wordsOf(language, count, clock.now(), firstId),
                QString::fromLatin1(language.target), QString::fromLatin1(language.source)));
            firstId += count;
        }
        // Whatever the repository prepares on its first queue call happens before timing.
        (void)awaitInEventLoop(repository.getDueWords(u"de"_s, u"en"_s));
        (void)awaitInEventLoop(repository.getHardWords(u"de"_s, u"en"_s));
        // Opened once the batches are saved, so the statements prepared on it find the table
        // filled. It gets the connection settings of `AppDatabase`, so the two sides do not differ
        // in those.
        bare = SqliteDatabase(database.filePath());
        AppDatabase::configureConnection(bare);
    }
};

// Filling a store is slow, so each size is filled on first use and then shared by all benchmarks
// of that size. What one benchmark saves is therefore seen by those that run after it. The
// returned reference stays valid when another size is added.
Store &store(int words) {
    static std::map<int, std::unique_ptr<Store>> stores;
    auto &slot = stores[words];
    if (!slot) slot = std::make_unique<Store>(words);
    return *slot;
}

// The order is relied on twice: `readWord` reads the columns by index from 0, and `kBareHard`
// sorts by their positions from 1. Moving or adding a column means changing both.
#define VAMU_WORD_COLUMNS                                                                      \
    "word_id, word, translation, definition, ipa, audio_hint, part_of_speech, examples_json, " \
    "difficulty, scenario_id, interval, ease_factor, repetitions, next_review, is_hard_word"
// A word without a source language belongs to every source. Parameter 2 is the source in each
// statement that uses this condition.
#define VAMU_SOURCE "(source_language = ?2 OR source_language IS NULL)"

// The due queue: hard words first, never scheduled first, then by next review and ease. Each
// statement reads one range of the queue index (one language or none, hard or not, never
// scheduled or due), in queue order, up to the rows still wanted: nothing scans, whatever is due.
QByteArray dueRange(bool target, bool hard, bool never) {
    // Parameters keep their numbers in every variant: 1 target, 2 source, 3 now, 4 limit. SQLite
    // counts parameters by the highest number, so the caller can bind all four even where 1 or 3
    // is absent from the text. In the never scheduled ranges each `next_review` is null, which
    // leaves the ease factor to decide the order.
    return QByteArray("SELECT " VAMU_WORD_COLUMNS " FROM local_vocabulary_word_table WHERE ") +
           (target ? "target_language = ?1" : "target_language IS NULL") +
           " AND is_hard_word = " + (hard ? "1" : "0") +
           (never ? " AND next_review IS NULL" : " AND next_review < ?3") +
           " AND " VAMU_SOURCE " ORDER BY next_review, ease_factor LIMIT ?4";
}

// A compound SELECT sorts its joined result, here by position: 14 is `next_review` and 12 is
// `ease_factor`. SQLite puts nulls first when ascending, so never scheduled words would lead. The
// limit applies to both halves together, and no date is compared: hard words count whether due or
// not.
const char kBareHard[] =
    "SELECT " VAMU_WORD_COLUMNS
    " FROM local_vocabulary_word_table WHERE target_language = ?1 "
    "AND is_hard_word = 1 AND " VAMU_SOURCE " UNION ALL SELECT " VAMU_WORD_COLUMNS
    " FROM local_vocabulary_word_table WHERE target_language IS NULL "
    "AND is_hard_word = 1 AND " VAMU_SOURCE " ORDER BY 14 ASC, 12 ASC LIMIT 20";

// Has no limit and no source filter, so the work grows with the language: 22,500 German rows in
// the small store, 225,000 in the large one. The columns come in the order
// `VocabularyStatsTally::add` takes them.
const char kBareStats[] =
    "SELECT interval, ease_factor, next_review FROM local_vocabulary_word_table "
    "WHERE target_language = ?1";

#undef VAMU_WORD_COLUMNS
#undef VAMU_SOURCE

VocabularyWord readWord(const SqliteStatement &row) {
    VocabularyWord word;
    word.id = row.text(0);
    word.word = row.text(1);
    word.translation = row.text(2);
    word.definition = row.optionalText(3);
    word.ipa = row.optionalText(4);
    word.audioHint = row.optionalText(5);
    word.partOfSpeech = row.optionalText(6);
    // Splits at three bars only. The generated examples contain a single bar between sentence and
    // translation, so each stays one entry.
    if (const auto examples = row.optionalText(7)) word.examples = examples->split(u"|||"_s);
    // The level is stored in the column called `difficulty`.
    word.cefrLevel = row.optionalText(8);
    word.scenarioId = row.optionalText(9);
    word.interval = row.integer(10);
    word.easeFactor = row.real(11);
    word.repetitions = row.integer(12);
    // Null means never scheduled and leaves `nextReview` unset; reading it as 0 would turn a new
    // word into one long overdue.
    if (const auto next = row.optionalInteger(13))
        word.nextReview = AppDatabase::fromStoredSeconds(*next);
    word.isHardWord = row.integer(14) != 0;
    return word;
}

QList<VocabularyWord> readWords(SqliteStatement &statement) {
    QList<VocabularyWord> words;
    // Room for one full queue of 20; the statement's own limit decides how many rows come.
    words.reserve(20);
    while (statement.step()) words.append(readWord(statement));
    // Ends the run of the statement. SQLite rejects new bindings on a statement that is still
    // stepping, and the callers bind it again in their next iteration.
    statement.reset();
    return words;
}

// An overload unrelated to the word generator above: the store size, taken from the benchmark's
// argument.
int wordsOf(const benchmark::State &state) { return static_cast<int>(state.range(0)); }

// The benchmark's name with its size, as the ratios and the instruction counts name it.
std::string named(const char *name, const benchmark::State &state) {
    // Gives `BM_DueQueue/50000` for the small store, the form in which the ratios at the end refer
    // to it.
    return std::string(name) + '/' + std::to_string(state.range(0));
}

// Samples of the two sizes kept apart: [0] 50,000 words, [1] 500,000.
struct BySize {
    LatencySamples small;
    LatencySamples large;
    LatencySamples &of(const benchmark::State &state) {
        // Any bound between the two sizes would do; a third size would silently join one of these
        // two groups.
        return state.range(0) < 100'000 ? small : large;
    }
};

BySize dueLatencies;
BySize nothingDueLatencies;
BySize hardLatencies;
BySize statisticsLatencies;
LatencySamples watchedSaveLatencies;

void dueQueue(benchmark::State &state, const char *name, const QString &target,
              const QString &source, int expected, LatencySamples &latencies) {
    Store &s = store(wordsOf(state));
    // Created after the store, so filling the database on first use does not fall under the count.
    InstructionCount count(state, named(name, state));
    for (auto _ : state) {
        QList<VocabularyWord> words =
            awaitTimed(latencies, [&] { return s.repository.getDueWords(target, source); });
        // Guards the comparison: a queue that came back short would look fast without doing the
        // same work as the other side.
        if (words.size() != expected) state.SkipWithError("wrong queue size");
        benchmark::DoNotOptimize(words);
    }
}

void dueQueueBare(benchmark::State &state, const char *name, const QString &target,
                  const QString &source, int expected) {
    Store &s = store(wordsOf(state));
    // [language or none][hard][never scheduled]
    std::vector<SqliteStatement> ranges;
    // The nesting fixes the index: 0 is hard and never scheduled, 1 hard and due, 2 other and
    // never scheduled, 3 other and due, and 4 to 7 repeat this for words without a language. This
    // is queue order, so reading the ranges in turn needs no sorting afterwards.
    for (const bool ofTarget : {true, false})
        for (const bool hard : {true, false})
            for (const bool never : {true, false})
                ranges.push_back(s.bare.prepare(dueRange(ofTarget, hard, never).constData()));
    const std::int64_t now = AppDatabase::toStoredSeconds(s.clock.now());
    auto readLanguage = [&](size_t first) {
        QList<VocabularyWord> words;
        // Stops as soon as 20 words are found. For German, range 0 is empty, as new words are
        // never hard, and range 1 holds 225 words in the small store, so two statements fill the
        // queue. For Italian all four run and find nothing.
        for (size_t range = first; range < first + 4 && words.size() < 20; ++range) {
            SqliteStatement &statement = ranges[range];
            // The limit shrinks by what earlier ranges gave, so the total cannot pass 20. All four
            // values are bound afresh for each range because the limit changes.
            statement.bind(1, target).bind(2, source).bind(3, now).bind(
                4, 20 - static_cast<int>(words.size()));
            words.append(readWords(statement));
        }
        return words;
    };
    // Starts once the eight statements are prepared, which keeps preparing them out of the count.
    InstructionCount count(state, named(name, state));
    for (auto _ : state) {
        // Two look-ups per iteration: the language's own words, then those without a language. The
        // second finds nothing but is part of the question, so its cost belongs in the
        // measurement.
        QList<VocabularyWord> words = readLanguage(0);
        // Words without a language would be merged in queue order; the data has none.
        if (!readLanguage(4).isEmpty()) state.SkipWithError("words without a language");
        if (words.size() != expected) state.SkipWithError("wrong queue size");
        benchmark::DoNotOptimize(words);
    }
}

void BM_DueQueue(benchmark::State &state) {
    // Even the small store has 2,250 German words due, so the queue is full at both sizes and the
    // two timings compare equal amounts of result.
    dueQueue(state, "BM_DueQueue", u"de"_s, u"en"_s, 20, dueLatencies.of(state));
}
void BM_DueQueueBare(benchmark::State &state) {
    dueQueueBare(state, "BM_DueQueueBare", u"de"_s, u"en"_s, 20);
}
void BM_NothingDue(benchmark::State &state) {
    // Italian has hard words too, but all are scheduled ahead of the clock, so the expected size
    // is 0.
    dueQueue(state, "BM_NothingDue", u"it"_s, u"en"_s, 0, nothingDueLatencies.of(state));
}
void BM_NothingDueBare(benchmark::State &state) {
    dueQueueBare(state, "BM_NothingDueBare", u"it"_s, u"en"_s, 0);
}

void BM_HardQueue(benchmark::State &state) {
    Store &s = store(wordsOf(state));
    InstructionCount count(state, named("BM_HardQueue", state));
    for (auto _ : state) {
        QList<VocabularyWord> words = awaitTimed(
            hardLatencies.of(state), [&] { return s.repository.getHardWords(u"de"_s, u"en"_s); });
        // One German word in twenty is hard, 1,125 in the small store, so the queue is always cut
        // at its limit.
        if (words.size() != 20) state.SkipWithError("wrong queue size");
        benchmark::DoNotOptimize(words);
    }
}

void BM_HardQueueBare(benchmark::State &state) {
    Store &s = store(wordsOf(state));
    SqliteStatement statement = s.bare.prepare(kBareHard);
    InstructionCount count(state, named("BM_HardQueueBare", state));
    for (auto _ : state) {
        statement.bind(1, u"de"_s).bind(2, u"en"_s);
        QList<VocabularyWord> words = readWords(statement);
        if (words.size() != 20) state.SkipWithError("wrong queue size");
        benchmark::DoNotOptimize(words);
    }
}

void BM_Statistics(benchmark::State &state) {
    Store &s = store(wordsOf(state));
    InstructionCount count(state, named("BM_Statistics", state));
    for (auto _ : state) {
        VocabularyStats stats = awaitTimed(statisticsLatencies.of(state),
                                           [&] { return s.repository.computeStatistics(u"de"_s); });
        benchmark::DoNotOptimize(stats);
    }
}

void BM_StatisticsBare(benchmark::State &state) {
    Store &s = store(wordsOf(state));
    SqliteStatement statement = s.bare.prepare(kBareStats);
    InstructionCount count(state, named("BM_StatisticsBare", state));
    for (auto _ : state) {
        // A new tally for every pass, since it accumulates; it receives the store's fixed time,
        // not the system's.
        VocabularyStatsTally tally(s.clock.now());
        statement.bind(1, u"de"_s);
        while (statement.step())
            tally.add(statement.integer(0), statement.real(1), statement.optionalInteger(2));
        statement.reset();
        VocabularyStats stats = tally.result();
        benchmark::DoNotOptimize(stats);
    }
}

// One reviewed word saved while the dashboard's watch of its language is live: from the call
// until the watch has emitted the figures that include it.
void BM_SaveWithLiveStatistics(benchmark::State &state) {
    Store &s = store(wordsOf(state));
    const std::unique_ptr<VocabularyStatsWatch> watch = s.repository.watchStatistics(u"de"_s);
    int emitted = 0;
    // Connected before the waiting slot below. Qt calls slots in the order they were connected, so
    // the count is already raised when that slot compares it.
    QObject::connect(watch.get(), &VocabularyStatsWatch::statsChanged, watch.get(),
                     [&emitted](const VocabularyStats &) { ++emitted; });
    QEventLoop loop;
    // Waits for a total number of emissions, not for the next one. If the total was reached
    // earlier it returns at once; entering the loop then would wait for a signal that has already
    // passed.
    auto awaitEmission = [&](int count) {
        if (emitted >= count) return;
        const auto connection =
            QObject::connect(watch.get(), &VocabularyStatsWatch::statsChanged, &loop, [&] {
                if (emitted >= count) loop.quit();
            });
        loop.exec();
        QObject::disconnect(connection);
    };
    // Lets the watch deliver its first figures before timing. Otherwise that emission could be
    // taken for the answer to the first save.
    awaitEmission(1);
    // The same first 200 German words the store was filled with, ids `de-w-0` to `de-w-199`, so a
    // save changes an existing word and the store does not grow.
    QList<VocabularyWord> reviewed = wordsOf(kLanguages[0], 200, s.clock.now(), 0);
    int next = 0;
    for (auto _ : state) {
        VocabularyWord word = reviewed[next++ % reviewed.size()];
        // `next` was already raised above, so the first pass adds 1 to word 0, whose interval was
        // 0, and schedules it in 2 days. Reviews land 1 to 7 days ahead, and the growing interval
        // makes each save differ from what is stored.
        word.interval += next;
        word.nextReview = s.clock.now().addSeconds(kDay * (1 + next % 7));
        const auto start = std::chrono::steady_clock::now();
        // Read before the save, because the watch may emit while the save is still being awaited;
        // reading it afterwards could wait for one emission too many.
        const int before = emitted;
        awaitInEventLoop(s.repository.saveWord(word, u"de"_s, u"en"_s));
        awaitEmission(before + 1);
        watchedSaveLatencies.add(std::chrono::steady_clock::now() - start);
    }
}

// The bare side of one save: the same look-up and update on the calling thread.
void BM_SaveBare(benchmark::State &state) {
    Store &s = store(wordsOf(state));
    SqliteStatement find =
        s.bare.prepare("SELECT id FROM local_vocabulary_word_table WHERE word_id = ?1");
    SqliteStatement update = s.bare.prepare(
        "UPDATE local_vocabulary_word_table SET interval = ?1, next_review = ?2 WHERE id = ?3");
    int next = 0;
    for (auto _ : state) {
        ++next;
        SqliteTransaction transaction(s.bare);
        // Cycles through the same 200 words as the watched save, starting at `de-w-1` and reaching
        // `de-w-0` on the 200th pass.
        find.bind(1, u"de-w-" + QString::number(next % 200));
        if (find.step()) {
            // The values follow `next`, so every pass writes something new to the row instead of
            // repeating what it holds.
            update.bind(1, next).bind(2, std::int64_t{1718000000} + next).bind(3, find.integer(0));
            update.run();
            update.reset();
        }
        // Finishes the look-up before the commit, so no read is left open on this connection and
        // the statement can be bound again.
        find.reset();
        transaction.commit();
    }
}

void sizes(benchmark::internal::Benchmark *benchmark) {
    benchmark->Arg(50'000)->Arg(500'000)->Unit(benchmark::kMicrosecond)->Repetitions(3);
}

}  // namespace

// The read benchmarks are registered before the two that save, and run in that order by default,
// so they measure the words as first stored.
BENCHMARK(BM_DueQueue)->Apply(sizes);
BENCHMARK(BM_DueQueueBare)->Apply(sizes);
BENCHMARK(BM_NothingDue)->Apply(sizes);
BENCHMARK(BM_NothingDueBare)->Apply(sizes);
BENCHMARK(BM_HardQueue)->Apply(sizes);
BENCHMARK(BM_HardQueueBare)->Apply(sizes);
BENCHMARK(BM_Statistics)->Apply(sizes);
BENCHMARK(BM_StatisticsBare)->Apply(sizes);
// Fixed at 200 iterations, one for each reviewed word. Only the large store is used, where
// recomputing the statistics has the most rows to read.
BENCHMARK(BM_SaveWithLiveStatistics)->Arg(500'000)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_SaveBare)->Arg(500'000)->Unit(benchmark::kMicrosecond);

// The part after the slash is the size given in `sizes`, so changing a size there means changing
// these names as well.
VAMU_RATIO("due queue of 20, 50,000 words", "BM_DueQueue/50000", "BM_DueQueueBare/50000", 2.0);
VAMU_RATIO("due queue of 20, 500,000 words", "BM_DueQueue/500000", "BM_DueQueueBare/500000", 2.0);
VAMU_RATIO("nothing due, 50,000 words", "BM_NothingDue/50000", "BM_NothingDueBare/50000", 2.0);
VAMU_RATIO("nothing due, 500,000 words", "BM_NothingDue/500000", "BM_NothingDueBare/500000", 2.0);
VAMU_RATIO("hard queue, 50,000 words", "BM_HardQueue/50000", "BM_HardQueueBare/50000", 2.0);
VAMU_RATIO("hard queue, 500,000 words", "BM_HardQueue/500000", "BM_HardQueueBare/500000", 2.0);
VAMU_RATIO("statistics, 50,000 words", "BM_Statistics/50000", "BM_StatisticsBare/50000", 2.0);
VAMU_RATIO("statistics, 500,000 words", "BM_Statistics/500000", "BM_StatisticsBare/500000", 2.0);
VAMU_LATENCY("due queue, 50,000 words", dueLatencies.small, 0);
VAMU_LATENCY("due queue, 500,000 words", dueLatencies.large, 0);
VAMU_LATENCY("nothing due, 50,000 words", nothingDueLatencies.small, 0);
VAMU_LATENCY("nothing due, 500,000 words", nothingDueLatencies.large, 0);
VAMU_LATENCY("hard queue, 50,000 words", hardLatencies.small, 0);
VAMU_LATENCY("hard queue, 500,000 words", hardLatencies.large, 0);
VAMU_LATENCY("statistics, 50,000 words", statisticsLatencies.small, 0);
VAMU_LATENCY("statistics, 500,000 words", statisticsLatencies.large, 0);
VAMU_RATIO("word save with live statistics vs a bare save, 500,000 words",
           "BM_SaveWithLiveStatistics/500000", "BM_SaveBare/500000", 0);
// In microseconds: 1000 is one millisecond from the call to the emitted figures.
VAMU_TIME("word save until the live statistics, 500,000 words", "BM_SaveWithLiveStatistics/500000",
          1000.0);
VAMU_LATENCY("word save until the live statistics, 500,000 words", watchedSaveLatencies, 0);
