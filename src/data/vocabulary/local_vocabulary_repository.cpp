#include "data/vocabulary/local_vocabulary_repository.h"

#include <sqlite3.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include "core/exceptions.h"
#include "data/database/app_database.h"
#include "domain/language_constants.h"

using namespace Qt::StringLiterals;

namespace {

const QString kExampleSeparator = QStringLiteral("|||");

// Columns read into a word, in this order.
#define VAMU_WORD_COLUMNS                                                                    \
    "\"word_id\", \"word\", \"translation\", \"definition\", \"ipa\", \"audio_hint\", "      \
    "\"part_of_speech\", \"examples_json\", \"difficulty\", \"scenario_id\", \"interval\", " \
    "\"ease_factor\", \"repetitions\", \"next_review\", \"is_hard_word\""

// ?2: the normalised source code, or NULL for no source condition.
#define VAMU_SOURCE_MATCHES \
    "(?2 IS NULL OR \"source_language\" = ?2 OR \"source_language\" IS NULL)"

constexpr char kSelectIdByWordId[] =
    "SELECT \"id\" FROM \"local_vocabulary_word_table\" WHERE \"word_id\" = ?1";

constexpr char kInsertWord[] =
    "INSERT INTO \"local_vocabulary_word_table\" (\"word_id\", \"word\", \"translation\", "
    "\"definition\", \"ipa\", \"audio_hint\", \"part_of_speech\", \"examples_json\", "
    "\"grammar_json\", \"difficulty\", \"scenario_id\", \"interval\", \"ease_factor\", "
    "\"repetitions\", \"next_review\", \"is_hard_word\", \"target_language\", "
    "\"source_language\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, NULL, ?9, ?10, ?11, ?12, ?13, "
    "?14, ?15, ?16, ?17)";

constexpr char kUpdateWord[] =
    "UPDATE \"local_vocabulary_word_table\" SET \"word_id\" = ?1, \"word\" = ?2, "
    "\"translation\" = ?3, \"definition\" = ?4, \"ipa\" = ?5, \"audio_hint\" = ?6, "
    "\"part_of_speech\" = ?7, \"examples_json\" = ?8, \"grammar_json\" = NULL, "
    "\"difficulty\" = ?9, \"scenario_id\" = ?10, \"interval\" = ?11, \"ease_factor\" = ?12, "
    "\"repetitions\" = ?13, \"next_review\" = ?14, \"is_hard_word\" = ?15, "
    "\"target_language\" = ?16, \"source_language\" = ?17 WHERE \"id\" = ?18";

constexpr char kSelectAll[] =
    "SELECT " VAMU_WORD_COLUMNS
    " FROM \"local_vocabulary_word_table\" "
    "WHERE (\"target_language\" = ?1 OR \"target_language\" IS NULL) AND " VAMU_SOURCE_MATCHES;

// ?3: a JSON array of case-folded lemmas.
constexpr char kSelectByLemmas[] =
    "SELECT " VAMU_WORD_COLUMNS
    " FROM \"local_vocabulary_word_table\" "
    "WHERE (\"target_language\" = ?1 OR \"target_language\" IS NULL) AND " VAMU_SOURCE_MATCHES
    " AND vamu_fold(\"word\") IN (SELECT value FROM json_each(?3))";

// The two arms (this language, no language) each walk the queue index in order, and the
// compound merge stops after 20 rows. ?3: the current time in stored seconds.
constexpr char kSelectDue[] = "SELECT " VAMU_WORD_COLUMNS
                              " FROM \"local_vocabulary_word_table\" "
                              "WHERE \"target_language\" = ?1 AND " VAMU_SOURCE_MATCHES
                              " AND (\"next_review\" < ?3 OR \"next_review\" IS NULL) "
                              "UNION ALL SELECT " VAMU_WORD_COLUMNS
                              " FROM \"local_vocabulary_word_table\" "
                              "WHERE \"target_language\" IS NULL AND " VAMU_SOURCE_MATCHES
                              " AND (\"next_review\" < ?3 OR \"next_review\" IS NULL) "
                              "ORDER BY 15 DESC, 14 ASC, 12 ASC LIMIT 20";

constexpr char kSelectDueAnyLanguage[] =
    "SELECT " VAMU_WORD_COLUMNS
    " FROM \"local_vocabulary_word_table\" "
    "WHERE (\"next_review\" < ?3 OR \"next_review\" IS NULL) "
    "ORDER BY \"is_hard_word\" DESC, \"next_review\" ASC, \"ease_factor\" ASC LIMIT 20";

constexpr char kSelectHard[] =
    "SELECT " VAMU_WORD_COLUMNS
    " FROM \"local_vocabulary_word_table\" "
    "WHERE \"target_language\" = ?1 AND \"is_hard_word\" = 1 AND " VAMU_SOURCE_MATCHES
    " UNION ALL SELECT " VAMU_WORD_COLUMNS
    " FROM \"local_vocabulary_word_table\" "
    "WHERE \"target_language\" IS NULL AND \"is_hard_word\" = 1 AND " VAMU_SOURCE_MATCHES
    " ORDER BY 14 ASC, 12 ASC LIMIT 20";

constexpr char kSelectHardAnyLanguage[] =
    "SELECT " VAMU_WORD_COLUMNS
    " FROM \"local_vocabulary_word_table\" "
    "WHERE \"is_hard_word\" = 1 ORDER BY \"next_review\" ASC, \"ease_factor\" ASC LIMIT 20";

constexpr char kSelectStatsRows[] =
    "SELECT \"interval\", \"ease_factor\", \"next_review\" FROM \"local_vocabulary_word_table\" "
    "WHERE \"target_language\" = ?1";

constexpr char kCreateQueueIndex[] =
    "CREATE INDEX IF NOT EXISTS \"local_vocabulary_word_queue_idx\" ON "
    "\"local_vocabulary_word_table\" (\"target_language\", \"is_hard_word\" DESC, "
    "\"next_review\", \"ease_factor\", \"source_language\", \"interval\")";

constexpr char kCreateAnyLanguageQueueIndex[] =
    "CREATE INDEX IF NOT EXISTS \"local_vocabulary_word_any_language_queue_idx\" ON "
    "\"local_vocabulary_word_table\" (\"is_hard_word\" DESC, \"next_review\", \"ease_factor\")";

#undef VAMU_WORD_COLUMNS
#undef VAMU_SOURCE_MATCHES

// Case folding of every script, where SQLite's lower() folds only A to Z.
void foldFunction(sqlite3_context *context, int, sqlite3_value **arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(arguments[0]));
    const QByteArray folded =
        QString::fromUtf8(text, sqlite3_value_bytes(arguments[0])).toCaseFolded().toUtf8();
    sqlite3_result_text(context, folded.constData(), static_cast<int>(folded.size()),
                        SQLITE_TRANSIENT);
}

