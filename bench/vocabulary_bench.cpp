// The local vocabulary store with 50,000 words of one learner: the due queue, the hard queue
// and the statistics through the repository (worker thread, mapping, coroutine hand-off),
// against the bare indexed SQL of the same questions on the same file in the same run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "core/clock.h"
#include "core/current_user.h"
#include "core/documents_directory.h"
#include "data/database/app_database.h"
#include "data/database/sqlite.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "support/await_task.h"
#include "support/ratio.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kWords = 50'000;

class BenchUser final : public CurrentUser {
public:
    QCoro::Task<QString> sub() override { co_return u"bench-learner"_s; }
};

QList<VocabularyWord> benchWords(const DateTime &now) {
    QList<VocabularyWord> words;
    words.reserve(kWords);
    for (int i = 0; i < kWords; ++i) {
        VocabularyWord word;
        word.id = u"w-%1"_s.arg(i);
        word.word = u"Wort%1"_s.arg(i);
        word.translation = u"word %1"_s.arg(i);
        word.partOfSpeech = u"noun"_s;
        word.examples = {u"Das ist Wort %1. | This is word %1."_s.arg(i)};
        word.interval = i % 40;
        word.easeFactor = 1.3 + (i % 18) * 0.1;
        word.repetitions = i % 7;
        // One in ten never scheduled; the rest spread over two months around today.
        if (i % 10 != 0) word.nextReview = now.addSeconds((i % 86'400) * 60 - 30LL * 86'400);
        word.isHardWord = i % 10 == 3;
        words.append(word);
    }
    return words;
}

struct Store {
    QTemporaryDir folder;
    FixedDocumentsDirectory documents{folder.path()};
    BenchUser user;
    FixedClock clock{DateTime::local(2024, 6, 10, 12)};
    AppDatabase database{documents, user};
    LocalVocabularyRepository repository{database, clock};
    SqliteDatabase bare;

    Store() {
        awaitPolling(repository.saveWordsBatch(benchWords(clock.now()), u"de"_s, u"en"_s));
        // Creates the indexes the queries use, before either side is measured.
        (void)awaitPolling(repository.getDueWords(u"de"_s, u"en"_s));
        bare = SqliteDatabase(database.filePath());
    }
};

Store &store() {
    static Store instance;
    return instance;
}

const char kBareDue[] =
    "SELECT word_id, word, translation, definition, ipa, audio_hint, part_of_speech, "
    "examples_json, difficulty, scenario_id, interval, ease_factor, repetitions, next_review, "
    "is_hard_word FROM local_vocabulary_word_table WHERE target_language = ?1 "
    "AND (next_review < ?2 OR next_review IS NULL) "
    "ORDER BY is_hard_word DESC, next_review ASC, ease_factor ASC LIMIT 20";

const char kBareHard[] =
    "SELECT word_id, word, translation, definition, ipa, audio_hint, part_of_speech, "
    "examples_json, difficulty, scenario_id, interval, ease_factor, repetitions, next_review, "
    "is_hard_word FROM local_vocabulary_word_table WHERE target_language = ?1 "
    "AND is_hard_word = 1 ORDER BY next_review ASC, ease_factor ASC LIMIT 20";

// The same figures in one aggregate: ?2.. ?9 are the local midnights of today and the
// next eight days.
const char kBareStats[] =
    "SELECT SUM(interval BETWEEN 1 AND 21), SUM(interval >= 22), "
    "SUM(interval >= 1 AND ease_factor > 2.5), SUM(interval >= 1), "
    "SUM(next_review >= ?2 AND next_review < ?3), SUM(next_review >= ?3 AND next_review < ?4), "
    "SUM(next_review >= ?4 AND next_review < ?5), SUM(next_review >= ?5 AND next_review < ?6), "
    "SUM(next_review >= ?6 AND next_review < ?7), SUM(next_review >= ?7 AND next_review < ?8), "
    "SUM(next_review >= ?8 AND next_review < ?9) "
    "FROM local_vocabulary_word_table WHERE target_language = ?1";

void readRows(SqliteStatement &statement) {
    while (statement.step()) {
        for (int column = 0; column < 15; ++column) {
            QString text = statement.text(column);
            benchmark::DoNotOptimize(text);
        }
    }
}

// The hand-off alone: an empty job to the worker and back.
void BM_EmptyJob(benchmark::State &state) {
    Store &s = store();
    for (auto _ : state) {
        int value = awaitPolling(s.database.run([](SqliteDatabase &) { return 1; }));
        benchmark::DoNotOptimize(value);
    }
}

void BM_DueQueue(benchmark::State &state) {
    Store &s = store();
    for (auto _ : state) {
        QList<VocabularyWord> words = awaitPolling(s.repository.getDueWords(u"de"_s, u"en"_s));
        if (words.size() != 20) state.SkipWithError("wrong queue size");
        benchmark::DoNotOptimize(words);
    }
}

void BM_DueQueueBaseline(benchmark::State &state) {
    Store &s = store();
    const std::int64_t now = AppDatabase::toStoredSeconds(s.clock.now());
    for (auto _ : state) {
        SqliteStatement statement = s.bare.prepare(kBareDue);
        statement.bind(1, u"de"_s).bind(2, now);
        readRows(statement);
    }
}

void BM_HardQueue(benchmark::State &state) {
    Store &s = store();
    for (auto _ : state) {
        QList<VocabularyWord> words = awaitPolling(s.repository.getHardWords(u"de"_s, u"en"_s));
        if (words.size() != 20) state.SkipWithError("wrong queue size");
        benchmark::DoNotOptimize(words);
    }
}

void BM_HardQueueBaseline(benchmark::State &state) {
    Store &s = store();
    for (auto _ : state) {
        SqliteStatement statement = s.bare.prepare(kBareHard);
        statement.bind(1, u"de"_s);
        readRows(statement);
    }
}

void BM_Statistics(benchmark::State &state) {
    Store &s = store();
    for (auto _ : state) {
        VocabularyStats stats = awaitPolling(s.repository.computeStatistics(u"de"_s));
        benchmark::DoNotOptimize(stats);
    }
}

void BM_StatisticsBaseline(benchmark::State &state) {
    Store &s = store();
    for (auto _ : state) {
        const QDate today = s.clock.now().toLocal().date();
        SqliteStatement statement = s.bare.prepare(kBareStats);
        statement.bind(1, u"de"_s);
        for (int day = 0; day <= 7; ++day)
            statement.bind(2 + day, static_cast<std::int64_t>(
                                        today.addDays(day).startOfDay().toSecsSinceEpoch()));
        while (statement.step())
            for (int column = 0; column < 11; ++column) {
                std::int64_t value = statement.integer(column);
                benchmark::DoNotOptimize(value);
            }
    }
}

}  // namespace

BENCHMARK(BM_EmptyJob)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DueQueue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DueQueueBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HardQueue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HardQueueBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Statistics)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatisticsBaseline)->Unit(benchmark::kMicrosecond);

VAMU_RATIO("due queue of 20", "BM_DueQueue", "BM_DueQueueBaseline", 2.0);
VAMU_RATIO("hard queue", "BM_HardQueue", "BM_HardQueueBaseline", 2.0);
VAMU_RATIO("statistics", "BM_Statistics", "BM_StatisticsBaseline", 5.0);
