/*
 * Stores vocabulary words and answers the look-ups, review queues and statistics made from them.
 * Rows without a target language count for every language in the look-ups and queues, but not in
 * the tally. The due queue is put together from small sorted range queries, joined by dueRows()
 * and merged by dueBefore(), while the hard queue is one statement. Those sort orders have to
 * agree, or the merge gives a wrong queue. Look-up by folded words relies on an SQL function that
 * is registered on the connection when first needed. Writes pass validateIntegrity() before the
 * shared CompanionSql.
 */
#include "data/database/local_vocabulary_word_table.h"

#include <sqlite3.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <string_view>

#include "data/database/app_database.h"
#include "data/database/app_database_schema.h"
#include "data/database/companion_sql.h"
#include "data/database/table_integrity.h"
#include "domain/record_text.h"
#include "domain/vocabulary_stats.h"

using namespace Qt::StringLiterals;
namespace WordColumns = AppDatabaseSchema::VocabularyWordColumns;

namespace {

// Made once, on first use, and shared by insert() and updateById(). The names follow the order of
// the columns in the table's select list below; the last argument is the key column.
const CompanionSql &writesLocalVocabularyWordTable() {
    static const CompanionSql sql(
        AppDatabaseSchema::kVocabularyWordTable,
        {WordColumns::kId, WordColumns::kWordId, WordColumns::kWord, WordColumns::kTranslation,
         WordColumns::kDefinition, WordColumns::kIpa, WordColumns::kAudioHint,
         WordColumns::kPartOfSpeech, WordColumns::kExamplesJson, WordColumns::kGrammarJson,
         WordColumns::kDifficulty, WordColumns::kScenarioId, WordColumns::kInterval,
         WordColumns::kEaseFactor, WordColumns::kRepetitions, WordColumns::kNextReview,
         WordColumns::kIsHardWord, WordColumns::kTargetLanguage, WordColumns::kSourceLanguage},
        WordColumns::kId);
    return sql;
}

// The order of these columns is relied on twice: map() reads them by offset, and the hard queue
// sorts by their numbers, counted from 1. There 14 is ease_factor and 16 is next_review, so a
// column added before them shifts both. The trailing space lets a WHERE follow directly.
#define VAMU_ROW                                                                                \
    "SELECT \"id\", \"word_id\", \"word\", \"translation\", \"definition\", \"ipa\", "          \
    "\"audio_hint\", \"part_of_speech\", \"examples_json\", \"grammar_json\", \"difficulty\", " \
    "\"scenario_id\", \"interval\", \"ease_factor\", \"repetitions\", \"next_review\", "        \
    "\"is_hard_word\", \"target_language\", \"source_language\" FROM "                          \
    "\"local_vocabulary_word_table\" "
// ?2: the source code.
#define VAMU_SOURCE "(\"source_language\" = ?2 OR \"source_language\" IS NULL)"

constexpr char kSelectByWordId[] = VAMU_ROW "WHERE \"word_id\" = ?1";
// The IS NULL branch lets words without a language show up under every target. The parentheses
// matter once a further AND follows, as AND binds tighter than OR.
constexpr char kSelectByLanguage[] =
    VAMU_ROW "WHERE (\"target_language\" = ?1 OR \"target_language\" IS NULL)";
constexpr char kSelectByLanguageAndSource[] =
    VAMU_ROW "WHERE (\"target_language\" = ?1 OR \"target_language\" IS NULL) AND " VAMU_SOURCE;
// ?3: a JSON array of case-folded words.
constexpr char kSelectByFoldedWords[] = VAMU_ROW
    "WHERE (\"target_language\" = ?1 OR \"target_language\" IS NULL) AND "
    "(?2 IS NULL OR \"source_language\" = ?2 OR \"source_language\" IS NULL) AND "
    "vamu_fold(\"word\") IN (SELECT value FROM json_each(?3))";
// Compares by equality alone, so rows without a target language are not counted, unlike in the
// look-ups above. Only the three columns the tally takes are read.
constexpr char kTallyLanguage[] =
    "SELECT \"interval\", \"ease_factor\", \"next_review\" FROM \"local_vocabulary_word_table\" "
    "WHERE \"target_language\" = ?1";

// The queues read the queue indexes in order. Each statement of the due queue reads one range
// of an index (one language or none, hard or not, never scheduled or due before ?3), the ranges
// in queue order, each up to the rows still wanted (?4): whether many words are due or none,
// no statement scans. ?1: the target, ?2: the source.
enum class Languages { Target, None, Any };

// Each condition ends in AND so that it can stand directly in front of the next one; for Any the
// text is empty and the WHERE begins with the hard-word test.
QByteArray languageCondition(Languages languages) {
    switch (languages) {
        case Languages::Target:
            return "\"target_language\" = ?1 AND ";
        case Languages::None:
            return "\"target_language\" IS NULL AND ";
        case Languages::Any:
            break;
    }
    return {};
}

// [languages][with source][hard first][never scheduled first]
const char *dueRange(Languages languages, bool withSource, bool hard, bool neverScheduled) {
    // All 24 texts (3 x 2 x 2 x 2) are made on the first call and kept for the life of the
    // program. The function hands out bare pointers into them, so they must not be temporaries.
    static const auto texts = [] {
        // The outermost size is the number of Languages values, which serve as indexes. A new
        // value needs a larger array and a place in the loop below.
        std::array<std::array<std::array<std::array<QByteArray, 2>, 2>, 2>, 3> made;
        for (const Languages languages : {Languages::Target, Languages::None, Languages::Any})
            for (const bool source : {false, true})
                for (const bool hardWords : {false, true})
                    for (const bool never : {false, true}) {
                        // For Target without a source, hard and never scheduled, the condition
                        // reads "target_language" = ?1 AND "is_hard_word" = 1 AND "next_review" IS
                        // NULL. The parameters are numbered, so the limit stays ?4 even where ?2
                        // or ?3 does not occur. Within one range only next review and ease are
                        // left to sort by, since the hard flag and the scheduled state are fixed.
                        made[static_cast<size_t>(languages)][source][hardWords][never] =
                            VAMU_ROW "WHERE " + languageCondition(languages) +
                            "\"is_hard_word\" = " + (hardWords ? "1" : "0") +
                            (never ? " AND \"next_review\" IS NULL" : " AND \"next_review\" < ?3") +
                            (source ? " AND " VAMU_SOURCE : "") +
                            " ORDER BY \"next_review\", \"ease_factor\" LIMIT ?4";
                    }
        return made;
    }();
    return texts[static_cast<size_t>(languages)][withSource][hard][neverScheduled].constData();
}

// The hard queue of the target and of rows without a language, merged by next review and ease.
const char *hardQueue(bool anyLanguage, bool withSource) {
    // There is no test against the current time, so hard words whose review lies in the future are
    // included. SQLite sorts NULL first in ascending order, which puts never scheduled words at
    // the front.
    static const QByteArray any =
        VAMU_ROW "WHERE \"is_hard_word\" = 1 ORDER BY \"next_review\", \"ease_factor\" LIMIT 20";
    // A row can't match both halves, since one wants a given language and the other NULL, so UNION
    // ALL brings no duplicates. ORDER BY and LIMIT apply to the joined result, not to the second
    // half alone. The numbers stand for next_review (16) and ease_factor (14) in the select list.
    static const QByteArray language =
        VAMU_ROW "WHERE \"target_language\" = ?1 AND \"is_hard_word\" = 1 UNION ALL " VAMU_ROW
                 "WHERE \"target_language\" IS NULL AND \"is_hard_word\" = 1 "
                 "ORDER BY 16, 14 LIMIT 20";
    static const QByteArray languageAndSource =
        VAMU_ROW "WHERE \"target_language\" = ?1 AND \"is_hard_word\" = 1 AND " VAMU_SOURCE
                 " UNION ALL " VAMU_ROW
                 "WHERE \"target_language\" IS NULL AND \"is_hard_word\" = 1 AND " VAMU_SOURCE
                 " ORDER BY 16, 14 LIMIT 20";
    // The limit is written as a literal in the texts above; this stops the build if the constant
    // changes without them.
    static_assert(LocalVocabularyWordTable::kQueueLimit == 20);
    if (anyLanguage) return any.constData();
    return withSource ? languageAndSource.constData() : language.constData();
}

#undef VAMU_ROW
#undef VAMU_SOURCE

QList<LocalVocabularyWordTableData> readRowsLocalVocabularyWordTable(SqliteStatement &statement,
                                                                     qsizetype expected = 0) {
    QList<LocalVocabularyWordTableData> rows;
    // A size hint that avoids regrowing the list; more or fewer rows than expected are still read
    // correctly.
    rows.reserve(expected);
    while (statement.step()) rows.append(LocalVocabularyWordTable::map(statement));
    return rows;
}

// The due rows of one language condition in queue order, at most `limit`.
QList<LocalVocabularyWordTableData> dueRows(SqliteDatabase &db, Languages languages,
                                            const QString &target,
                                            const std::optional<QString> &source,
                                            std::int64_t nowSeconds, int limit) {
    QList<LocalVocabularyWordTableData> rows;
    // The loops run through the ranges in queue order: hard and never scheduled, hard and due,
    // then the same two for other words. Appending sorted ranges in this order gives a list sorted
    // as dueBefore() demands. With a limit of 20 and 12 rows from the first range, the second may
    // add at most 8; if it does, the last two are never queried.
    for (const bool hard : {true, false}) {
        for (const bool never : {true, false}) {
            const int wanted = limit - static_cast<int>(rows.size());
            if (wanted <= 0) return rows;
            SqliteStatement statement =
                db.cached(dueRange(languages, source.has_value(), hard, never));
            // Binds just the parameters the chosen text contains. The due ranges do need ?3:
            // SQLite treats a parameter that was never bound as NULL, and a comparison with NULL
            // matches no row.
            if (languages == Languages::Target) statement.bind(1, target);
            if (source) statement.bind(2, *source);
            // The comparison is strict, so a word whose next review equals nowSeconds is not due
            // until a second later.
            if (!never) statement.bind(3, nowSeconds);
            statement.bind(4, wanted);
            while (statement.step()) rows.append(LocalVocabularyWordTable::map(statement));
        }
    }
    return rows;
}

// Queue order: hard words first, then never scheduled, then by next review, then by ease.
bool dueBefore(const LocalVocabularyWordTableData &a, const LocalVocabularyWordTableData &b) {
    // Must order rows just as the ranges in dueRows() and their ORDER BY do, because std::merge
    // needs both lists sorted by this same comparison.
    if (a.isHardWord != b.isHardWord) return a.isHardWord;
    if (a.nextReview.has_value() != b.nextReview.has_value()) return !a.nextReview.has_value();
    // Past the test above, either both rows have a next review or neither has, so checking a is
    // enough before reading b.
    if (a.nextReview) {
        const auto at = a.nextReview->millisecondsSinceEpoch();
        const auto other = b.nextReview->millisecondsSinceEpoch();
        if (at != other) return at < other;
    }
    // Reached when the times are equal or both are missing. A lower ease factor goes first, and
    // equal ones answer false both ways, as a strict ordering requires.
    return a.easeFactor < b.easeFactor;
}

// Case folding of every script, where SQLite's lower() folds only A to Z.
void foldFunction(sqlite3_context *context, int, sqlite3_value **arguments) {
    // NULL stays NULL, as with SQLite's built-in text functions, so such a value matches no word
    // in the list.
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The text is fetched before its size: sqlite3_value_text() may convert the value to UTF-8,
    // and the byte count has to be that of the converted text.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(arguments[0]));
    const int size = sqlite3_value_bytes(arguments[0]);
    // Most words are plain ASCII, where folding is lowering A to Z: no trip through UTF-16.
    const std::string_view bytes(text, static_cast<size_t>(size));
    // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
    // the cast. An empty word also takes this branch and stays empty.
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // Works on a copy, as the buffer belongs to SQLite. Lowering A to Z keeps the length, so
        // size still holds for the result.
        std::string lowered(bytes);
        for (char &c : lowered)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because the string is
        // destroyed on return.
        sqlite3_result_text(context, lowered.data(), size, SQLITE_TRANSIENT);
        return;
    }
    const QByteArray folded = QString::fromUtf8(text, size).toCaseFolded().toUtf8();
    // The size is taken anew because folding can change the number of bytes: the Kelvin sign takes
    // three in UTF-8 and folds to a one-byte k.
    sqlite3_result_text(context, folded.constData(), static_cast<int>(folded.size()),
                        SQLITE_TRANSIENT);
}

