#include "localcloud/operations/quota_operations.h"

#include <QDate>
#include <QJsonDocument>
#include <QTimeZone>

#include "core/json_read.h"
#include "localcloud/graphql_call.h"
#include "localcloud/local_cloud.h"

namespace localcloud {
namespace {

const QString &ownerOf(const GraphQLCall &call, QStringView field) {
    if (!call.identity) throw OperationFailure::unauthorized(field, u"Query");
    return call.identity->sub;
}

}  // namespace

QuotaMeter::QuotaMeter(LocalCloud &cloud) : _cloud(cloud) {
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
}

QString QuotaMeter::currentPeriod() const {
    return _cloud.clock().now().toUtc().date().toString(QStringLiteral("yyyy-MM"));
}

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
    const QDate nextMonth = QDate(today.year(), today.month(), 1).addMonths(1);
    Status status;
    status.resetsAt = DateTime::utc(nextMonth.year(), nextMonth.month(), 1);
    SqliteStatement query = _cloud.store().database().prepare(
        "SELECT spent_usd, bonus_usd FROM quota_usage WHERE owner = ? AND period = ?");
    query.bind(1, owner).bind(2, currentPeriod());
    if (query.step()) {
        status.spentUsd = query.real(0);
        status.limitUsd = kMonthlyBudgetUsd + query.real(1);
    }
    return status;
}

void QuotaMeter::spend(const QString &owner, double costUsd) {
    const Status current = status(owner);
    if (current.spentUsd >= current.limitUsd)
        throw OperationFailure(kRefusalMessage.toString(), kRefusalErrorType.toString());
    record(owner, costUsd);
}

void QuotaMeter::record(const QString &owner, double costUsd) {
    const QString period = currentPeriod();
    ensureRow(owner, period);
    _cloud.store()
        .database()
        .prepare("UPDATE quota_usage SET spent_usd = spent_usd + ? WHERE owner = ? AND period = ?")
        .bind(1, costUsd)
        .bind(2, owner)
        .bind(3, period)
        .run();
}

QuotaMeter::CreditAnswer QuotaMeter::requestCredit(const QString &owner,
                                                   const QJsonObject &variables) {
    const QString period = currentPeriod();
    const std::int64_t now = _cloud.clock().now().microsecondsSinceEpoch() / 1'000'000;
    SqliteDatabase &db = _cloud.store().database();
    SqliteTransaction transaction(db);
    ensureRow(owner, period);
    db.prepare("INSERT INTO credit_requests (owner, variables_json, requested_at) VALUES (?, ?, ?)")
        .bind(1, owner)
        .bind(2, QString::fromUtf8(QJsonDocument(variables).toJson(QJsonDocument::Compact)))
        .bind(3, now)
        .run();
    SqliteStatement query = db.prepare(
        "SELECT bonus_usd, last_credit_request FROM quota_usage WHERE owner = ? AND period = ?");
    query.bind(1, owner).bind(2, period);
    (void)query.step();
    const double bonus = query.real(0);
    const auto last = query.optionalInteger(1);
    CreditAnswer answer;
    if (last && now - *last < kCreditRequestCooldownSeconds) {
        answer.alreadyRequestedRecently = true;
        transaction.commit();
        return answer;
    }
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

QJsonArray QuotaMeter::creditRequests(const QString &owner) {
    SqliteStatement query = _cloud.store().database().prepare(
        "SELECT variables_json FROM credit_requests WHERE owner = ? ORDER BY id");
    query.bind(1, owner);
    QJsonArray requests;
    while (query.step()) requests.append(QJsonDocument::fromJson(query.text(0).toUtf8()).object());
    return requests;
}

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
    auto meter = std::make_shared<QuotaMeter>(cloud);
    cloud.dispatcher().registerOperation(
        QStringLiteral("GetMyQuotaStatus"), OperationPolicy{}, [meter](const GraphQLCall &call) {
            const QuotaMeter::Status status = meter->status(ownerOf(call, u"getMyQuotaStatus"));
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
            const QString &owner = ownerOf(call, u"requestMoreCredit");
            const QJsonValue platform = call.variables.value(u"platform");
            if (!platform.isString() && !platform.isNull() && !platform.isUndefined()) {
                throw OperationFailure(QStringLiteral("platform must be a text"),
                                       kValidationErrorType.toString());
            }
            const QuotaMeter::CreditAnswer answer = meter->requestCredit(owner, call.variables);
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
