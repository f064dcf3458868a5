/*
 * Keeps learners' vocabulary in SQLite and answers the GraphQL operations that look words up,
 * enroll them, schedule their reviews and pick words for training. A registered handler passes the
 * store's database, the call's variables and, for learner data, the caller's sub to a function
 * here, and the JSON it returns becomes the call's result. Dictionary lookups merge stored entries
 * with built-in common words and lesson corpus words. Enrollment creates a learner row without a
 * review date, a review runs nextSchedule over that row and writes the new date and ease, and the
 * review queue reads the same columns to find what is due. Registration creates the tables first,
 * because the handlers query them without checking.
 */
#include "localcloud/operations/vocabulary_operations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "core/exceptions.h"
#include "core/json_read.h"
#include "data/database/sqlite.h"
#include "localcloud/dictionary/common_words.h"
#include "localcloud/dictionary/corpus_words.h"
#include "localcloud/graphql_call.h"
#include "localcloud/local_cloud.h"
#include "localcloud/log_line.h"
#include "localcloud/operations/quota_operations.h"

using namespace Qt::StringLiterals;

namespace localcloud {
namespace LocalVocabulary {

namespace {

// Ends the request with a validation failure. Since it never returns, callers use it as a guard,
// and the code after it may rely on the condition that was tested.
[[noreturn]] void invalid(const QString &message) {
    throw OperationFailure(message, kValidationErrorType.toString());
}

// The page size when a request gives no numeric limit; the constant below is the most that limitOf
// lets through.
constexpr int kVocabularyOperationsDefaultLimit = 20;
constexpr int kVocabularyOperationsMaxLimit = 100;

}  // namespace

// The UNIQUE triple is the same one entryId spells into the id, so a repeated enrichment meets the
// existing row. A learner row is keyed by owner, language and word id, which lets two learners, or
// two languages, share a word id. A null next_review_ms marks a word not reviewed yet. IF NOT
// EXISTS makes a second run harmless, but it also means a column added here does not reach a table
// that already exists.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS dictionary_entry ("
    "id TEXT NOT NULL PRIMARY KEY, lemma TEXT NOT NULL, target_language TEXT NOT NULL, "
    "source_language TEXT NOT NULL, translation TEXT NOT NULL, rich_data TEXT NOT NULL, "
    "cefr_level TEXT, usage_count INTEGER NOT NULL DEFAULT 0, "
    "UNIQUE (lemma, target_language, source_language));"
    "CREATE TABLE IF NOT EXISTS learner_vocabulary ("
    "owner TEXT NOT NULL, target_language TEXT NOT NULL, word_id TEXT NOT NULL, "
    "word TEXT NOT NULL, translation TEXT NOT NULL, source_language TEXT, cefr_level TEXT, "
    "scenario_id TEXT, part_of_speech TEXT, examples TEXT NOT NULL DEFAULT '[]', "
    "interval INTEGER NOT NULL DEFAULT 0, ease_factor REAL NOT NULL DEFAULT 2.5, "
    "repetitions INTEGER NOT NULL DEFAULT 0, next_review_ms INTEGER, "
    "is_hard_word INTEGER NOT NULL DEFAULT 0, learned_from TEXT, created_at_ms INTEGER NOT NULL, "
    "PRIMARY KEY (owner, target_language, word_id));";

namespace {

// readItem reads these columns by position, 0 for word_id up to 14 for learned_from, so a change
// in the order here needs the same change there.
constexpr char kLearnerColumns[] =
    "word_id, word, translation, target_language, source_language, cefr_level, scenario_id, "
    "part_of_speech, examples, interval, ease_factor, repetitions, next_review_ms, is_hard_word, "
    "learned_from";

// A missing variable, a null or a number gives an empty string, so callers need just one isEmpty
// test for absent and unusable input.
QString textVocabularyOperations(const QJsonObject &variables, QStringView key) {
    const QJsonValue value = variables.value(key);
    return value.isString() ? value.toString() : QString();
}

// The language code of a filter such as {"eq": "de"}; empty when there is none.
QString equalTo(const QJsonValue &condition) {
    // A condition that is missing or not an object turns into an empty object, so the chain needs
    // no checks of its own.
    return condition.toObject().value(u"eq").toString();
}

// The page size, kept between 1 and the maximum: 500 becomes 100, and 0 or -3 becomes 1.
int limitOf(const QJsonObject &variables) {
    const QJsonValue value = variables.value(u"limit");
    if (!value.isDouble()) return kVocabularyOperationsDefaultLimit;
    // toInt gives 0 for a number that is not whole, so a limit of 2.5 ends up as 1, not as the
    // default.
    return std::clamp(value.toInt(), 1, kVocabularyOperationsMaxLimit);
}

// Pages are numbered by offset; the token is the decimal text of the next offset.
int offsetOf(const QJsonObject &variables) {
    bool ok = false;
    // A missing or garbled token fails to parse and starts at the first page instead of failing
    // the request; so does a negative one.
    const int offset = textVocabularyOperations(variables, u"nextToken").toInt(&ok);
    return ok && offset > 0 ? offset : 0;
}

// With 45 entries and pages of 20, offset 20 gives the token "40", and offset 40 gives null
// because 60 is past the end. A null token is what tells the client to stop.
OrderedJson nextTokenAfter(int offset, int pageSize, int total) {
    const int next = offset + pageSize;
    return next < total ? OrderedJson(QString::number(next)) : OrderedJson();
}

// Text as the backend's JSON scalar type travels: the compact JSON of the value.
OrderedJson awsJson(const OrderedJson &value) { return OrderedJson(value.toJsonString()); }

// Builds the id from language pair and lemma, so the same word gets the same id whether it is
// stored or built in. entriesOf depends on this to drop duplicates; a change of format would make
// stored rows stop hiding their built-in twins.
QString entryId(const QString &target, const QString &source, const QString &lemma) {
    return u"dict-"_s + target + u'-' + source + u'-' + lemma;
}

// The rich data of a built-in word. The definition repeats the translation, and there is one
// example sentence.
OrderedJson richDataOf(const CommonWord &word) {
    // Starts as an empty object and not as null, so a word without gender, article or plural still
    // has a grammar object, just with no keys.
    OrderedJson grammar = OrderedJson::Object{};
    if (!word.gender.isEmpty()) grammar.insert(u"gender"_s, word.gender);
    if (!word.article.isEmpty()) grammar.insert(u"article"_s, word.article);
    if (!word.plural.isEmpty()) grammar.insert(u"plural"_s, word.plural);
    return OrderedJson::object({
        {u"definition"_s, word.translation},
        {u"pos"_s, word.partOfSpeech},
        {u"phonetics"_s,
         OrderedJson::object({{u"ipa"_s, word.ipa}, {u"audio_hint"_s, word.audioHint}})},
        {u"grammar"_s, std::move(grammar)},
        {u"examples"_s,
         OrderedJson::array({OrderedJson::object({{u"sentence"_s, word.exampleSentence},
                                                  {u"translation"_s, word.exampleTranslation}})})},
    });
}

// One dictionary word in the form shared by the three sources, so that they can be merged, sorted
// and paged together.
struct Entry {
    QString id;
    QString lemma;
    QString translation;
    // JSON already turned into text; toJson hands it on as a string and does not nest it as an
    // object.
    QString richData;
    std::optional<QString> cefrLevel;
    // Read from the table for stored rows; common and corpus words start at 0.
    qint64 usageCount = 0;