// The look-up by folded words; the connection learns the folding function the first time,
// which is when the statement is not yet compiled on it.
SqliteStatement foldedWordsStatement(SqliteDatabase &db) {
    // SQLite resolves function names when it compiles a statement, so the first attempt fails on a
    // connection that doesn't know vamu_fold. Any SqliteException leads to the registration and
    // one more attempt; if the cause was something else, the second attempt throws it to the
    // caller.
    try {
        return db.cached(kSelectByFoldedWords);
    } catch (const SqliteException &) {
        // Registered for this one connection, with a single argument. SQLITE_DETERMINISTIC
        // promises the same output for the same input, so foldFunction() must not come to depend
        // on settings or other state.
        const int code = sqlite3_create_function_v2(db.handle(), "vamu_fold", 1,
                                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                    foldFunction, nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) db.fail(code);
        return db.cached(kSelectByFoldedWords);
    }
}

}  // namespace

QString LocalVocabularyWordTableData::toString() const {
    return RecordText(u"LocalVocabularyWordTableData")
        .field(u"id", static_cast<qint64>(id))
        .field(u"wordId", wordId)
        .field(u"word", word)
        .field(u"translation", translation)
        .field(u"definition", definition)
        .field(u"ipa", ipa)
        .field(u"audioHint", audioHint)
        .field(u"partOfSpeech", partOfSpeech)
        .field(u"examplesJson", examplesJson)
        .field(u"grammarJson", grammarJson)
        .field(u"difficulty", difficulty)
        .field(u"scenarioId", scenarioId)
        .field(u"interval", static_cast<qint64>(interval))
        .field(u"easeFactor", easeFactor)
        .field(u"repetitions", static_cast<qint64>(repetitions))
        .field(u"nextReview", nextReview)
        .field(u"isHardWord", isHardWord)
        .field(u"targetLanguage", targetLanguage)
        .field(u"sourceLanguage", sourceLanguage)
        .toString();
}

