/*
 * Keeps XP awards in a local SQLite table, one row per award, until a caller removes them by id.
 * Each method packs its work into a job and awaits the database, which runs the job with a
 * connection. Statements are bound and stepped inside the job, so no cursor outlives it.
 */
#include "data/progress/pending_xp_awards.h"

#include "data/database/app_database.h"

namespace {

// add binds these placeholders by position from 1, so the column order and the bind numbers must
// change together.
constexpr char kInsert[] =
    "INSERT INTO \"local_pending_xp_award_table\" (\"id\", \"action\", \"target_language\", "
    "\"score\", \"topic_id\", \"words_learned_count\", \"client_local_date\") "
    "VALUES (?, ?, ?, ?, ?, ?, ?)";
// all reads the columns by position from 0. SQL promises no order without ORDER BY, and an award
// put back under its old id returns to its old place.
constexpr char kPendingXpAwardsSelectAll[] =
    "SELECT \"id\", \"action\", \"target_language\", \"score\", \"topic_id\", "
    "\"words_learned_count\", \"client_local_date\" FROM \"local_pending_xp_award_table\" "
    "ORDER BY \"id\"";
constexpr char kDelete[] = "DELETE FROM \"local_pending_xp_award_table\" WHERE \"id\" = ?";

// Keeps an absent value absent, so a missing score is not stored as 0.
std::optional<std::int64_t> column(const std::optional<qint64> &value) {
    if (!value) return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

}  // namespace

QCoro::Task<> LocalPendingXpAwards::add(PendingXpAward award) {
    // The job owns the award, so it does not depend on the parameter of add.
    auto job = [row = std::move(award)](SqliteDatabase &db) {
        // A null id takes the next free one; a kept award put back keeps its own.
        const std::optional<std::int64_t> id =
            row.id ? std::optional<std::int64_t>(row.id) : std::nullopt;
        db.cached(kInsert)
            .bind(1, id)
            .bind(2, row.action)
            .bind(3, row.targetLanguage)
            .bind(4, column(row.options.score))
            .bind(5, row.options.topicId)
            .bind(6, column(row.options.wordsLearnedCount))
            .bind(7, row.options.clientLocalDate.value_or(QString()))
            .run();
    };
    co_await _database.run(std::move(job));
}

QCoro::Task<QList<PendingXpAward>> LocalPendingXpAwards::all() {
    auto job = [](SqliteDatabase &db) {
        QList<PendingXpAward> awards;
        auto rows = db.cached(kPendingXpAwardsSelectAll);
        while (rows.step()) {
            PendingXpAward award;
            award.id = rows.integer(0);
            award.action = rows.text(1);
            award.targetLanguage = rows.text(2);
            award.options.score = rows.optionalInteger(3);
            award.options.topicId = rows.optionalText(4);
            award.options.wordsLearnedCount = rows.optionalInteger(5);
            award.options.clientLocalDate = rows.text(6);
            awards.append(std::move(award));
        }
        return awards;
    };
    co_return co_await _database.run(std::move(job));
}

QCoro::Task<> LocalPendingXpAwards::remove(std::int64_t id) {
    auto job = [rowId = id](SqliteDatabase &db) { db.cached(kDelete).bind(1, rowId).run(); };
    co_await _database.run(std::move(job));
}