void registerFoldFunction(SqliteDatabase &db) {
    const int code =
        sqlite3_create_function_v2(db.handle(), "vamu_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   nullptr, foldFunction, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) db.fail(code);
}

// The look-up by lemmas; the connection learns the case-folding function the first time,
// which is when the statement is not yet compiled on it.
SqliteStatement lemmaStatement(SqliteDatabase &db) {
    try {
        return db.cached(kSelectByLemmas);
    } catch (const SqliteException &) {
        registerFoldFunction(db);
        return db.cached(kSelectByLemmas);
    }
}

std::optional<QString> sourceCondition(const std::optional<QString> &sourceLanguage) {
    if (!sourceLanguage || sourceLanguage->isEmpty()) return std::nullopt;
    return LanguageConstants::normalize(*sourceLanguage);
}

VocabularyWord readWord(const SqliteStatement &row) {
    VocabularyWord word;
    word.id = row.text(0);
    word.word = row.text(1);
    word.translation = row.text(2);
    word.definition = row.optionalText(3);
    word.ipa = row.optionalText(4);
    word.audioHint = row.optionalText(5);
    word.partOfSpeech = row.optionalText(6);
    if (const auto examples = row.optionalText(7))
        word.examples = examples->split(kExampleSeparator);
    word.cefrLevel = row.optionalText(8);
    word.scenarioId = row.optionalText(9);
    word.interval = row.integer(10);
    word.easeFactor = row.real(11);
    word.repetitions = row.integer(12);
    if (const auto next = row.optionalInteger(13))
        word.nextReview = AppDatabase::fromStoredSeconds(*next);
    word.isHardWord = row.integer(14) != 0;
    return word;
}

QList<VocabularyWord> readWords(SqliteStatement &statement) {
    QList<VocabularyWord> words;
    words.reserve(LocalVocabularyRepository::kQueueLimit);
    while (statement.step()) words.append(readWord(statement));
    return words;
}

void bindWord(SqliteStatement &statement, const VocabularyWord &word, const QString &target,
              const QString &source) {
    statement.bind(1, word.id)
        .bind(2, word.word)
        .bind(3, word.translation)
        .bind(4, word.definition)
        .bind(5, word.ipa)
        .bind(6, word.audioHint)
        .bind(7, word.partOfSpeech);
    if (word.examples.isEmpty())
        statement.bindNull(8);
    else
        statement.bind(8, word.examples.join(kExampleSeparator));
    statement.bind(9, word.cefrLevel)
        .bind(10, word.scenarioId)
        .bind(11, static_cast<std::int64_t>(word.interval))
        .bind(12, word.easeFactor)
        .bind(13, static_cast<std::int64_t>(word.repetitions));
    if (word.nextReview)
        statement.bind(14, AppDatabase::toStoredSeconds(*word.nextReview));
    else
        statement.bindNull(14);
    statement.bind(15, word.isHardWord).bind(16, target).bind(17, source);
}

void upsertWord(SqliteDatabase &db, const VocabularyWord &word, const QString &target,
                const QString &source) {
    std::optional<std::int64_t> rowId;
    {
        SqliteStatement find = db.cached(kSelectIdByWordId);
        find.bind(1, word.id);
        if (find.step()) rowId = find.integer(0);
    }
    if (rowId) {
        SqliteStatement update = db.cached(kUpdateWord);
        bindWord(update, word, target, source);
        update.bind(18, *rowId);
        update.run();
    } else {
        SqliteStatement insert = db.cached(kInsertWord);
        bindWord(insert, word, target, source);
        insert.run();
    }
}

}  // namespace