// Optional columns keep their key when empty, with a default-constructed value, so the keys are
// the same for every row. The next review goes out in milliseconds although the table holds
// seconds.
OrderedJson LocalVocabularyWordTableData::toJson() const {
    const auto text = [](const std::optional<QString> &value) {
        return value ? OrderedJson(*value) : OrderedJson();
    };
    OrderedJson json;
    json.insert(u"id"_s, static_cast<long long>(id));
    json.insert(u"wordId"_s, wordId);
    json.insert(u"word"_s, word);
    json.insert(u"translation"_s, translation);
    json.insert(u"definition"_s, text(definition));
    json.insert(u"ipa"_s, text(ipa));
    json.insert(u"audioHint"_s, text(audioHint));
    json.insert(u"partOfSpeech"_s, text(partOfSpeech));
    json.insert(u"examplesJson"_s, text(examplesJson));
    json.insert(u"grammarJson"_s, text(grammarJson));
    json.insert(u"difficulty"_s, text(difficulty));
    json.insert(u"scenarioId"_s, text(scenarioId));
    json.insert(u"interval"_s, static_cast<long long>(interval));
    json.insert(u"easeFactor"_s, easeFactor);
    json.insert(u"repetitions"_s, static_cast<long long>(repetitions));
    json.insert(u"nextReview"_s,
                nextReview
                    ? OrderedJson(static_cast<long long>(nextReview->millisecondsSinceEpoch()))
                    : OrderedJson());
    json.insert(u"isHardWord"_s, isHardWord);
    json.insert(u"targetLanguage"_s, text(targetLanguage));
    json.insert(u"sourceLanguage"_s, text(sourceLanguage));
    return json;
}