    [[nodiscard]] OrderedJson toJson() const {
        return OrderedJson::object(
            {{u"id"_s, id},
             {u"lemma"_s, lemma},
             {u"translation"_s, translation},
             {u"richData"_s, richData},
             {u"cefrLevel"_s, cefrLevel},
             {u"usageCount"_s, OrderedJson(static_cast<long long>(usageCount))}});
    }
};

// A word of the lesson corpus; its pronunciation only when asked for by lemma, since each one
// costs a run of espeak-ng.
Entry corpusEntry(const CorpusWord &word, bool withPhonetics) {
    // The corpus note serves as the definition when there is one, otherwise the translation.
    OrderedJson rich = OrderedJson::object(
        {{u"definition"_s, word.note.isEmpty() ? word.translation : word.note}});
    // A part of speech is given just for lemmas with a space in them, which are marked as phrases;
    // a single word gets no pos key.
    if (word.lemma.contains(u' ')) rich.insert(u"pos"_s, u"phrase"_s);
    if (withPhonetics) {
        // When no pronunciation is found the phonetics key is left out, so readers must allow for
        // its absence.
        if (const auto ipa = CorpusWords::ipaOf(word.language, word.lemma))
            rich.insert(u"phonetics"_s, OrderedJson::object({{u"ipa"_s, *ipa}}));
    }
    rich.insert(
        u"examples"_s,
        OrderedJson::array({OrderedJson::object({{u"sentence"_s, word.exampleSentence},
                                                 {u"translation"_s, word.exampleTranslation}})}));
    return {entryId(word.language, word.sourceLanguage, word.lemma),
            word.lemma,
            word.translation,
            rich.toJsonString(),
            word.cefrLevel,
            0};
}

// The source language is fixed to English here, which is why entriesOf takes these words in only
// for an English or unspecified source.
Entry commonEntry(const CommonWord &word) {
    return {entryId(word.language, u"en"_s, word.lemma),
            word.lemma,
            word.translation,
            richDataOf(word).toJsonString(),
            word.cefrLevel,
            0};
}

// Relies on the column order of the select in entriesOf: id, lemma, translation, rich data, level,
// usage count.
Entry readEntry(const SqliteStatement &row) {
    return {row.text(0), row.text(1),         row.text(2),
            row.text(3), row.optionalText(4), row.integer(5)};
}

// The stored entries of a language (and source, when given), then the built-in common words
// and the words of the lesson corpus that no earlier entry replaces; ordered by lemma.
QList<Entry> entriesOf(SqliteDatabase &db, const QString &target, const QString &source,
                       const QString &lemma) {
    // Comparing a parameter with '' switches its condition off, so one statement serves both the
    // listing and the lookup by lemma, with or without a source.
    SqliteStatement select = db.prepare(
        "SELECT id, lemma, translation, rich_data, cefr_level, usage_count FROM dictionary_entry "
        "WHERE target_language = ?1 AND (?2 = '' OR source_language = ?2) "
        "AND (?3 = '' OR lemma = ?3) ORDER BY lemma, id");
    select.bind(1, target).bind(2, source).bind(3, lemma);
    QList<Entry> entries;
    // Ids taken so far. Because the sources are visited in order of precedence, the first entry
    // with an id wins: a stored row hides the common word, which in turn hides the corpus word.
    QSet<QString> ids;
    while (select.step()) {
        entries.append(readEntry(select));
        ids.insert(entries.last().id);
    }
    if (source.isEmpty() || source == u"en") {
        for (const CommonWord &word : CommonWords::all()) {
            if (word.language != target || (!lemma.isEmpty() && word.lemma != lemma)) continue;
            Entry entry = commonEntry(word);
            if (ids.contains(entry.id)) continue;
            ids.insert(entry.id);
            entries.append(std::move(entry));
        }
    }
    for (const CorpusWord &word : CorpusWords::all()) {
        if (word.language != target || (!lemma.isEmpty() && word.lemma != lemma)) continue;
        if (!source.isEmpty() && source != word.sourceLanguage) continue;
        // The id is worked out and tested before the entry is built, so a word that is already
        // covered does not cost a pronunciation run.
        const QString id = entryId(word.language, word.sourceLanguage, word.lemma);
        if (ids.contains(id)) continue;
        ids.insert(id);
        // Pronunciation is asked for in a lookup by lemma, where few words match. A listing passes
        // an empty lemma and would otherwise run espeak-ng for the whole corpus of the language.
        entries.append(corpusEntry(word, !lemma.isEmpty()));
    }
    // The select sorted just its own rows, so the merged list needs sorting again. A stable sort
    // keeps the order of the sources among entries with equal lemmas, which also keeps offsets
    // steady between page requests.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.lemma < b.lemma; });
    return entries;
}

// Keeps the non-empty strings and drops the rest: ["Hallo", "", 3] is stored as ["Hallo"]. A value
// that is not an array gives "[]", the same as the column's default.
QString examplesText(const QJsonValue &examples) {
    QJsonArray texts;
    for (const QJsonValue &example : examples.toArray())
        if (example.isString() && !example.toString().isEmpty()) texts.append(example);
    return QString::fromUtf8(QJsonDocument(texts).toJson(QJsonDocument::Compact));
}

// The reverse of examplesText. Text that does not parse as a JSON array gives an empty list, so a
// damaged row can still be answered.
OrderedJson examplesJson(const QString &stored) {
    OrderedJson::Array items;
    for (const QJsonValue &example : QJsonDocument::fromJson(stored.toUtf8()).array())
        items.emplace_back(example.toString());
    return OrderedJson(std::move(items));
}

// An absent time stays absent, which is how a word without a review keeps a null nextReviewDate in
// the answer.
std::optional<DateTime> fromMillis(const std::optional<std::int64_t> &millis) {
    if (!millis) return std::nullopt;
    return DateTime::fromMillisecondsSinceEpoch(*millis, true);
}

// One learner record as the backend answers it.
OrderedJson readItem(const SqliteStatement &row) {
    const auto next = fromMillis(row.optionalInteger(12));
    return OrderedJson::object({
        {u"wordId"_s, row.text(0)},
        {u"word"_s, row.text(1)},
        {u"translation"_s, row.text(2)},
        {u"targetLanguage"_s, row.text(3)},
        {u"sourceLanguage"_s, row.optionalText(4)},
        {u"cefrLevel"_s, row.optionalText(5)},
        {u"scenarioId"_s, row.optionalText(6)},
        {u"partOfSpeech"_s, row.optionalText(7)},
        {u"examples"_s, examplesJson(row.text(8))},
        {u"interval"_s, OrderedJson(static_cast<long long>(row.integer(9)))},
        {u"easeFactor"_s, row.real(10)},
        {u"repetitions"_s, OrderedJson(static_cast<long long>(row.integer(11)))},
        {u"nextReviewDate"_s, next ? OrderedJson(next->toIso8601()) : OrderedJson()},
        {u"isHardWord"_s, row.integer(13) != 0},
        {u"learnedFrom"_s, row.optionalText(14)},
    });
}

// Runs a select over the learner table and reads every row into its answer form. The where text is
// pasted into the SQL and may also carry ORDER BY and LIMIT, so callers pass fixed text with
// numbered placeholders and supply the values through bind.
QList<OrderedJson> selectItems(SqliteDatabase &db, const QByteArray &where,
                               const std::function<void(SqliteStatement &)> &bind) {
    const QByteArray sql =
        "SELECT " + QByteArray(kLearnerColumns) + " FROM learner_vocabulary WHERE " + where;
    SqliteStatement select = db.prepare(sql.constData());
    bind(select);
    QList<OrderedJson> items;
    while (select.step()) items.append(readItem(select));
    return items;
}

OrderedJson arrayOf(const QList<OrderedJson> &items) {
    return OrderedJson(OrderedJson::Array(items.begin(), items.end()));
}

// Unlike textVocabularyOperations, this turns empty text into no value, so the column is written
// as null. The COALESCE clauses below need that null to keep what is stored; an empty string would
// overwrite it.
std::optional<QString> optionalTextVocabularyOperations(const QJsonObject &object,
                                                        QStringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isString() || value.toString().isEmpty()) return std::nullopt;
    return value.toString();
}

}  // namespace

// Works out the next review in the manner of the SM-2 spaced repetition method, from the old
// schedule and a grade of 0 to 5. It touches no database, and recordVocabularyReview stores the
// result. Starting at ease 2.5, three reviews graded 4 give intervals of 1, 6 and 15 days, the
// last being 6 * 2.5.
Schedule nextSchedule(const Schedule &previous, int quality, const DateTime &now) {
    const int q = std::clamp(quality, 0, 5);
    Schedule next = previous;
    if (q >= 3) {
        // The first two successes have fixed intervals, since there is no useful interval to
        // multiply yet. Later ones grow by the ease as it was before this review; the ease
        // adjusted below takes effect at the next one.
        if (previous.repetitions == 0)
            next.interval = 1;
        else if (previous.repetitions == 1)
            next.interval = 6;
        else
            next.interval =
                std::llround(static_cast<double>(previous.interval) * previous.easeFactor);
        next.repetitions = previous.repetitions + 1;
    } else {
        // A failed recall starts the 1 and 6 day steps over, but the ease is carried on, so a word
        // that was often missed grows more slowly afterwards.
        next.repetitions = 0;
        next.interval = 1;
    }
    const int miss = 5 - q;
    // Grade 5 adds 0.10 to the ease, 4 leaves it, 3 takes off 0.14 and 0 takes off 0.80. From 2.5,
    // a grade of 3 gives 2.36. The floor of 1.3 keeps the factor above 1, so that later intervals
    // still grow however often the word was missed.
    next.easeFactor = std::max(1.3, previous.easeFactor + 0.1 - miss * (0.08 + miss * 0.02));
    // Set on both paths, which recordVocabularyReview counts on when it dereferences the date.
    next.nextReview = now.toUtc().addDays(static_cast<int>(next.interval));
    // Grades below 3 mark the word as hard and grades from 4 clear the mark. A grade of 3 does
    // neither, so a hard word stays hard until it is recalled well.
    if (q < 3) next.isHardWord = true;
    if (q >= 4) next.isHardWord = false;
    return next;
}

void ensureSchema(SqliteDatabase &db) { db.execute(kSchema); }

// Looks one word up and answers with at most ten entries. Without a lemma or target language the
// list is empty, not an error. The target language is a condition of its own here, while the
// source language sits inside the filter.
OrderedJson dictionaryByLemma(SqliteDatabase &db, const QJsonObject &variables) {
    const QString lemma = textVocabularyOperations(variables, u"lemma");
    const QString target = equalTo(variables.value(u"targetLanguage"));
    const QString source = equalTo(variables.value(u"filter").toObject().value(u"sourceLanguage"));
    OrderedJson::Array items;
    if (!lemma.isEmpty() && !target.isEmpty())
        for (const Entry &entry : entriesOf(db, target, source, lemma).mid(0, 10))
            items.push_back(entry.toJson());
    return OrderedJson::object(
        {{u"listGlobalDictionaryByLemmaAndTargetLanguage"_s,
          OrderedJson::object({{u"items"_s, OrderedJson(std::move(items))}})}});
}

// One page of a language's dictionary. The whole merged list is built for each request and then
// cut, because the offset counts positions in the sorted merge and not in the table.
OrderedJson listDictionary(SqliteDatabase &db, const QJsonObject &variables) {
    const QJsonObject filter = variables.value(u"filter").toObject();
    const QString target = equalTo(filter.value(u"targetLanguage"));
    QString source;
    // Conditions without a source language are passed over; if several name one, the last one
    // counts.
    for (const QJsonValue &condition : filter.value(u"and").toArray())
        if (const QString code = equalTo(condition.toObject().value(u"sourceLanguage"));
            !code.isEmpty())
            source = code;
    const QList<Entry> entries =
        target.isEmpty() ? QList<Entry>() : entriesOf(db, target, source, {});
    // An offset past the end is pulled back to the size, which gives an empty page and a null
    // token.
    const int offset = std::min(offsetOf(variables), static_cast<int>(entries.size()));
    const int limit = limitOf(variables);
    OrderedJson::Array items;
    for (const Entry &entry : entries.mid(offset, limit)) items.push_back(entry.toJson());
    return OrderedJson::object(
        {{u"listGlobalDictionaries"_s,
          OrderedJson::object({{u"items"_s, OrderedJson(std::move(items))},
                               {u"nextToken"_s, nextTokenAfter(offset, limit, entries.size())}})}});
}

// Adds dictionary entries for a list of lemmas and reports how many are new. Each lemma takes the
// best data at hand: a common word, then a lesson word, then a generated entry. Entries already
// stored are left as they are.
OrderedJson enrichVocabulary(SqliteDatabase &db, const QJsonObject &variables) {
    const QString target = textVocabularyOperations(variables, u"targetLanguage");
    const QString source = textVocabularyOperations(variables, u"sourceLanguage").isEmpty()
                               ? u"en"_s
                               : textVocabularyOperations(variables, u"sourceLanguage");
    const QString level = textVocabularyOperations(variables, u"cefrLevel").isEmpty()
                              ? u"A1"_s
                              : textVocabularyOperations(variables, u"cefrLevel");
    if (target.isEmpty()) invalid(u"targetLanguage is required"_s);
    SqliteTransaction transaction(db);
    SqliteStatement insert = db.prepare(
        "INSERT OR IGNORE INTO dictionary_entry (id, lemma, target_language, source_language, "
        "translation, rich_data, cefr_level) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    qint64 created = 0;
    for (const QJsonValue &value : variables.value(u"lemmas").toArray()) {
        // Trimming and lower-casing come before the lookup and the id, so " Gut" and "gut" in one
        // request lead to a single row.
        const QString lemma = value.toString().trimmed().toLower();
        if (lemma.isEmpty()) continue;
        QString translation;
        QString richData;
        // The level from the request applies to generated entries; a common or lesson word
        // replaces it with its own.
        QString entryLevel = level;
        if (const CommonWord *word = CommonWords::find(target, lemma)) {
            translation = word->translation;
            richData = richDataOf(*word).toJsonString();
            entryLevel = word->cefrLevel;
        } else if (const CorpusWord *lesson = CorpusWords::find(target, lemma);
                   lesson && lesson->sourceLanguage == source) {
            // Reached when the lesson translates into the requested source language; otherwise the
            // word falls through to the generated entry. Pronunciation is worth its cost here,
            // since the text is stored and later lookups read it from the table.
            const Entry entry = corpusEntry(*lesson, true);
            translation = entry.translation;
            richData = entry.richData;
            entryLevel = lesson->cefrLevel;
        } else {
            // A word the built-in dictionary lacks gets a plain, predictable entry; one met in a
            // lesson sentence also gets its pronunciation and that sentence as its example.
            translation = lemma;
            const QString definition = u"Generated entry for \u201c"_s + lemma + u"\u201d.";
            OrderedJson rich = OrderedJson::object({{u"definition"_s, definition}});
            OrderedJson::Array examples;
            if (const CorpusWords::SentenceUse *use = CorpusWords::sentenceWith(target, lemma)) {
                if (const auto ipa = CorpusWords::ipaOf(target, lemma))
                    rich.insert(u"phonetics"_s, OrderedJson::object({{u"ipa"_s, *ipa}}));
                examples.push_back(OrderedJson::object(
                    {{u"sentence"_s, use->sentence}, {u"translation"_s, use->translation}}));
            }
            rich.insert(u"examples"_s, OrderedJson(std::move(examples)));
            richData = rich.toJsonString();
        }
        // SQLite takes new bindings only after a reset, so the statement must be reset before it
        // is used for the next lemma. Bindings survive a reset, which is why all seven are set
        // again each time.
        insert.reset();
        insert.bind(1, entryId(target, source, lemma))
            .bind(2, lemma)
            .bind(3, target)
            .bind(4, source)
            .bind(5, translation)
            .bind(6, richData)
            .bind(7, entryLevel);
        insert.run();
        // An ignored insert changes no row and adds 0, so created counts new entries and not the
        // lemmas that were sent.
        created += db.changes();
    }
    transaction.commit();
    return OrderedJson::object(
        {{u"enrichVocabulary"_s,
          awsJson(OrderedJson::object(
              {{u"created"_s, OrderedJson(static_cast<long long>(created))}}))}});
}

// Puts the words of a lesson into the learner's vocabulary. Enrolling again refreshes the texts of
// a word but leaves its review progress alone. New rows get no review date, so reviewQueue offers
// them at once.
OrderedJson enrollLessonVocabulary(SqliteDatabase &db, const QString &owner,
                                   const QJsonObject &variables, const DateTime &now) {
    const QString target = textVocabularyOperations(variables, u"targetLanguage");
    if (target.isEmpty()) invalid(u"targetLanguage is required"_s);
    QJsonValue words;
    // The words arrive as JSON text inside a string variable and need a parse of their own. Text
    // that does not parse and JSON that is not an array end in the same validation error, before
    // the transaction starts.
    try {
        words = JsonRead::parseValue(textVocabularyOperations(variables, u"words").toUtf8());
    } catch (const FormatException &) {
        invalid(u"words must be a JSON array"_s);
    }
    if (!words.isArray()) invalid(u"words must be a JSON array"_s);
    SqliteTransaction transaction(db);
    // On a conflict the interval, ease, repetitions, review date, hard mark and creation time are
    // not in the SET list, so they survive. Level and scenario are replaced only by a real value,
    // while word, translation, source language and examples take the new one outright.
    SqliteStatement upsert = db.prepare(
        "INSERT INTO learner_vocabulary (owner, target_language, word_id, word, translation, "
        "source_language, cefr_level, scenario_id, part_of_speech, examples, created_at_ms) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) "
        "ON CONFLICT (owner, target_language, word_id) DO UPDATE SET word = excluded.word, "
        "translation = excluded.translation, source_language = excluded.source_language, "
        "cefr_level = COALESCE(excluded.cefr_level, cefr_level), "
        "scenario_id = COALESCE(excluded.scenario_id, scenario_id), examples = excluded.examples");
    qint64 enrolled = 0;
    for (const QJsonValue &value : words.toArray()) {
        const QJsonObject word = value.toObject();
        const QString wordId = word.value(u"wordId").toString();
        const QString lemma = word.value(u"word").toString();
        // Without an id there is no key and without a word nothing to show, so such an item is
        // skipped and the rest of the lesson still goes in.
        if (wordId.isEmpty() || lemma.isEmpty()) continue;
        // The built-in dictionary supplies just the part of speech, which stays null for words it
        // lacks. The learner's own spelling is stored; lower case is for the lookup alone.
        const CommonWord *common = CommonWords::find(target, lemma.toLower());
        upsert.reset();
        upsert.bind(1, owner)
            .bind(2, target)
            .bind(3, wordId)
            .bind(4, lemma)
            .bind(5, word.value(u"translation").toString())
            .bind(6, optionalTextVocabularyOperations(variables, u"sourceLanguage"))
            .bind(7, optionalTextVocabularyOperations(word, u"cefrLevel"))
            .bind(8, optionalTextVocabularyOperations(word, u"scenarioId"))
            .bind(9, common ? std::optional(common->partOfSpeech) : std::nullopt)
            .bind(10, examplesText(word.value(u"examples")))
            .bind(11, static_cast<std::int64_t>(now.millisecondsSinceEpoch()));
        upsert.run();
        // Counts the items written, updates included: enrolling the same five words twice reports
        // 5 both times.
        ++enrolled;
    }
    transaction.commit();
    return OrderedJson::object(
        {{u"enrollLessonVocabulary"_s,
          awsJson(OrderedJson::object(
              {{u"enrolled"_s, OrderedJson(static_cast<long long>(enrolled))}}))}});
}

// Grades one recall: reads the old schedule, computes the next, writes it and answers with the row
// as stored. A word the learner does not have yet is created on the way, from the texts in the
// request.
OrderedJson recordVocabularyReview(SqliteDatabase &db, const QString &owner,
                                   const QJsonObject &variables, const DateTime &now) {
    const QString target = textVocabularyOperations(variables, u"targetLanguage");
    const QString wordId = textVocabularyOperations(variables, u"wordId");
    const QJsonValue quality = variables.value(u"quality");
    if (target.isEmpty() || wordId.isEmpty()) invalid(u"wordId and targetLanguage are required"_s);
    // The check matters because toInt turns a missing or fractional quality into 0, which would be
    // recorded as a complete miss.
    if (!isJsonInteger(quality) || quality.toInt() < 0 || quality.toInt() > 5)
        invalid(u"quality must be a whole number from 0 to 5"_s);

    // Reading and writing share one transaction, so the new schedule is stored against the same
    // state it was computed from.
    SqliteTransaction transaction(db);
    Schedule previous;
    bool known = false;
    {
        // The enclosing block ends this statement before the writes below begin.
        SqliteStatement select = db.prepare(
            "SELECT interval, ease_factor, repetitions, next_review_ms, is_hard_word "
            "FROM learner_vocabulary WHERE owner = ?1 AND target_language = ?2 AND word_id = ?3");
        select.bind(1, owner).bind(2, target).bind(3, wordId);
        if (select.step()) {
            known = true;
            // The order follows the select's columns. If no row is found, previous keeps its
            // defaults and the word is graded as new.
            previous = {select.integer(0), select.real(1), select.integer(2),
                        fromMillis(select.optionalInteger(3)), select.integer(4) != 0};
        }
    }
    const Schedule next = nextSchedule(previous, quality.toInt(), now);
    const QString word = textVocabularyOperations(variables, u"word");
    // The insert leaves the schedule columns at their defaults, and the update below fills them
    // for new and known words alike. For a known word, the texts in the request are not used.
    if (!known) {
        const CommonWord *common = CommonWords::find(target, word.toLower());
        SqliteStatement insert = db.prepare(
            "INSERT INTO learner_vocabulary (owner, target_language, word_id, word, translation, "
            "source_language, cefr_level, scenario_id, part_of_speech, examples, created_at_ms) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
        QJsonValue examples;
        try {
            examples =
                JsonRead::parseValue(textVocabularyOperations(variables, u"examples").toUtf8());
        } catch (const FormatException &) {
            // Examples are an extra, so unreadable ones are logged and the review is still
            // recorded; the empty value then becomes "[]" in examplesText.
            logLine(u"a word's examples are not JSON; it is saved without them"_s);
        }
        insert.bind(1, owner)
            .bind(2, target)
            .bind(3, wordId)
            .bind(4, word)
            .bind(5, textVocabularyOperations(variables, u"translation"))
            .bind(6, optionalTextVocabularyOperations(variables, u"sourceLanguage"))
            .bind(7, optionalTextVocabularyOperations(variables, u"cefrLevel"))
            .bind(8, optionalTextVocabularyOperations(variables, u"scenarioId"))
            .bind(9, common ? std::optional(common->partOfSpeech) : std::nullopt)
            .bind(10, examplesText(examples))
            .bind(11, static_cast<std::int64_t>(now.millisecondsSinceEpoch()));
        insert.run();
    }
    // A review that does not say where the word was learned keeps the stored learned_from.
    SqliteStatement update = db.prepare(
        "UPDATE learner_vocabulary SET interval = ?4, ease_factor = ?5, repetitions = ?6, "
        "next_review_ms = ?7, is_hard_word = ?8, learned_from = COALESCE(?9, learned_from) "
        "WHERE owner = ?1 AND target_language = ?2 AND word_id = ?3");
    update.bind(1, owner)
        .bind(2, target)
        .bind(3, wordId)
        .bind(4, static_cast<std::int64_t>(next.interval))
        .bind(5, next.easeFactor)
        .bind(6, static_cast<std::int64_t>(next.repetitions))
        .bind(7, static_cast<std::int64_t>(next.nextReview->millisecondsSinceEpoch()))
        .bind(8, next.isHardWord)
        .bind(9, optionalTextVocabularyOperations(variables, u"learnedFrom"));
    update.run();
    // Reads the row back before the commit, so the answer also holds columns this review did not
    // set, such as the scenario.
    const QList<OrderedJson> items =
        selectItems(db, "owner = ?1 AND target_language = ?2 AND word_id = ?3",
                    [&](SqliteStatement &s) { s.bind(1, owner).bind(2, target).bind(3, wordId); });
    transaction.commit();
    return OrderedJson::object({{u"recordVocabularyReview"_s,
                                 awsJson(OrderedJson::object({{u"item"_s, items.value(0)}}))}});
}

// Picks the words to review now, up to the limit and without a page token: the next request gets
// fresh words because reviewed ones have moved to a later date. SQLite sorts nulls first in
// ascending order, so among equally hard words those never reviewed come first, and a tie in date
// goes to the lower ease.
OrderedJson reviewQueue(SqliteDatabase &db, const QString &owner, const QJsonObject &variables,
                        const DateTime &now) {
    const QString target = textVocabularyOperations(variables, u"targetLanguage");
    const bool hardOnly = variables.value(u"hardOnly").toBool(false);
    const int limit = limitOf(variables);
    // Due words, hard ones first; the hard-only queue takes every hard word, due or not.
    const QByteArray where =
        hardOnly ? "owner = ?1 AND target_language = ?2 AND is_hard_word = 1 "
                   "ORDER BY next_review_ms ASC, ease_factor ASC LIMIT ?4"
                 : "owner = ?1 AND target_language = ?2 AND (next_review_ms IS NULL OR "
                   "next_review_ms <= ?3) ORDER BY is_hard_word DESC, next_review_ms ASC, "
                   "ease_factor ASC LIMIT ?4";
    // Both queries share this binding. The hard-only text has no ?3, but its ?4 makes SQLite
    // number the parameters up to 4, so binding the time there is valid and simply has no effect.
    const QList<OrderedJson> items = selectItems(db, where, [&](SqliteStatement &s) {
        s.bind(1, owner)
            .bind(2, target)
            .bind(3, static_cast<std::int64_t>(now.millisecondsSinceEpoch()))
            .bind(4, limit);
    });
    return OrderedJson::object(
        {{u"getReviewQueue"_s, awsJson(OrderedJson::object({{u"items"_s, arrayOf(items)}}))}});
}

// A page of the learner's own words, narrowed by source language, part of speech and search text.
// Words stored without a source language pass any source filter.
OrderedJson userVocabulary(SqliteDatabase &db, const QString &owner, const QJsonObject &variables) {
    const QString target = textVocabularyOperations(variables, u"targetLanguage");
    const QString search = textVocabularyOperations(variables, u"search").trimmed().toCaseFolded();
    const QString pos = textVocabularyOperations(variables, u"pos");
    const QString source = textVocabularyOperations(variables, u"sourceLanguage");
    // Words enrolled in one call share a creation time, so the word id settles their order.
    // Without it, rows could change places between pages and be shown twice or missed.
    QList<OrderedJson> all = selectItems(
        db,
        "owner = ?1 AND target_language = ?2 AND (?3 = '' OR source_language = ?3 OR "
        "source_language IS NULL) AND (?4 = '' OR part_of_speech = ?4) "
        "ORDER BY created_at_ms ASC, word_id ASC",
        [&](SqliteStatement &s) { s.bind(1, owner).bind(2, target).bind(3, source).bind(4, pos); });
    // The search runs here and not in SQL because SQLite by default ignores case for ASCII letters
    // only, while case folding also matches letters such as Ä and ä. It must come before paging,
    // so that the offset and the next token count matches.
    if (!search.isEmpty()) {
        QList<OrderedJson> matching;
        for (const OrderedJson &item : all)
            if (item[u"word"].asString().toCaseFolded().contains(search) ||
                item[u"translation"].asString().toCaseFolded().contains(search))
                matching.append(item);
        all = matching;
    }
    const int offset = std::min(offsetOf(variables), static_cast<int>(all.size()));
    const int limit = limitOf(variables);
    return OrderedJson::object(
        {{u"getUserVocabulary"_s,
          awsJson(OrderedJson::object(
              {{u"items"_s, arrayOf(all.mid(offset, limit))},
               {u"nextToken"_s, nextTokenAfter(offset, limit, all.size())}}))}});
}

// Gathers words for an exercise: the learner's own first, oldest first, then common words until
// the limit is reached. With a limit of 20 and 12 own words, up to 8 common ones follow.
OrderedJson vocabularyForTraining(SqliteDatabase &db, const QString &owner,
                                  const QJsonObject &variables) {
    const QString target = textVocabularyOperations(variables, u"targetLanguage");
    const int limit = limitOf(variables);
    OrderedJson::Array words;
    QSet<QString> seen;
    const QList<OrderedJson> own = selectItems(
        db, "owner = ?1 AND target_language = ?2 ORDER BY created_at_ms ASC, word_id ASC LIMIT ?3",
        [&](SqliteStatement &s) { s.bind(1, owner).bind(2, target).bind(3, limit); });
    for (const OrderedJson &item : own) {
        const QString lemma = item[u"word"].asString();
        // Remembered in lower case, so a common word the learner already has is not offered a
        // second time.
        seen.insert(lemma.toLower());
        // Learner rows hold no pronunciation, so it is borrowed from the built-in dictionary, and
        // phonetics is null when the word is not there.
        const CommonWord *common = CommonWords::find(target, lemma.toLower());
        const OrderedJson::Array &examples = item[u"examples"].asArray();
        words.push_back(OrderedJson::object({
            {u"id"_s, item[u"wordId"]},
            {u"word"_s, lemma},
            {u"translation"_s, item[u"translation"]},
            {u"pos"_s, item[u"partOfSpeech"]},
            {u"cefrLevel"_s, item[u"cefrLevel"]},
            {u"scenarioId"_s, item[u"scenarioId"]},
            {u"phonetics"_s, common ? OrderedJson::object({{u"ipa"_s, common->ipa},
                                                           {u"audioHint"_s, common->audioHint}})
                                    : OrderedJson()},
            {u"example"_s, examples.empty() ? OrderedJson() : examples.front()},
        }));
    }
    // The pool is filled up with the built-in common words of the language.
    for (const CommonWord &word : CommonWords::all()) {
        // Tested before each addition, so a learner with enough words of their own gets no common
        // ones.
        if (static_cast<int>(words.size()) >= limit) break;
        if (word.language != target || seen.contains(word.lemma)) continue;
        // These words have no learner row, so their id is the dictionary id. Grammar is sent as
        // JSON text inside the answer, not as a nested object.
        words.push_back(OrderedJson::object({
            {u"id"_s, entryId(target, u"en"_s, word.lemma)},
            {u"word"_s, word.lemma},
            {u"translation"_s, word.translation},
            {u"definition"_s, word.translation},
            {u"pos"_s, word.partOfSpeech},
            {u"cefrLevel"_s, word.cefrLevel},
            {u"phonetics"_s,
             OrderedJson::object({{u"ipa"_s, word.ipa}, {u"audioHint"_s, word.audioHint}})},
            {u"grammar"_s, richDataOf(word)[u"grammar"].toJsonString()},
            {u"example"_s, OrderedJson::object({{u"sentence"_s, word.exampleSentence},
                                                {u"translation"_s, word.exampleTranslation}})},
        }));
    }
    return OrderedJson::object(
        {{u"getVocabularyForTraining"_s,
          awsJson(OrderedJson::object({{u"words"_s, OrderedJson(std::move(words))}}))}});
}

}  // namespace LocalVocabulary

// Creates the tables and connects the operation names to the functions above. The handlers keep a
// reference to the cloud, so it must outlive them.
void registerVocabularyOperations(LocalCloud &cloud) {
    cloud.store().ensureSchema(u"vocabulary_v1", LocalVocabulary::kSchema);
    using Handler = std::function<OrderedJson(SqliteDatabase &, const GraphQLCall &)>;
    // Wraps a handler so that it returns plain JSON and need not know about OperationResult. The
    // database is fetched from the store on each call, not captured at registration.
    const auto add = [&cloud](const QString &name, Handler handler) {
        cloud.dispatcher().registerOperation(
            name, {}, [&cloud, handler = std::move(handler)](const GraphQLCall &call) {
                OperationResult result;
                result.data = handler(cloud.store().database(), call).toQJson();
                return result;
            });
    };
    using namespace LocalVocabulary;
    add(u"GetDictWordByLemma"_s, [](SqliteDatabase &db, const GraphQLCall &call) {
        return dictionaryByLemma(db, call.variables);
    });
    add(u"ListGlobalDictionaries"_s, [](SqliteDatabase &db, const GraphQLCall &call) {
        return listDictionary(db, call.variables);
    });
    // Enrichment is generated text: each lemma costs the signed-in learner a little budget,
    // and a spent budget refuses the whole request before anything is written.
    auto meter = std::make_shared<QuotaMeter>(cloud);
    add(u"EnrichVocabulary"_s, [meter](SqliteDatabase &db, const GraphQLCall &call) {
        // A call without an identity has no budget to charge and goes straight to the enrichment.
        if (call.identity) {
            const auto lemmas = call.variables.value(u"lemmas").toArray().size();
            // The charge follows the length of the list as sent, so blank lemmas and ones already
            // stored count too. It has to come before enrichVocabulary, as the refusal works by
            // not reaching it.
            meter->spend(call.identity->sub, double(lemmas) * QuotaMeter::kEnrichmentCostUsd,
                         u"vocabulary");
        }
        return enrichVocabulary(db, call.variables);
    });
    // The owner comes from the caller's identity and not from the variables, so a request cannot
    // name another learner's rows. The clock is read once per call, which gives the words of one
    // lesson the same creation time.
    add(u"EnrollLessonVocabulary"_s, [&cloud](SqliteDatabase &db, const GraphQLCall &call) {
        return enrollLessonVocabulary(db, call.identity->sub, call.variables, cloud.clock().now());
    });
    add(u"RecordVocabularyReview"_s, [&cloud](SqliteDatabase &db, const GraphQLCall &call) {
        return recordVocabularyReview(db, call.identity->sub, call.variables, cloud.clock().now());
    });
    add(u"GetReviewQueue"_s, [&cloud](SqliteDatabase &db, const GraphQLCall &call) {
        return reviewQueue(db, call.identity->sub, call.variables, cloud.clock().now());
    });
    add(u"GetUserVocabulary"_s, [](SqliteDatabase &db, const GraphQLCall &call) {
        return userVocabulary(db, call.identity->sub, call.variables);
    });
    add(u"GetVocabularyForTraining"_s, [](SqliteDatabase &db, const GraphQLCall &call) {
        return vocabularyForTraining(db, call.identity->sub, call.variables);
    });
}

}  // namespace localcloud
