/*
 * Turns learning actions into XP, a daily streak and badges, kept per owner and target language.
 * An award validates its variables first, then reads the record, changes it in memory, grants
 * badges and writes it back inside one transaction. Reading progress changes nothing: it derives
 * level and daily goal from the stored numbers. Days are compared as ISO date texts taken from the
 * client where given, so the rules for a day, a streak and a login depend on that date and not on
 * the server's clock.
 */
#include "localcloud/operations/progress_operations.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <optional>

#include "core/json_read.h"
#include "localcloud/graphql_call.h"
#include "localcloud/local_cloud.h"

namespace localcloud {
namespace {

// Levels start at 1 and are never stored: 250 XP gives 250 / 100 + 1 = level 3 with 50 XP of
// progress inside it.
constexpr int kXpPerLevel = 100;
constexpr int kDailyGoalXp = 50;
// The bonus limit is inclusive: a score of 90 earns the bonus, 89 does not.
constexpr int kHighScore = 90;
constexpr int kHighScoreBonusXp = 10;

// One row of the progress table in memory. The defaults stand for a learner without a row, and an
// empty lastActivityDate is what marks the first award.
struct Record {
    qint64 xp = 0;
    qint64 currentStreak = 0;
    qint64 longestStreak = 0;
    QString lastActivityDate;  // the client's local date of the last activity
    // Microseconds since the epoch from the server's clock, unlike the date texts around it, which
    // can come from the client.
    std::optional<qint64> lastActivityAt;
    // The day todayXp was earned on. The sum counts only for this date, so a reader has to compare
    // it before using todayXp.
    QString todayDate;
    qint64 todayXp = 0;
    bool goalReachedBefore = false;
    QString lastLoginDate;  // the client's local date of the last daily login award
};

// Returns a reference into the call's identity, so it must not be kept beyond the call. A call
// without an identity ends here with an exception.
const QString &ownerOfProgressOperations(const GraphQLCall &call, QStringView field) {
    if (!call.identity) throw OperationFailure::unauthorized(field, u"Query");
    return call.identity->sub;
}

// Missing and null both read as no value, while 0 stays a real value. Anything else that is not an
// integer throws instead of being rounded or ignored.
std::optional<qint64> optionalInt(const QJsonObject &variables, QStringView key) {
    const QJsonValue value = variables.value(key);
    if (value.isNull() || value.isUndefined()) return std::nullopt;
    if (!isJsonInteger(value))
        throw OperationFailure::invalid(u"Variable \"" + key + u"\" must be an integer");
    return value.toInteger();
}

// The SQL side of progress. It holds no state but the reference to the cloud, which must outlive
// it, and leaves transactions to the caller.
class ProgressStore final {
public:
    explicit ProgressStore(LocalCloud &cloud) : _cloud(cloud) {
        // The UNIQUE key on badges is what lets a grant be repeated without effect, and seq keeps
        // the order in which they were earned.
        _cloud.store().ensureSchema(u"progress_v1",
                                    "CREATE TABLE progress ("
                                    " owner TEXT NOT NULL,"
                                    " language TEXT NOT NULL,"
                                    " xp INTEGER NOT NULL,"
                                    " current_streak INTEGER NOT NULL,"
                                    " longest_streak INTEGER NOT NULL,"
                                    " last_activity_date TEXT NOT NULL,"
                                    " last_activity_at INTEGER,"
                                    " today_date TEXT NOT NULL,"
                                    " today_xp INTEGER NOT NULL,"
                                    " goal_reached_before INTEGER NOT NULL,"
                                    " last_login_date TEXT NOT NULL DEFAULT '',"
                                    " PRIMARY KEY (owner, language));"
                                    "CREATE TABLE progress_badges ("
                                    " owner TEXT NOT NULL,"
                                    " language TEXT NOT NULL,"
                                    " badge_id TEXT NOT NULL,"
                                    " earned_at TEXT NOT NULL,"
                                    " metadata TEXT,"
                                    " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                                    " UNIQUE (owner, language, badge_id));");
    }