QString LocalVocabularyWordTableCompanion::toString() const {
    return RecordText(u"LocalVocabularyWordTableCompanion")
        .field(u"id", id.toString())
        .field(u"wordId", wordId.toString())
        .field(u"word", word.toString())
        .field(u"translation", translation.toString())
        .field(u"definition", definition.toString())
        .field(u"ipa", ipa.toString())
        .field(u"audioHint", audioHint.toString())
        .field(u"partOfSpeech", partOfSpeech.toString())
        .field(u"examplesJson", examplesJson.toString())
        .field(u"grammarJson", grammarJson.toString())
        .field(u"difficulty", difficulty.toString())
        .field(u"scenarioId", scenarioId.toString())
        .field(u"interval", interval.toString())
        .field(u"easeFactor", easeFactor.toString())
        .field(u"repetitions", repetitions.toString())
        .field(u"nextReview", nextReview.toString())
        .field(u"isHardWord", isHardWord.toString())
        .field(u"targetLanguage", targetLanguage.toString())
        .field(u"sourceLanguage", sourceLanguage.toString())
        .toString();
}

// The notNull() columns are the ones map() insists on, and the nullable() ones those it reads as
// optional. A change to one list belongs in the other too, or rows could be written that can't be
// read back.
void LocalVocabularyWordTable::validateIntegrity(const LocalVocabularyWordTableCompanion &companion,
                                                 bool isInserting) {
    TableIntegrity(isInserting)
        .notNull(u"id", companion.id, false)
        .notNull(u"wordId", companion.wordId, true)
        .notNull(u"word", companion.word, true)
        .notNull(u"translation", companion.translation, true)
        .nullable(u"definition", companion.definition)
        .nullable(u"ipa", companion.ipa)
        .nullable(u"audioHint", companion.audioHint)
        .nullable(u"partOfSpeech", companion.partOfSpeech)
        .nullable(u"examplesJson", companion.examplesJson)
        .nullable(u"grammarJson", companion.grammarJson)
        .nullable(u"difficulty", companion.difficulty)
        .nullable(u"scenarioId", companion.scenarioId)
        .notNull(u"interval", companion.interval, false)
        .notNull(u"easeFactor", companion.easeFactor, false)
        .notNull(u"repetitions", companion.repetitions, false)
        .nullable(u"nextReview", companion.nextReview)
        .notNull(u"isHardWord", companion.isHardWord, false)
        .nullable(u"targetLanguage", companion.targetLanguage)
        .nullable(u"sourceLanguage", companion.sourceLanguage)
        .throwIfFailed(companion);
}

