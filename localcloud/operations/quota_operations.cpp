/*
 * Meters what each owner spends against a monthly budget in US dollars and lets them ask for more.
 * Every amount lives in a row keyed by owner and UTC month, so a new month starts from zero
 * without any reset job. Spending checks the limit and then books the cost in that row and in a
 * log. Credit requests are kept in their own table; the first can raise the month's bonus at once,
 * and a later grant adds a tier to it. The limit is the budget plus that bonus.
 */
#include "localcloud/operations/quota_operations.h"

#include <QDate>
#include <QJsonDocument>
#include <QTimeZone>
#include <algorithm>

#include "core/json_read.h"
#include "localcloud/graphql_call.h"
#include "localcloud/local_cloud.h"

namespace localcloud {
namespace {

// Throws for a call without an identity, so code after it may use call.identity. The returned
// reference lives only as long as that identity.
const QString &ownerOfQuotaOperations(const GraphQLCall &call, QStringView field) {
    if (!call.identity) throw OperationFailure::unauthorized(field, u"Query");
    return call.identity->sub;
}

}  // namespace

QuotaMeter::QuotaMeter(LocalCloud &cloud) : _cloud(cloud) {
    // The defaults of 0 matter: ensureRow inserts only the key and relies on them for a fresh
    // month.
    _cloud.store().ensureSchema(u"quota_v1",
                                "CREATE TABLE quota_usage ("
                                " owner TEXT NOT NULL,"
                                " period TEXT NOT NULL,"
                                " spent_usd REAL NOT NULL DEFAULT 0,"
                                " bonus_usd REAL NOT NULL DEFAULT 0,"
                                " last_credit_request INTEGER,"
                                " PRIMARY KEY (owner, period));");
    _cloud.store().ensureSchema(u"quota_credit_requests_v1",
                                "CREATE TABLE credit_requests ("
                                " id INTEGER PRIMARY KEY,"
                                " owner TEXT NOT NULL,"
                                " variables_json TEXT NOT NULL,"
                                " requested_at INTEGER NOT NULL);");
    // Adds columns to the table made just above, so it must come after it. Existing requests
    // become pending through the default.
    _cloud.store().ensureSchema(
        u"quota_credit_requests_v2",
        "ALTER TABLE credit_requests ADD COLUMN status TEXT NOT NULL DEFAULT 'pending';"
        "ALTER TABLE credit_requests ADD COLUMN email TEXT;");
    // at_us holds microseconds, whereas requested_at in credit_requests holds whole seconds.
    _cloud.store().ensureSchema(u"quota_usage_log_v1",
                                "CREATE TABLE usage_log ("
                                " id INTEGER PRIMARY KEY,"
                                " owner TEXT NOT NULL,"
                                " functionality TEXT NOT NULL,"
                                " cost_usd REAL NOT NULL,"
                                " at_us INTEGER NOT NULL);");
}

// The month is taken in UTC, matching resetsAt, so every owner changes period at the same moment
// whatever their time zone.
QString QuotaMeter::currentPeriod() const {
    return _cloud.clock().now().toUtc().date().toString(QStringLiteral("yyyy-MM"));
}

// Must run before an UPDATE of quota_usage, which would otherwise match no row and lose the amount
// silently. An existing row is left as it is.
void QuotaMeter::ensureRow(const QString &owner, const QString &period) {
    _cloud.store()
        .database()
        .prepare("INSERT OR IGNORE INTO quota_usage (owner, period) VALUES (?, ?)")
        .bind(1, owner)
        .bind(2, period)
        .run();
}

QuotaMeter::Status QuotaMeter::status(const QString &owner) {
    const QDate today = _cloud.clock().now().toUtc().date();
    // Starting from day 1 avoids month-length trouble, and addMonths carries the year: any day in
    // December gives the 1st of January.
    const QDate nextMonth = QDate(today.year(), today.month(), 1).addMonths(1);
    Status status;
    status.resetsAt = DateTime::utc(nextMonth.year(), nextMonth.month(), 1);
    SqliteStatement query = _cloud.store().database().prepare(
        "SELECT spent_usd, bonus_usd FROM quota_usage WHERE owner = ? AND period = ?");
    query.bind(1, owner).bind(2, currentPeriod());
    // Without a row nothing has been spent or granted this month, and the defaults of Status
    // stand. Asking for the status creates no row.
    if (query.step()) {
        status.spentUsd = query.real(0);
        status.limitUsd = kMonthlyBudgetUsd + query.real(1);
    }
    return status;
}

// Refuses only when the limit is already reached, not when this cost would pass it. With a limit
// of 5.00 and 4.90 spent, a cost of 0.30 is booked and gives 5.20; the next call is refused.
void QuotaMeter::spend(const QString &owner, double costUsd, QStringView functionality) {
    const Status current = status(owner);
    if (current.spentUsd >= current.limitUsd)
        throw OperationFailure(kRefusalMessage.toString(), kRefusalErrorType.toString());
    record(owner, costUsd, functionality);
}

// Books a cost without looking at the limit. The monthly sum and the log entry share a transaction
// so that the two stay in step.
void QuotaMeter::record(const QString &owner, double costUsd, QStringView functionality) {
    const QString period = currentPeriod();
    SqliteDatabase &db = _cloud.store().database();
    SqliteTransaction transaction(db);
    ensureRow(owner, period);
    db.prepare("UPDATE quota_usage SET spent_usd = spent_usd + ? WHERE owner = ? AND period = ?")
        .bind(1, costUsd)
        .bind(2, owner)
        .bind(3, period)
        .run();
    db.prepare("INSERT INTO usage_log (owner, functionality, cost_usd, at_us) VALUES (?, ?, ?, ?)")
        .bind(1, owner)
        .bind(2, functionality.toString())
        .bind(3, costUsd)
        .bind(4, _cloud.clock().now().microsecondsSinceEpoch())
        .run();
    transaction.commit();
}

// Returns the entries of all owners in the order they were booked, across months.
QList<QuotaMeter::UsageEntry> QuotaMeter::usageLog() {
    SqliteStatement query = _cloud.store().database().prepare(
        "SELECT owner, functionality, cost_usd, at_us FROM usage_log ORDER BY id");
    QList<UsageEntry> entries;
    while (query.step()) {
        entries.append({.owner = query.text(0),
                        .functionality = query.text(1),
                        .costUsd = query.real(2),
                        .at = DateTime::fromMicrosecondsSinceEpoch(query.integer(3), true)});
    }
    return entries;
}

// Stores every request, then decides on the bonus. The automatic bonus is given only while the
// month's bonus is still 0, so it neither repeats nor comes on top of a granted tier.
QuotaMeter::CreditAnswer QuotaMeter::requestCredit(const QString &owner,
                                                   const QJsonObject &variables,
                                                   const QString &email) {
    const QString period = currentPeriod();
    // Whole seconds, because the cooldown is counted in seconds and compared with the stored value
    // below.
    const std::int64_t now = _cloud.clock().now().microsecondsSinceEpoch() / 1'000'000;
    SqliteDatabase &db = _cloud.store().database();
    SqliteTransaction transaction(db);
    ensureRow(owner, period);
    db.prepare(
          "INSERT INTO credit_requests (owner, variables_json, requested_at, email)"
          " VALUES (?, ?, ?, ?)")
        .bind(1, owner)
        .bind(2, QString::fromUtf8(QJsonDocument(variables).toJson(QJsonDocument::Compact)))
        .bind(3, now)
        .bind(4, email.isEmpty() ? std::optional<QString>() : std::optional<QString>(email))
        .run();
    // ensureRow above guarantees this row, so the result of the step needs no check. The cooldown
    // time is NULL until a request has been accepted this month.
    SqliteStatement query = db.prepare(
        "SELECT bonus_usd, last_credit_request FROM quota_usage WHERE owner = ? AND period = ?");
    query.bind(1, owner).bind(2, period);
    (void)query.step();
    const double bonus = query.real(0);
    const auto last = query.optionalInteger(1);
    CreditAnswer answer;
    if (last && now - *last < kCreditRequestCooldownSeconds) {
        answer.alreadyRequestedRecently = true;
        // Commits so that the request is kept although no bonus comes of it. last_credit_request
        // stays unchanged, so asking again does not lengthen the wait.
        transaction.commit();
        return answer;
    }
    // The exact comparison works because an untouched bonus is the column's default 0. When it is
    // not 0, the update writes the same bonus back and only renews the cooldown time.
    answer.bonusGranted = bonus == 0.0;
    db.prepare(
          "UPDATE quota_usage SET bonus_usd = ?, last_credit_request = ?"
          " WHERE owner = ? AND period = ?")
        .bind(1, answer.bonusGranted ? kCreditBonusUsd : bonus)
        .bind(2, now)
        .bind(3, owner)
        .bind(4, period)
        .run();
    transaction.commit();
    return answer;
}

// Gives back just the variables of each request, oldest first.
QJsonArray QuotaMeter::creditRequests(const QString &owner) {
    SqliteStatement query = _cloud.store().database().prepare(
        "SELECT variables_json FROM credit_requests WHERE owner = ? ORDER BY id");
    query.bind(1, owner);
    QJsonArray requests;
    while (query.step()) requests.append(QJsonDocument::fromJson(query.text(0).toUtf8()).object());
    return requests;
}

QJsonArray QuotaMeter::listCreditRequests(int limit) {
    SqliteStatement query = _cloud.store().database().prepare(
        "SELECT owner, variables_json, requested_at, email, status FROM credit_requests"
        " ORDER BY requested_at DESC, id DESC LIMIT ?");
    // SQLite reads a negative LIMIT as no limit, so the clamp turns it into an empty list instead
    // of the whole table.
    query.bind(1, std::max(0, limit));
    QJsonArray items;
    while (query.step()) {
        const QJsonObject variables = QJsonDocument::fromJson(query.text(1).toUtf8()).object();
        const auto email = query.optionalText(3);
        // The stored seconds are scaled to microseconds for DateTime. Platform and reason come
        // from the client's variables, so a missing or non-text value is shown as null. Requests
        // of the same second are ordered by id, newest first.
        items.append(QJsonObject{
            {QStringLiteral("userId"), query.text(0)},
            {QStringLiteral("requestedAt"),
             DateTime::fromMicrosecondsSinceEpoch(query.integer(2) * 1'000'000, true).toIso8601()},
            {QStringLiteral("email"), email ? QJsonValue(*email) : QJsonValue()},
            {QStringLiteral("platform"),
             variables.value(u"platform").isString() ? variables.value(u"platform") : QJsonValue()},
            {QStringLiteral("reason"),
             variables.value(u"reason").isString() ? variables.value(u"reason") : QJsonValue()},
            {QStringLiteral("status"), query.text(4)},
        });
    }
    return items;
}

// Grants one tier for all pending requests of the owner together: three open requests and tier 5
// add 5, not 15. The amount is added to the bonus of the current month, even if the request dates
// from an earlier one.
QuotaMeter::Status QuotaMeter::grantCredit(const QString &owner, int tier) {
    if (std::find(std::begin(kGrantTiers), std::end(kGrantTiers), tier) == std::end(kGrantTiers))
        throw OperationFailure::invalid(u"Tier " + QString::number(tier) + u" is not offered");
    const QString period = currentPeriod();
    SqliteDatabase &db = _cloud.store().database();
    SqliteTransaction transaction(db);
    SqliteStatement marked = db.prepare(
        "UPDATE credit_requests SET status = 'granted' WHERE owner = ? AND status = 'pending'");
    marked.bind(1, owner).run();
    // changes() reports on the latest statement, so it must be read before ensureRow runs its
    // insert. Without a pending request nothing is granted, which also stops a second grant for
    // the same one.
    if (db.changes() == 0)
        throw OperationFailure::invalid(QStringLiteral("No pending credit request for this user"));
    ensureRow(owner, period);
    db.prepare("UPDATE quota_usage SET bonus_usd = bonus_usd + ? WHERE owner = ? AND period = ?")
        .bind(1, static_cast<double>(tier))
        .bind(2, owner)
        .bind(3, period)
        .run();
    transaction.commit();
    // Read after the commit, so the answer carries the raised limit.
    return status(owner);
}

// Sets the sum instead of adding to it and writes no log entry, so the log need not add up to it
// afterwards.
void QuotaMeter::setSpentForTesting(const QString &owner, double spentUsd) {
    const QString period = currentPeriod();
    ensureRow(owner, period);
    _cloud.store()
        .database()
        .prepare("UPDATE quota_usage SET spent_usd = ? WHERE owner = ? AND period = ?")
        .bind(1, spentUsd)
        .bind(2, owner)
        .bind(3, period)
        .run();
}

void registerQuotaOperations(LocalCloud &cloud) {
    // Shared by the handlers and hooks below, which keep it alive; it refers to the cloud, which
    // must outlive them.
    auto meter = std::make_shared<QuotaMeter>(cloud);
    cloud.dispatcher().registerOperation(
        QStringLiteral("GetMyQuotaStatus"), OperationPolicy{}, [meter](const GraphQLCall &call) {
            const QuotaMeter::Status status =
                meter->status(ownerOfQuotaOperations(call, u"getMyQuotaStatus"));
            // percentUsed is a fraction, so 0.5 means half the limit, and it can pass 1 because
            // the last accepted cost may exceed the limit.
            return OperationResult::ok(
                QStringLiteral("getMyQuotaStatus"),
                jsonScalarText(QJsonObject{
                    {QStringLiteral("spentUsd"), status.spentUsd},
                    {QStringLiteral("limitUsd"), status.limitUsd},
                    {QStringLiteral("percentUsed"), status.spentUsd / status.limitUsd},
                    {QStringLiteral("resetsAt"), status.resetsAt.toIso8601()},
                    {QStringLiteral("enabled"), true},
                }));
        });
    cloud.dispatcher().registerOperation(
        QStringLiteral("RequestMoreCredit"), OperationPolicy{}, [meter](const GraphQLCall &call) {
            const QString &owner = ownerOfQuotaOperations(call, u"requestMoreCredit");
            const QJsonValue platform = call.variables.value(u"platform");
            if (!platform.isString() && !platform.isNull() && !platform.isUndefined()) {
                throw OperationFailure(QStringLiteral("platform must be a text"),
                                       kValidationErrorType.toString());
            }
            // The owner lookup above has to come first, as it is what guarantees the identity
            // whose email is read here.
            const QuotaMeter::CreditAnswer answer =
                meter->requestCredit(owner, call.variables, call.identity->email);
            return OperationResult::ok(
                QStringLiteral("requestMoreCredit"),
                jsonScalarText(QJsonObject{
                    {QStringLiteral("ok"), answer.ok},
                    {QStringLiteral("bonusGranted"), answer.bonusGranted},
                    {QStringLiteral("alreadyRequestedRecently"), answer.alreadyRequestedRecently},
                }));
        });
    cloud.registerTestHook(QStringLiteral("quotaSpent"), [meter](const QJsonObject &body) {
        const QString owner = JsonRead::requiredString(body, u"sub");
        const auto spent = JsonRead::optionalReal(body, u"spentUsd");
        // optionalReal may give no value, so that is tested before the amount is read. Zero is
        // allowed and clears the month's spending.
        if (owner.isEmpty() || !spent || *spent < 0)
            throw FormatException(QStringLiteral("Expected a sub and a spentUsd of 0 or more"));
        meter->setSpentForTesting(owner, *spent);
        const QuotaMeter::Status status = meter->status(owner);
        return QJsonObject{{QStringLiteral("spentUsd"), status.spentUsd},
                           {QStringLiteral("limitUsd"), status.limitUsd}};
    });
    cloud.registerTestHook(QStringLiteral("creditRequests"), [meter](const QJsonObject &body) {
        const QString owner = JsonRead::requiredString(body, u"sub");
        return QJsonObject{{QStringLiteral("requests"), meter->creditRequests(owner)}};
    });
}

}  // namespace localcloud
