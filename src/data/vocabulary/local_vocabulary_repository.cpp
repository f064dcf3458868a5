/*
 * Keeps the learner's words in the local database and publishes statistics about them. Reads and
 * writes are packed into jobs that own copies of their arguments and run through AppDatabase::run,
 * while the calling coroutine waits. A write commits its transaction, then moves the figures in
 * the connection's VocabularyStatsLedger, and only after the job has ended announces the table
 * change. That signal makes a VocabularyStatsWatch compute again from the ledger, so the order
 * commit, ledger, notification must be kept.
 */
#include "data/vocabulary/local_vocabulary_repository.h"

#include <QHash>
#include <QTimer>

#include "core/exceptions.h"
#include "core/text_case.h"
#include "data/database/app_database.h"
#include "data/database/local_vocabulary_word_table.h"
#include "data/vocabulary/vocabulary_stats_ledger.h"
#include "domain/language_constants.h"

using namespace Qt::StringLiterals;

// getDueWords and getHardWords pass no limit to the table, so the public constant is only a
// promise; this stops the build if one of the two is changed alone.
static_assert(LocalVocabularyRepository::kQueueLimit == LocalVocabularyWordTable::kQueueLimit);

namespace {

// Joins the examples into one column and splits them again: "a" and "b" are stored as "a|||b".
// Changing it would make rows already stored read back as a single example.
const QString kExampleSeparator = QStringLiteral("|||");

// A missing and an empty code both become nullopt, which the table queries take as no source
// filter; any other code is normalised to match the form in which it was written.
std::optional<QString> sourceCondition(const std::optional<QString> &sourceLanguage) {
    if (!sourceLanguage || sourceLanguage->isEmpty()) return std::nullopt;
    return LanguageConstants::normalize(*sourceLanguage);
}

// Every column but the row id; grammar is never stored.
LocalVocabularyWordTableCompanion rowOf(const VocabularyWord &word, const QString &target,
                                        const QString &source) {
    LocalVocabularyWordTableCompanion row;
    row.wordId = word.id;
    row.word = word.word;
    row.translation = word.translation;
    row.definition = word.definition;
    row.ipa = word.ipa;
    row.audioHint = word.audioHint;
    row.partOfSpeech = word.partOfSpeech;
    // An empty list is stored as null, because splitting an empty string would give back one empty
    // example instead of none.
    row.examplesJson =
        word.examples.isEmpty() ? std::optional<QString>() : word.examples.join(kExampleSeparator);
    // An explicit null also clears grammar that an updated row still holds; mergeAndSaveWords
    // counts on this when it rewrites such rows.
    row.grammarJson = ColumnValue<QString>::null();
    row.difficulty = word.cefrLevel;
    row.scenarioId = word.scenarioId;
    row.interval = std::int64_t{word.interval};
    row.easeFactor = word.easeFactor;
    row.repetitions = std::int64_t{word.repetitions};
    row.nextReview = word.nextReview;
    row.isHardWord = word.isHardWord;
    row.targetLanguage = target;
    row.sourceLanguage = source;
    return row;
}

// Takes the row by value so that its strings can be moved out; a caller that still needs the row
// passes a copy. The row's languages and grammar are not carried over, so code that compares them
// must look at the row itself.
VocabularyWord wordOf(LocalVocabularyWordTableData row) {
    VocabularyWord word;
    word.id = std::move(row.wordId);
    word.word = std::move(row.word);
    word.translation = std::move(row.translation);
    word.definition = std::move(row.definition);
    word.ipa = std::move(row.ipa);
    word.audioHint = std::move(row.audioHint);
    word.partOfSpeech = std::move(row.partOfSpeech);
    if (row.examplesJson) word.examples = row.examplesJson->split(kExampleSeparator);
    word.cefrLevel = std::move(row.difficulty);
    word.scenarioId = std::move(row.scenarioId);
    word.interval = row.interval;
    word.easeFactor = row.easeFactor;
    word.repetitions = row.repetitions;
    word.nextReview = row.nextReview;
    word.isHardWord = row.isHardWord;
    return word;
}

QList<VocabularyWord> wordsOf(QList<LocalVocabularyWordTableData> rows) {
    QList<VocabularyWord> words;
    words.reserve(rows.size());
    for (LocalVocabularyWordTableData &row : rows) words.append(wordOf(std::move(row)));
    return words;
}

// Both overloads convert the review time with toStoredSeconds, so a figure taken from a row and
// one taken from a word are in the same unit. A word without a review time stays without one.
VocabularyStatsRow statsRowOf(const LocalVocabularyWordTableData &row) {
    return {row.targetLanguage, row.interval, row.easeFactor,
            row.nextReview ? std::optional(AppDatabase::toStoredSeconds(*row.nextReview))
                           : std::nullopt};
}

// A word does not know its language, so the caller passes the normalised target that it writes to
// the row.
VocabularyStatsRow statsRowOf(const VocabularyWord &word, const QString &target) {
    return {target, word.interval, word.easeFactor,
            word.nextReview ? std::optional(AppDatabase::toStoredSeconds(*word.nextReview))
                            : std::nullopt};
}

using StatsChanges = std::vector<std::pair<std::optional<VocabularyStatsRow>, VocabularyStatsRow>>;

// Inserts or updates each word by its id inside the caller's transaction; answers the kept
// figures' changes, to be applied once the transaction commits.
StatsChanges upsertWords(SqliteDatabase &db, const QList<VocabularyWord> &words,
                         const QString &target, const QString &source) {
    StatsChanges changes;
    changes.reserve(static_cast<size_t>(words.size()));
    for (const VocabularyWord &word : words) {
        // The lookup sees earlier writes of the same batch. If a new id occurs twice, with
        // intervals 1 and 6, the first is inserted and the second updates it; the changes are then
        // none to 1 and 1 to 6, which leaves one word at 6.
        const auto existing = LocalVocabularyWordTable::selectByWordId(db, word.id);
        const LocalVocabularyWordTableCompanion row = rowOf(word, target, source);
        if (existing) {
            LocalVocabularyWordTable::updateById(db, existing->id, row);
        } else {
            LocalVocabularyWordTable::insert(db, row);
        }
        // `existing` was read before the update, so it still holds the old figures, including the
        // old language if the word has moved to another one.
        changes.emplace_back(existing ? std::optional(statsRowOf(*existing)) : std::nullopt,
                             statsRowOf(word, target));
    }
    return changes;
}

// Must run inside the database job, after the commit: the ledger is attached to the connection,
// and a transaction that failed must not reach it.
void applyStatsChanges(SqliteDatabase &db, const StatsChanges &changes) {
    auto &ledger = db.attached<VocabularyStatsLedger>();
    for (const auto &[before, after] : changes) ledger.replace(before, after);
}

// With `kept` the figures come from the connection's ledger; without it, a fresh tally goes over
// the language's rows and leaves the ledger alone. `now` is fixed by the caller, so time spent
// waiting for the worker does not shift the result.
QCoro::Task<VocabularyStats> computeStats(QPointer<AppDatabase> database, DateTime now,
                                          QString targetLanguage, bool kept) {
    if (!database) throw StateError(u"The local database is closed"_s);
    auto job = [at = now, language = targetLanguage, fromLedger = kept](SqliteDatabase &db) {
        if (fromLedger) return db.attached<VocabularyStatsLedger>().current(db, language, at);
        VocabularyStatsTally tally(at);
        LocalVocabularyWordTable::tallyLanguage(db, language, tally);
        return tally.result();
    };
    co_return co_await database->run(std::move(job));
}

}  // namespace