LocalVocabularyWordTableData LocalVocabularyWordTable::map(const SqliteStatement &row,
                                                           int firstColumn) {
    const int c = firstColumn;
    // Checked before anything is read, since SQLite's getters would turn a NULL interval or ease
    // factor into a believable 0. Offsets count from firstColumn, one less than the numbers used
    // in ORDER BY: ease_factor is c + 13 here and 14 there.
    requireNotNull(row, c, WordColumns::kId);
    requireNotNull(row, c + 1, WordColumns::kWordId);
    requireNotNull(row, c + 2, WordColumns::kWord);
    requireNotNull(row, c + 3, WordColumns::kTranslation);
    requireNotNull(row, c + 12, WordColumns::kInterval);
    requireNotNull(row, c + 13, WordColumns::kEaseFactor);
    requireNotNull(row, c + 14, WordColumns::kRepetitions);
    requireNotNull(row, c + 16, WordColumns::kIsHardWord);
    LocalVocabularyWordTableData data;
    data.id = row.integer(c);
    data.wordId = row.text(c + 1);
    data.word = row.text(c + 2);
    data.translation = row.text(c + 3);
    data.definition = row.optionalText(c + 4);
    data.ipa = row.optionalText(c + 5);
    data.audioHint = row.optionalText(c + 6);
    data.partOfSpeech = row.optionalText(c + 7);
    data.examplesJson = row.optionalText(c + 8);
    data.grammarJson = row.optionalText(c + 9);
    data.difficulty = row.optionalText(c + 10);
    data.scenarioId = row.optionalText(c + 11);
    data.interval = row.integer(c + 12);
    data.easeFactor = row.real(c + 13);
    data.repetitions = row.integer(c + 14);
    // A NULL leaves nextReview empty, which the due queue treats as never scheduled; a stored 0
    // would instead be a review long past.
    if (const auto next = row.optionalInteger(c + 15))
        data.nextReview = AppDatabase::fromStoredSeconds(*next);
    // SQLite has no boolean type: any value but 0 reads as true here, while the queues test for
    // exactly 1 or 0.
    data.isHardWord = row.integer(c + 16) != 0;
    data.targetLanguage = row.optionalText(c + 17);
    data.sourceLanguage = row.optionalText(c + 18);
    return data;
}