    // Columns are read by position, so the SELECT list and the indexes below must change together.
    // No row gives nullopt, which callers treat as a learner who has not started.
    std::optional<Record> read(const QString &owner, const QString &language) {
        SqliteStatement query = db().prepare(
            "SELECT xp, current_streak, longest_streak, last_activity_date, last_activity_at,"
            " today_date, today_xp, goal_reached_before, last_login_date FROM progress"
            " WHERE owner = ? AND language = ?");
        query.bind(1, owner).bind(2, language);
        if (!query.step()) return std::nullopt;
        Record record;
        record.xp = query.integer(0);
        record.currentStreak = query.integer(1);
        record.longestStreak = query.integer(2);
        record.lastActivityDate = query.text(3);
        record.lastActivityAt = query.optionalInteger(4);
        record.todayDate = query.text(5);
        record.todayXp = query.integer(6);
        record.goalReachedBefore = query.integer(7) != 0;
        record.lastLoginDate = query.text(8);
        return record;
    }

    // Replaces the whole row, so the record must carry every field. Pass one that came from read
    // or a fresh one, since a field left at its default overwrites the stored value.
    void write(const QString &owner, const QString &language, const Record &record) {
        db().prepare(
                "INSERT OR REPLACE INTO progress (owner, language, xp, current_streak,"
                " longest_streak, last_activity_date, last_activity_at, today_date,"
                " today_xp, goal_reached_before, last_login_date)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .bind(1, owner)
            .bind(2, language)
            .bind(3, static_cast<std::int64_t>(record.xp))
            .bind(4, static_cast<std::int64_t>(record.currentStreak))
            .bind(5, static_cast<std::int64_t>(record.longestStreak))
            .bind(6, record.lastActivityDate)
            .bind(7, record.lastActivityAt ? std::optional<std::int64_t>(*record.lastActivityAt)
                                           : std::nullopt)
            .bind(8, record.todayDate)
            .bind(9, static_cast<std::int64_t>(record.todayXp))
            .bind(10, record.goalReachedBefore)
            .bind(11, record.lastLoginDate)
            .run();
    }

    // Can be called again on each award: once the badge exists the insert is ignored, so the first
    // earned_at and metadata stay. Empty metadata is stored as NULL and comes back as JSON null.
    void grant(const QString &owner, const QString &language, const QString &badgeId,
               const QJsonObject &metadata) {
        db().prepare(
                "INSERT OR IGNORE INTO progress_badges (owner, language, badge_id,"
                " earned_at, metadata) VALUES (?, ?, ?, ?, ?)")
            .bind(1, owner)
            .bind(2, language)
            .bind(3, badgeId)
            .bind(4, _cloud.clock().now().toUtc().toIso8601())
            .bind(5,
                  metadata.isEmpty()
                      ? std::optional<QString>()
                      : QString::fromUtf8(QJsonDocument(metadata).toJson(QJsonDocument::Compact)))
            .run();
    }

    // Lists the badges in the order they were granted. The language is not selected but copied
    // from the argument, as the query already filters by it.
    QJsonArray badges(const QString &owner, const QString &language) {
        SqliteStatement query = db().prepare(
            "SELECT badge_id, earned_at, metadata FROM progress_badges"
            " WHERE owner = ? AND language = ? ORDER BY seq");
        query.bind(1, owner).bind(2, language);
        QJsonArray list;
        while (query.step()) {
            const auto metadata = query.optionalText(2);
            list.append(QJsonObject{
                {QStringLiteral("badgeId"), query.text(0)},
                {QStringLiteral("earnedAt"), query.text(1)},
                {QStringLiteral("targetLanguage"), language},
                {QStringLiteral("metadata"),
                 metadata ? QJsonValue(JsonRead::parseObject(metadata->toUtf8())) : QJsonValue()},
            });
        }
        return list;
    }

    SqliteDatabase &db() { return _cloud.store().database(); }
    LocalCloud &cloud() { return _cloud; }

private:
    LocalCloud &_cloud;
};

// Builds the answer from the record after the award. The awarded number is passed in because it
// includes the bonus and is 0 for a repeated login, which the totals alone don't show.
QJsonObject awardAnswer(const Record &record, int awarded) {
    return QJsonObject{
        {QStringLiteral("totalXp"), record.xp},
        {QStringLiteral("todayXp"), record.todayXp},
        {QStringLiteral("dailyGoalCompleted"), record.todayXp >= kDailyGoalXp},
        {QStringLiteral("level"), record.xp / kXpPerLevel + 1},
        {QStringLiteral("levelProgress"), static_cast<double>(record.xp % kXpPerLevel)},
        {QStringLiteral("currentStreak"), record.currentStreak},
        {QStringLiteral("xpAwarded"), awarded},
    };
}

OperationResult getProgressProgressOperations(ProgressStore &store, const GraphQLCall &call) {
    const QString &owner = ownerOfProgressOperations(call, u"getProgress");
    const QString language = nonEmptyTextVariable(call.variables, u"targetLanguage");
    const auto record = store.read(owner, language);
    QJsonObject answer{{QStringLiteral("badges"), store.badges(owner, language)}};
    // A learner without a row still gets an answer, with languageProgress null, rather than an
    // error.
    if (!record) {
        answer.insert(QStringLiteral("languageProgress"), QJsonValue());
        return OperationResult::ok(QStringLiteral("getProgress"), jsonScalarText(answer));
    }
    const QString today = store.cloud().clock().now().toLocalDateText();
    // The stored sum is reset only by an award, so yesterday's 40 XP may still be in the row this
    // morning. Comparing dates shows it as 0 without writing.
    const qint64 todayXp = record->todayDate == today ? record->todayXp : 0;
    answer.insert(
        QStringLiteral("languageProgress"),
        QJsonObject{
            {QStringLiteral("xp"), record->xp},
            {QStringLiteral("level"), record->xp / kXpPerLevel + 1},
            {QStringLiteral("currentStreak"), record->currentStreak},
            {QStringLiteral("longestStreak"), record->longestStreak},
            {QStringLiteral("levelProgress"), static_cast<double>(record->xp % kXpPerLevel)},
            {QStringLiteral("cefrLevel"), QJsonValue()},
            {QStringLiteral("todayXp"), todayXp},
            {QStringLiteral("dailyGoalXp"), kDailyGoalXp},
            {QStringLiteral("dailyGoalCompleted"), todayXp >= kDailyGoalXp},
            {QStringLiteral("lastActivityDate"),
             record->lastActivityAt
                 ? QJsonValue(DateTime::fromMicrosecondsSinceEpoch(*record->lastActivityAt, true)
                                  .toIso8601())
                 : QJsonValue()},
        });
    return OperationResult::ok(QStringLiteral("getProgress"), jsonScalarText(answer));
}

// All checks come before the transaction, so a refused call leaves no trace. After that the order
// matters: the streak and the daily sum both need the previous activity date, and the badges need
// the new totals.
OperationResult awardXp(ProgressStore &store, const GraphQLCall &call) {
    const QString &owner = ownerOfProgressOperations(call, u"awardXp");
    const QString language = nonEmptyTextVariable(call.variables, u"targetLanguage");
    const QString action = nonEmptyTextVariable(call.variables, u"action");
    const auto score = optionalInt(call.variables, u"score");
    const auto words = optionalInt(call.variables, u"wordsLearnedCount");
    const QJsonValue topic = call.variables.value(u"topicId");
    if (!topic.isString() && !topic.isNull() && !topic.isUndefined())
        throw OperationFailure::invalid(QStringLiteral("Variable \"topicId\" must be a text"));
    const int base = baseXpForAction(action, static_cast<int>(words.value_or(0)));
    // A negative base marks an unknown action; 0 is not used for that.
    if (base < 0) throw OperationFailure::invalid(u"Unknown action: " + action);

    const DateTime now = store.cloud().clock().now();
    // Without a client date the day is the UTC one.
    QString localDate = now.toUtc().date().toString(Qt::ISODate);
    const QJsonValue clientDate = call.variables.value(u"clientLocalDate");
    if (!clientDate.isNull() && !clientDate.isUndefined()) {
        // A value that is not a text converts to an empty one and fails to parse, as does an
        // impossible day such as 2023-02-30. The parsed date is written back as ISO text so that
        // equality of texts means equality of days.
        const QDate parsed = QDate::fromString(clientDate.toString(), QStringLiteral("yyyy-MM-dd"));
        if (!clientDate.isString() || !parsed.isValid())
            throw OperationFailure::invalid(
                QStringLiteral("Variable \"clientLocalDate\" must be a date yyyy-MM-dd"));
        localDate = parsed.toString(Qt::ISODate);
    }

    // The read, the badges and the write belong together: an award adds to what it has read, and
    // its badges must match the stored XP.
    SqliteTransaction transaction(store.db());
    Record record = store.read(owner, language).value_or(Record{});
    // With no earlier date, last is invalid and daysTo returns 0, which would look like the same
    // day. The comparisons below therefore test firstAward first.
    const bool firstAward = record.lastActivityDate.isEmpty();
    const QDate day = QDate::fromString(localDate, Qt::ISODate);
    const QDate last = QDate::fromString(record.lastActivityDate, Qt::ISODate);
    int awarded = base;
    if (action == u"daily_login") {
        // A second login on the same date earns 0 but still goes through the steps below, so it
        // updates the activity time.
        if (record.lastLoginDate == localDate) awarded = 0;
        record.lastLoginDate = localDate;
    }
    // The bonus is flat: lesson_complete with a score of 95 gives 50 + 10 = 60. Logins are left
    // out so that a score cannot add to them.
    if (score && *score >= kHighScore && action != u"daily_login") awarded += kHighScoreBonusXp;

    // With the last activity on the 10th, an award on the 11th extends the streak, and one on the
    // 12th or later starts again at 1.
    if (firstAward || last.daysTo(day) > 1)
        record.currentStreak = 1;
    else if (last.daysTo(day) == 1)
        record.currentStreak += 1;
    // The same day, or a date before the last one (a client clock gone back), keeps it.
    record.longestStreak = std::max(record.longestStreak, record.currentStreak);
    // The date only moves forward. If an earlier client date were stored, the next award on the
    // real day would count as a new day and extend the streak twice.
    if (firstAward || last.daysTo(day) > 0) record.lastActivityDate = localDate;
    // A new day starts its sum at 0. A date before the last activity does not open a day, so the
    // sum of the later day survives.
    if (record.todayDate != localDate && (firstAward || last.daysTo(day) >= 0)) {
        record.todayDate = localDate;
        record.todayXp = 0;
    }
    record.xp += awarded;
    // An award dated before the current day adds to the total XP but not to the daily sum: at 45
    // XP on the 10th, 30 XP dated the 9th leave todayXp at 45.
    if (record.todayDate == localDate) record.todayXp += awarded;
    record.lastActivityAt = now.microsecondsSinceEpoch();

    // Only the badges the application knows how to show: any other id would reach the learner
    // as its raw translation keys.
    if (action == u"lesson_complete")
        store.grant(owner, language, QStringLiteral("first_conversation"), {});
    // Every threshold reached is tried each time, and those already held are ignored by the
    // insert. Using >= also catches a total that jumps over a threshold, such as 480 to 530 XP.
    for (const int streak : {7, 30}) {
        if (record.currentStreak >= streak) {
            store.grant(owner, language, u"streak_" + QString::number(streak),
                        QJsonObject{{QStringLiteral("streak"), streak}});
        }
    }
    for (const int xp : {100, 500, 1000}) {
        if (record.xp >= xp)
            store.grant(owner, language, u"xp_" + QString::number(xp),
                        QJsonObject{{QStringLiteral("xp"), xp}});
    }
    if (record.todayXp >= kDailyGoalXp) record.goalReachedBefore = true;
    store.write(owner, language, record);
    transaction.commit();
    return OperationResult::ok(QStringLiteral("awardXp"),
                               jsonScalarText(awardAnswer(record, awarded)));
}

}  // namespace

// The comparison is exact and case-sensitive, and -1 tells the caller that the action is unknown.
// The word count matters only for flashcards.
int baseXpForAction(const QString &action, int wordsLearnedCount) {
    if (action == u"daily_login") return 5;
    if (action == u"lesson_complete") return 50;
    if (action == u"partial_session") return 15;
    if (action == u"practice_step") return 10;
    // Two XP per word with a floor of 5: 0 to 2 words give 5, 3 words give 6 and 10 words give 20.
    if (action == u"flashcards_session") return std::max(5, 2 * wordsLearnedCount);
    if (action == u"listening_complete" || action == u"reading_complete") return 30;
    return -1;
}

void registerProgressOperations(LocalCloud &cloud) {
    // Both handlers share this store and keep it alive. Constructing it here sets up the tables
    // before either handler can run.
    auto store = std::make_shared<ProgressStore>(cloud);
    cloud.dispatcher().registerOperation(
        QStringLiteral("GetProgress"), OperationPolicy{},
        [store](const GraphQLCall &call) { return getProgressProgressOperations(*store, call); });
    cloud.dispatcher().registerOperation(
        QStringLiteral("AwardXp"), OperationPolicy{},
        [store](const GraphQLCall &call) { return awardXp(*store, call); });
}

}  // namespace localcloud