// --- VocabularyStatsWatch --------------------------------------------------------------------

VocabularyStatsWatch::VocabularyStatsWatch(AppDatabase &database, Compute compute)
    : _compute(std::move(compute)) {
    // Passing `this` as context ends the connection together with the watch. Changes of other
    // tables are ignored.
    connect(&database, &AppDatabase::tableChanged, this, [this](const QString &table) {
        if (table == QLatin1StringView(AppDatabaseSchema::kVocabularyWordTable)) refresh();
    });
    QTimer::singleShot(0, this, &VocabularyStatsWatch::refresh);
}

void VocabularyStatsWatch::refresh() {
    // A change during a computation asks for one more, so the last value is never stale.
    if (_computing) {
        // Several changes during one computation set the same flag, so three of them cost one
        // further run, not three.
        _stale = true;
        return;
    }
    computeAndEmit();
}

QCoro::Task<> VocabularyStatsWatch::computeAndEmit() {
    // Taken before the first suspension and kept in the coroutine frame, because the watch may be
    // destroyed while the computation is awaited. Members may be touched after a suspension only
    // once check() has passed.
    const Lifetime::Watch alive = _lifetime.watch();
    _computing = true;
    do {
        // Cleared before the computation starts, so a change that arrives during the await sets it
        // again and is not lost.
        _stale = false;
        try {
            const VocabularyStats stats = co_await _compute();
            alive.check();
            Q_EMIT statsChanged(stats);
        } catch (...) {
            // The failure caught here may come from the check after the await, so the watch is
            // checked again before anything is emitted from it.
            alive.check();
            Q_EMIT statsFailed(describeException(std::current_exception()));
        }
        // A slot connected to either signal may have deleted the watch, and the loop condition is
        // about to read a member.
        alive.check();
    } while (_stale);
    // Nothing suspends between the last test of _stale and this line, so no change can slip in
    // between and go unanswered.
    _computing = false;
}