// Makes sure of the indexes once per connection of this repository (they live in the file,
// so a connection that merely looks like a former one loses nothing). Touched only by jobs,
// which run one at a time on the worker.
class LocalVocabularyRepository::ConnectionSetup final {
public:
    void ensure(SqliteDatabase &db) {
        if (db.handle() == _connection) return;
        LocalVocabularyRepository::ensureIndexes(db);
        _connection = db.handle();
    }

private:
    sqlite3 *_connection = nullptr;
};

namespace {

using ConnectionSetup = LocalVocabularyRepository::ConnectionSetup;

QCoro::Task<VocabularyStats> computeStats(QPointer<AppDatabase> database,
                                          std::shared_ptr<ConnectionSetup> setup, DateTime now,
                                          QString targetLanguage) {
    if (!database) throw StateError(u"The local database is closed"_s);
    auto job = [setup, now, targetLanguage](SqliteDatabase &db) {
        setup->ensure(db);
        VocabularyStatsTally tally(now);
        SqliteStatement rows = db.cached(kSelectStatsRows);
        rows.bind(1, targetLanguage);
        while (rows.step()) tally.add(rows.integer(0), rows.real(1), rows.optionalInteger(2));
        return tally.result();
    };
    co_return co_await database->run(std::move(job));
}

}  // namespace

// --- VocabularyStatsWatch --------------------------------------------------------------------

VocabularyStatsWatch::VocabularyStatsWatch(AppDatabase &database, Compute compute)
    : _compute(std::move(compute)) {
    connect(&database, &AppDatabase::tableChanged, this, [this](const QString &table) {
        if (table == QLatin1StringView(AppDatabaseSchema::kVocabularyWordTable)) refresh();
    });
    QTimer::singleShot(0, this, &VocabularyStatsWatch::refresh);
}

void VocabularyStatsWatch::refresh() {
    // A change during a computation asks for one more, so the last value is never stale.
    if (_computing) {
        _stale = true;
        return;
    }
    computeAndEmit();
}

QCoro::Task<> VocabularyStatsWatch::computeAndEmit() {
    QPointer self(this);
    _computing = true;
    do {
        _stale = false;
        try {
            const VocabularyStats stats = co_await _compute();
            if (!self) co_return;
            Q_EMIT statsChanged(stats);
        } catch (...) {
            if (!self) co_return;
            Q_EMIT statsFailed(describeException(std::current_exception()));
        }
        if (!self) co_return;
    } while (_stale);
    _computing = false;
}

// --- LocalVocabularyRepository ---------------------------------------------------------------

LocalVocabularyRepository::LocalVocabularyRepository(AppDatabase &database, const Clock &clock,
                                                     QObject *parent)
    : QObject(parent),
      _database(database),
      _clock(clock),
      _setup(std::make_shared<ConnectionSetup>()) {}

LocalVocabularyRepository::~LocalVocabularyRepository() = default;

void LocalVocabularyRepository::ensureIndexes(SqliteDatabase &db) {
    db.execute(kCreateQueueIndex);
    db.execute(kCreateAnyLanguageQueueIndex);
}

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
    QPointer self(this);
    QPointer database(&_database);
    const QString target = LanguageConstants::normalize(targetLanguage);
    const QString source = LanguageConstants::normalize(sourceLanguage);
    // Jobs are named locals: GCC 12 destroys lambda temporaries of a co_await twice.
    auto job = [words = std::move(words), target, source](SqliteDatabase &db) {
        SqliteTransaction transaction(db);
        for (const VocabularyWord &word : words) upsertWord(db, word, target, source);
        transaction.commit();
    };
    co_await _database.run(std::move(job));
    if (database)
        database->notifyTableChanged(QString::fromLatin1(AppDatabaseSchema::kVocabularyWordTable));
}

