/*
 * Keeps a running tally per language and answers from it without a recount when it can. current()
 * fills and checks the tallies, while replace() shifts them by one written row.
 */
#include "data/vocabulary/vocabulary_stats_ledger.h"

#include "data/database/local_vocabulary_word_table.h"
#include "data/database/sqlite.h"

VocabularyStats VocabularyStatsLedger::current(SqliteDatabase &db, const QString &language,
                                               const DateTime &now) {
    SqliteStatement version = db.cached("PRAGMA data_version");
    version.step();
    // SQLite changes data_version when another connection commits, not for this connection's own
    // writes, which arrive through replace().
    if (const std::int64_t seen = version.integer(0); seen != _dataVersion) {
        _kept.clear();
        _dataVersion = seen;
    }
    auto kept = _kept.find(language);
    if (kept == _kept.end() || !kept->second.isFor(now)) {
        VocabularyStatsTally tally(now);
        LocalVocabularyWordTable::tallyLanguage(db, language, tally);
        // Makes room only for a new language; a recount for a new day overwrites its own entry.
        // The first key in map order goes, not the oldest.
        if (kept == _kept.end() && _kept.size() >= kMaxLanguages) _kept.erase(_kept.begin());
        kept = _kept.insert_or_assign(language, tally).first;
    }
    return kept->second.result();
}

void VocabularyStatsLedger::replace(const std::optional<VocabularyStatsRow> &before,
                                    const VocabularyStatsRow &after) {
    for (auto &[language, tally] : _kept) {
        // A row that changed language leaves one tally and joins another.
        if (before && before->targetLanguage == language)
            tally.remove(before->interval, before->easeFactor, before->nextReviewSeconds);
        if (after.targetLanguage == language)
            tally.add(after.interval, after.easeFactor, after.nextReviewSeconds);
    }
}