// --- LocalVocabularyRepository ---------------------------------------------------------------

LocalVocabularyRepository::LocalVocabularyRepository(AppDatabase &database, const Clock &clock,
                                                     QObject *parent)
    : QObject(parent), _database(database), _clock(clock) {}

LocalVocabularyRepository::~LocalVocabularyRepository() = default;

QCoro::Task<> LocalVocabularyRepository::saveWord(VocabularyWord word, QString targetLanguage,
                                                  QString sourceLanguage) {
    QList<VocabularyWord> words;
    words.append(std::move(word));
    co_await saveWords(std::move(words), std::move(targetLanguage), std::move(sourceLanguage));
}

QCoro::Task<> LocalVocabularyRepository::saveWordsBatch(QList<VocabularyWord> words,
                                                        QString targetLanguage,
                                                        QString sourceLanguage) {
    co_await saveWords(std::move(words), std::move(targetLanguage), std::move(sourceLanguage));
}

QCoro::Task<> LocalVocabularyRepository::saveAll(QList<VocabularyWord> words,
                                                 QString targetLanguage, QString sourceLanguage) {
    co_await saveWords(std::move(words), std::move(targetLanguage), std::move(sourceLanguage));
}

QCoro::Task<> LocalVocabularyRepository::saveWords(QList<VocabularyWord> words,
                                                   QString targetLanguage, QString sourceLanguage) {
    // After the await neither the repository nor the database is certain to exist, so the
    // notification goes through this local guarded pointer and not through the member.
    QPointer database(&_database);
    const QString target = LanguageConstants::normalize(targetLanguage);
    const QString source = LanguageConstants::normalize(sourceLanguage);
    auto job = [words = std::move(words), target, source](SqliteDatabase &db) {
        SqliteTransaction transaction(db);
        const StatsChanges changes = upsertWords(db, words, target, source);
        transaction.commit();
        // Only what was committed moves the kept figures.
        applyStatsChanges(db, changes);
    };
    // If the job throws, the coroutine leaves here and no change is announced. An empty list still
    // runs and is announced, unlike in mergeAndSaveWords.
    co_await _database.run(std::move(job));
    if (database)
        database->notifyTableChanged(QString::fromLatin1(AppDatabaseSchema::kVocabularyWordTable));
}

QCoro::Task<QList<VocabularyWord>> LocalVocabularyRepository::mergeAndSaveWords(
    QList<VocabularyWord> words, QString targetLanguage, QString sourceLanguage, WordMerge merge) {
    QPointer database(&_database);
    // Lemmas are folded exactly as in getWordsByLemmas, so both find the same rows. This has to
    // happen before `words` is moved into the job below.
    QStringList folded;
    for (const VocabularyWord &word : words)
        folded.append(TextCase::folded(TextCase::lower(word.word).trimmed()));
    struct Saved {
        QList<VocabularyWord> words;
        bool written = false;
    };
    auto job = [given = std::move(words), join = std::move(merge),
                target = LanguageConstants::normalize(targetLanguage),
                source = LanguageConstants::normalize(sourceLanguage),
                folded = std::move(folded)](SqliteDatabase &db) {
        SqliteTransaction transaction(db);
        // With no words given the query is skipped, but the join still runs, on two empty lists.
        QList<LocalVocabularyWordTableData> rows;
        if (!given.isEmpty())
            rows = LocalVocabularyWordTable::selectByFoldedWords(db, target,
                                                                 sourceCondition(source), folded);
        // Each row is turned into a word once: the join reads it and the comparison below
        // reuses it.
        QList<VocabularyWord> known;
        known.reserve(rows.size());
        // Maps a word id to its index, which is valid in both `rows` and `known`; the two lists
        // must stay parallel.
        QHash<QString, qsizetype> rowsById;
        rowsById.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            known.append(wordOf(rows.at(i)));
            rowsById.insert(rows.at(i).wordId, i);
        }
        Saved saved{join(given, known)};
        // A word read just now is written only when the join changed it, so a lesson opened
        // again rewrites nothing; other words go by their id.
        StatsChanges changes;
        QList<VocabularyWord> others;
        for (const VocabularyWord &word : saved.words) {
            const auto found = rowsById.constFind(word.id);
            if (found == rowsById.cend()) {
                others.append(word);
                continue;
            }
            const LocalVocabularyWordTableData *row = &rows.at(*found);
            // `known` lacks grammar and languages, so these are compared on the row. A row without
            // a source language that the lookup let through is therefore rewritten with the
            // source, even if the word itself is equal.
            if (!row->grammarJson && row->targetLanguage == target &&
                row->sourceLanguage == source && known.at(*found) == word)
                continue;
            LocalVocabularyWordTable::updateById(db, row->id, rowOf(word, target, source));
            changes.emplace_back(statsRowOf(*row), statsRowOf(word, target));
        }
        // An id the lookup did not return may still be in the table, under another text or
        // language, so these words need the lookup by id and not a plain insert.
        const StatsChanges byId = upsertWords(db, others, target, source);
        changes.insert(changes.end(), byId.cbegin(), byId.cend());
        transaction.commit();
        applyStatsChanges(db, changes);
        saved.written = !changes.empty();
        return saved;
    };
    Saved saved = co_await _database.run(std::move(job));
    // Staying silent when nothing was written spares the statistics watches a needless
    // computation.
    if (database && saved.written)
        database->notifyTableChanged(QString::fromLatin1(AppDatabaseSchema::kVocabularyWordTable));
    co_return std::move(saved.words);
}

