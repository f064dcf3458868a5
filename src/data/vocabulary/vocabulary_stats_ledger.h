#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <optional>

#include "core/date_time.h"
#include "domain/vocabulary_stats.h"

class SqliteDatabase;

// What a vocabulary row adds to its language's figures.
struct VocabularyStatsRow {
    std::optional<QString> targetLanguage;
    qint64 interval = 0;
    double easeFactor = 0;
    std::optional<std::int64_t> nextReviewSeconds;
};

// The figures of the languages that live watches follow, kept with one connection (attach it
// to the connection) and moved along with every row the vocabulary repository writes, so a
// saved word costs its own change instead of a count of every word. The figures are counted
// again on a new local day and after another connection wrote to the file. Only the
// repository writes the table; a write outside it on this connection goes unseen.
class VocabularyStatsLedger final {
public:
    // The figures of `language` at `now`.
    [[nodiscard]] VocabularyStats current(SqliteDatabase &db, const QString &language,
                                          const DateTime &now);
    // One committed write: the row as it was (none for an insert) and as it is now.
    void replace(const std::optional<VocabularyStatsRow> &before, const VocabularyStatsRow &after);

private:
    // More languages than anyone watches at once.
    static constexpr size_t kMaxLanguages = 8;

    std::map<QString, VocabularyStatsTally> _kept;
    std::int64_t _dataVersion = -1;
};