std::optional<LocalVocabularyWordTableData> LocalVocabularyWordTable::selectByWordId(
    SqliteDatabase &db, const QString &wordId) {
    SqliteStatement statement = db.cached(kSelectByWordId);
    statement.bind(1, wordId);
    if (!statement.step()) return std::nullopt;
    return map(statement);
}

std::int64_t LocalVocabularyWordTable::insert(SqliteDatabase &db,
                                              const LocalVocabularyWordTableCompanion &row) {
    // Runs before the statement, so a companion that fails the check throws without touching the
    // table.
    validateIntegrity(row, true);
    return writesLocalVocabularyWordTable().insert(db, row);
}

int LocalVocabularyWordTable::updateById(SqliteDatabase &db, std::int64_t id,
                                         const LocalVocabularyWordTableCompanion &changes) {
    validateIntegrity(changes, false);
    return writesLocalVocabularyWordTable().update(db, id, changes);
}

QList<LocalVocabularyWordTableData> LocalVocabularyWordTable::selectByLanguage(
    SqliteDatabase &db, const QString &targetLanguage,
    const std::optional<QString> &sourceLanguage) {
    // Without a source language, words of all sources are returned. With one, words that have no
    // source are kept as well. An empty target has no special meaning here, unlike in selectDue()
    // and selectHard().
    SqliteStatement statement =
        db.cached(sourceLanguage ? kSelectByLanguageAndSource : kSelectByLanguage);
    statement.bind(1, targetLanguage);
    if (sourceLanguage) statement.bind(2, *sourceLanguage);
    return readRowsLocalVocabularyWordTable(statement);
}