QCoro::Task<QList<VocabularyWord>> LocalVocabularyRepository::getAllWords(
    QString targetLanguage, std::optional<QString> sourceLanguage) {
    auto job = [target = std::move(targetLanguage),
                source = sourceCondition(sourceLanguage)](SqliteDatabase &db) {
        return wordsOf(LocalVocabularyWordTable::selectByLanguage(db, target, source));
    };
    co_return co_await _database.run(std::move(job));
}

QCoro::Task<QList<VocabularyWord>> LocalVocabularyRepository::getWordsByLemmas(
    QStringList lemmas, QString targetLanguage, std::optional<QString> sourceLanguage) {
    // Without lemmas nothing can match, so no job is queued.
    if (lemmas.isEmpty()) co_return QList<VocabularyWord>();
    QStringList folded;
    for (const QString &lemma : lemmas)
        folded.append(TextCase::folded(TextCase::lower(lemma).trimmed()));
    auto job = [target = LanguageConstants::normalize(targetLanguage),
                source = sourceCondition(sourceLanguage), folded](SqliteDatabase &db) {
        return wordsOf(LocalVocabularyWordTable::selectByFoldedWords(db, target, source, folded));
    };
    co_return co_await _database.run(std::move(job));
}

QCoro::Task<QList<VocabularyWord>> LocalVocabularyRepository::getDueWords(
    QString targetLanguage, std::optional<QString> sourceLanguage) {
    // The clock is read before the job is queued, and the time is converted to the seconds in
    // which review times are stored.
    const std::int64_t now = AppDatabase::toStoredSeconds(_clock.now());
    auto job = [target = std::move(targetLanguage), source = sourceCondition(sourceLanguage),
                now](SqliteDatabase &db) {
        return wordsOf(LocalVocabularyWordTable::selectDue(db, target, source, now));
    };
    co_return co_await _database.run(std::move(job));
}

QCoro::Task<QList<VocabularyWord>> LocalVocabularyRepository::getHardWords(
    QString targetLanguage, std::optional<QString> sourceLanguage) {
    auto job = [target = std::move(targetLanguage),
                source = sourceCondition(sourceLanguage)](SqliteDatabase &db) {
        return wordsOf(LocalVocabularyWordTable::selectHard(db, target, source));
    };
    co_return co_await _database.run(std::move(job));
}

// Passes false for `kept`, so the figures are counted from the rows on every call and do not
// depend on the ledger.
QCoro::Task<VocabularyStats> LocalVocabularyRepository::computeStatistics(QString targetLanguage) {
    return computeStats(QPointer(&_database), _clock.now(),
                        LanguageConstants::normalize(targetLanguage), false);
}

std::unique_ptr<VocabularyStatsWatch> LocalVocabularyRepository::watchStatistics(
    QString targetLanguage) {
    // The lambda refers to the clock itself, not to the repository, so the clock must outlive the
    // watch while the repository need not. The database is held by a guarded pointer: once it is
    // gone, a computation fails with StateError, which the watch reports through statsFailed.
    const Clock &clock = _clock;
    return std::make_unique<VocabularyStatsWatch>(
        _database, [database = QPointer(&_database), &clock,
                    target = LanguageConstants::normalize(targetLanguage)] {
            // The time is read for each computation, so a long-lived watch notices that a new day
            // has begun.
            return computeStats(database, clock.now(), target, true);
        });
}

#include "moc_local_vocabulary_repository.cpp"