QCoro::Task<QList<VocabularyWord>> LocalVocabularyRepository::mergeAndSaveWords(
    QList<VocabularyWord> words, QString targetLanguage, QString sourceLanguage, WordMerge merge) {
    QPointer database(&_database);
    QJsonArray folded;
    for (const VocabularyWord &word : words)
        folded.append(word.word.toLower().trimmed().toCaseFolded());
    const QString foldedJson =
        QString::fromUtf8(QJsonDocument(folded).toJson(QJsonDocument::Compact));
    auto job = [given = std::move(words), join = std::move(merge),
                target = LanguageConstants::normalize(targetLanguage),
                source = LanguageConstants::normalize(sourceLanguage),
                foldedJson](SqliteDatabase &db) {
        SqliteTransaction transaction(db);
        QList<VocabularyWord> stored;
        if (!given.isEmpty()) {
            SqliteStatement statement = lemmaStatement(db);
            statement.bind(1, target).bind(2, sourceCondition(source)).bind(3, foldedJson);
            stored = readWords(statement);
        }
        QList<VocabularyWord> merged = join(given, stored);
        for (const VocabularyWord &word : merged) upsertWord(db, word, target, source);
        transaction.commit();
        return merged;
    };
    QList<VocabularyWord> saved = co_await _database.run(std::move(job));
    if (database && !saved.isEmpty())
        database->notifyTableChanged(QString::fromLatin1(AppDatabaseSchema::kVocabularyWordTable));
    co_return saved;
}

QCoro::Task<QList<VocabularyWord>> LocalVocabularyRepository::getAllWords(
    QString targetLanguage, std::optional<QString> sourceLanguage) {
    auto job = [target = std::move(targetLanguage),
                source = sourceCondition(sourceLanguage)](SqliteDatabase &db) {
        SqliteStatement statement = db.cached(kSelectAll);
        statement.bind(1, target).bind(2, source);
        return readWords(statement);
    };
    co_return co_await _database.run(std::move(job));
}

QCoro::Task<QList<VocabularyWord>> LocalVocabularyRepository::getWordsByLemmas(
    QStringList lemmas, QString targetLanguage, std::optional<QString> sourceLanguage) {
    if (lemmas.isEmpty()) co_return QList<VocabularyWord>();
    QJsonArray folded;
    for (const QString &lemma : lemmas) folded.append(lemma.toLower().trimmed().toCaseFolded());
    const QString foldedJson =
        QString::fromUtf8(QJsonDocument(folded).toJson(QJsonDocument::Compact));
    auto job = [target = LanguageConstants::normalize(targetLanguage),
                source = sourceCondition(sourceLanguage), foldedJson](SqliteDatabase &db) {
        SqliteStatement statement = lemmaStatement(db);
        statement.bind(1, target).bind(2, source).bind(3, foldedJson);
        return readWords(statement);
    };
    co_return co_await _database.run(std::move(job));
}

QCoro::Task<QList<VocabularyWord>> LocalVocabularyRepository::getDueWords(
    QString targetLanguage, std::optional<QString> sourceLanguage) {
    const std::int64_t now = AppDatabase::toStoredSeconds(_clock.now());
    auto job = [setup = _setup, target = std::move(targetLanguage),
                source = sourceCondition(sourceLanguage), now](SqliteDatabase &db) {
        setup->ensure(db);
        SqliteStatement statement =
            db.cached(target.isEmpty() ? kSelectDueAnyLanguage : kSelectDue);
        if (!target.isEmpty()) statement.bind(1, target).bind(2, source);
        statement.bind(3, now);
        return readWords(statement);
    };
    co_return co_await _database.run(std::move(job));
}

QCoro::Task<QList<VocabularyWord>> LocalVocabularyRepository::getHardWords(
    QString targetLanguage, std::optional<QString> sourceLanguage) {
    auto job = [setup = _setup, target = std::move(targetLanguage),
                source = sourceCondition(sourceLanguage)](SqliteDatabase &db) {
        setup->ensure(db);
        SqliteStatement statement =
            db.cached(target.isEmpty() ? kSelectHardAnyLanguage : kSelectHard);
        if (!target.isEmpty()) statement.bind(1, target).bind(2, source);
        return readWords(statement);
    };
    co_return co_await _database.run(std::move(job));
}

QCoro::Task<VocabularyStats> LocalVocabularyRepository::computeStatistics(QString targetLanguage) {
    return computeStats(QPointer(&_database), _setup, _clock.now(),
                        LanguageConstants::normalize(targetLanguage));
}

std::unique_ptr<VocabularyStatsWatch> LocalVocabularyRepository::watchStatistics(
    QString targetLanguage) {
    const Clock &clock = _clock;
    return std::make_unique<VocabularyStatsWatch>(
        _database, [database = QPointer(&_database), setup = _setup, &clock,
                    target = LanguageConstants::normalize(targetLanguage)] {
            return computeStats(database, setup, clock.now(), target);
        });
}