QList<LocalVocabularyWordTableData> LocalVocabularyWordTable::selectByFoldedWords(
    SqliteDatabase &db, const QString &targetLanguage, const std::optional<QString> &sourceLanguage,
    const QStringList &foldedWords) {
    // The words travel as one JSON array in one parameter, so the same cached statement serves any
    // number of them and none is pasted into the SQL. An empty list becomes [], which json_each()
    // turns into no rows, so nothing is found.
    const QByteArray words =
        QJsonDocument(QJsonArray::fromStringList(foldedWords)).toJson(QJsonDocument::Compact);
    SqliteStatement statement = foldedWordsStatement(db);
    // The caller must pass words already folded, as only the stored side is folded in SQL: "haus"
    // finds a stored "Haus", but "Haus" finds nothing. A source that is not set turns the source
    // filter off through the ?2 IS NULL test, so one text covers both cases.
    statement.bind(1, targetLanguage).bind(2, sourceLanguage).bind(3, QString::fromUtf8(words));
    // Usually one row a word: the rows are large, so growing the list as they come costs.
    return readRowsLocalVocabularyWordTable(statement, foldedWords.size());
}

QList<LocalVocabularyWordTableData> LocalVocabularyWordTable::selectDue(
    SqliteDatabase &db, const QString &targetLanguage, const std::optional<QString> &sourceLanguage,
    std::int64_t nowSeconds) {
    // An empty target means the queue over all languages, and the source language is then ignored.
    if (targetLanguage.isEmpty())
        return dueRows(db, Languages::Any, {}, std::nullopt, nowSeconds, kQueueLimit);
    QList<LocalVocabularyWordTableData> ofTarget =
        dueRows(db, Languages::Target, targetLanguage, sourceLanguage, nowSeconds, kQueueLimit);
    // Both lists are read up to the full limit, because either one alone might fill the whole
    // queue.
    QList<LocalVocabularyWordTableData> withoutLanguage =
        dueRows(db, Languages::None, targetLanguage, sourceLanguage, nowSeconds, kQueueLimit);
    if (withoutLanguage.isEmpty()) return ofTarget;
    QList<LocalVocabularyWordTableData> merged;
    merged.reserve(ofTarget.size() + withoutLanguage.size());
    // Both inputs are sorted by dueRows(), so one pass is enough. On a tie std::merge takes from
    // the first list, which puts the words of the target ahead of those without a language. The
    // rows are moved, so the two source lists must not be read afterwards.
    std::merge(std::make_move_iterator(ofTarget.begin()), std::make_move_iterator(ofTarget.end()),
               std::make_move_iterator(withoutLanguage.begin()),
               std::make_move_iterator(withoutLanguage.end()), std::back_inserter(merged),
               dueBefore);
    // With 15 and 9 rows the merged 24 are cut to 20. The minimum matters for short queues:
    // resizing 7 rows to 20 would add 13 empty ones.
    merged.resize(std::min<qsizetype>(merged.size(), kQueueLimit));
    return merged;
}

QList<LocalVocabularyWordTableData> LocalVocabularyWordTable::selectHard(
    SqliteDatabase &db, const QString &targetLanguage,
    const std::optional<QString> &sourceLanguage) {
    const bool anyLanguage = targetLanguage.isEmpty();
    // The source counts only together with a target, which matches the choice of text in
    // hardQueue() and keeps the bindings below in line with its parameters.
    const bool withSource = !anyLanguage && sourceLanguage.has_value();
    SqliteStatement statement = db.cached(hardQueue(anyLanguage, withSource));
    if (!anyLanguage) statement.bind(1, targetLanguage);
    if (withSource) statement.bind(2, *sourceLanguage);
    return readRowsLocalVocabularyWordTable(statement);
}

// Feeds the rows straight to the tally without building records or a list. The tally isn't reset
// here, so the caller decides whether it starts fresh. The next review is passed as stored
// seconds, empty when the word was never scheduled.
void LocalVocabularyWordTable::tallyLanguage(SqliteDatabase &db, const QString &targetLanguage,
                                             VocabularyStatsTally &tally) {
    SqliteStatement rows = db.cached(kTallyLanguage);
    rows.bind(1, targetLanguage);
    while (rows.step()) tally.add(rows.integer(0), rows.real(1), rows.optionalInteger(2));
}
