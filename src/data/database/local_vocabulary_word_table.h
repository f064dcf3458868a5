#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/date_time.h"
#include "core/ordered_json.h"
#include "data/database/column_value.h"
#include "data/database/sqlite.h"

class VocabularyStatsTally;

// One row of "local_vocabulary_word_table".
struct LocalVocabularyWordTableData {
    std::int64_t id = 0;
    QString wordId;
    QString word;
    QString translation;
    std::optional<QString> definition;
    std::optional<QString> ipa;
    std::optional<QString> audioHint;
    std::optional<QString> partOfSpeech;
    std::optional<QString> examplesJson;
    std::optional<QString> grammarJson;
    std::optional<QString> difficulty;
    std::optional<QString> scenarioId;
    std::int64_t interval = 0;
    double easeFactor = 2.5;
    std::int64_t repetitions = 0;
    std::optional<DateTime> nextReview;
    bool isHardWord = false;
    std::optional<QString> targetLanguage;
    std::optional<QString> sourceLanguage;

    bool operator==(const LocalVocabularyWordTableData &) const = default;
    [[nodiscard]] QString toString() const;
    // Date-times as integer milliseconds since the epoch.
    [[nodiscard]] OrderedJson toJson() const;
};

// The input of an insert or update; absent columns are left out of the statement.
struct LocalVocabularyWordTableCompanion {
    ColumnValue<std::int64_t> id;
    ColumnValue<QString> wordId;
    ColumnValue<QString> word;
    ColumnValue<QString> translation;
    ColumnValue<QString> definition;
    ColumnValue<QString> ipa;
    ColumnValue<QString> audioHint;
    ColumnValue<QString> partOfSpeech;
    ColumnValue<QString> examplesJson;
    ColumnValue<QString> grammarJson;
    ColumnValue<QString> difficulty;
    ColumnValue<QString> scenarioId;
    ColumnValue<std::int64_t> interval;
    ColumnValue<double> easeFactor;
    ColumnValue<std::int64_t> repetitions;
    ColumnValue<DateTime> nextReview;
    ColumnValue<bool> isHardWord;
    ColumnValue<QString> targetLanguage;
    ColumnValue<QString> sourceLanguage;

    bool operator==(const LocalVocabularyWordTableCompanion &) const = default;
    [[nodiscard]] QString toString() const;
    // Calls `visit` with each column in table order.
    template <typename Visit>
    void visit(Visit &&visit) const {
        visit(id);
        visit(wordId);
        visit(word);
        visit(translation);
        visit(definition);
        visit(ipa);
        visit(audioHint);
        visit(partOfSpeech);
        visit(examplesJson);
        visit(grammarJson);
        visit(difficulty);
        visit(scenarioId);
        visit(interval);
        visit(easeFactor);
        visit(repetitions);
        visit(nextReview);
        visit(isHardWord);
        visit(targetLanguage);
        visit(sourceLanguage);
    }
};

// Typed statements on "local_vocabulary_word_table"; run them inside a database job.
// Language conditions compare the codes as given. A source condition lets rows of that source
// or without one pass; none filters nothing.
class LocalVocabularyWordTable final {
public:
    // At most this many rows in a queue.
    static constexpr int kQueueLimit = 20;

    // Throws InvalidDataException listing every failed column.
    static void validateIntegrity(const LocalVocabularyWordTableCompanion &companion,
                                  bool isInserting);
    // Reads a row selected as "id", "word_id", ... in column order from `firstColumn`.
    [[nodiscard]] static LocalVocabularyWordTableData map(const SqliteStatement &row,
                                                          int firstColumn = 0);

    [[nodiscard]] static std::optional<LocalVocabularyWordTableData> selectByWordId(
        SqliteDatabase &db, const QString &wordId);
    // A plain insert of the present columns; answers the new row id.
    static std::int64_t insert(SqliteDatabase &db, const LocalVocabularyWordTableCompanion &row);
    // Sets the present columns of the row with that id; answers the changed rows.
    static int updateById(SqliteDatabase &db, std::int64_t id,
                          const LocalVocabularyWordTableCompanion &changes);

    // Rows of the target language or without one.
    [[nodiscard]] static QList<LocalVocabularyWordTableData> selectByLanguage(
        SqliteDatabase &db, const QString &targetLanguage,
        const std::optional<QString> &sourceLanguage);
    // Rows of the target language or without one whose word, case-folded in every script,
    // is one of `foldedWords`.
    [[nodiscard]] static QList<LocalVocabularyWordTableData> selectByFoldedWords(
        SqliteDatabase &db, const QString &targetLanguage,
        const std::optional<QString> &sourceLanguage, const QStringList &foldedWords);
    // The due queue: rows whose next review is before `nowSeconds` or never set, hard words
    // first, then by next review (never set first), then by ease. An empty target takes
    // every language and no source condition.
    [[nodiscard]] static QList<LocalVocabularyWordTableData> selectDue(
        SqliteDatabase &db, const QString &targetLanguage,
        const std::optional<QString> &sourceLanguage, std::int64_t nowSeconds);
    // The hard queue: hard words by next review, then ease. An empty target takes every
    // language and no source condition.
    [[nodiscard]] static QList<LocalVocabularyWordTableData> selectHard(
        SqliteDatabase &db, const QString &targetLanguage,
        const std::optional<QString> &sourceLanguage);
    // Counts every row whose target language is `targetLanguage` into `tally`.
    static void tallyLanguage(SqliteDatabase &db, const QString &targetLanguage,
                              VocabularyStatsTally &tally);
};
