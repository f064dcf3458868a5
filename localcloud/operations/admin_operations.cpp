/*
 * Condenses the usage log into one report and lets administrators read it, list credit requests
 * and grant credit tiers. A single pass over the log adds each entry to overall, daily and monthly
 * tallies, which are then written out as JSON; averages and rankings are computed only at that
 * stage. The three handlers share one QuotaMeter and check the caller's group before they touch
 * it. Only the grant asks the meter for a change.
 */
#include "localcloud/operations/admin_operations.h"

#include <QJsonArray>
#include <QMap>
#include <QSet>
#include <algorithm>

#include "localcloud/graphql_call.h"
#include "localcloud/local_cloud.h"

using namespace Qt::StringLiterals;

namespace localcloud {
namespace {

constexpr QStringView kAdminGroup = u"admins";
constexpr int kTopUsersPerDay = 5;

// The group is read from the verified token only; a client that hides the tab proves nothing.
void requireAdmin(const GraphQLCall &call, QStringView field, QStringView type) {
    // A call without any identity is refused in the same way as a user outside the group.
    if (!call.identity || !call.identity->isInGroup(kAdminGroup))
        throw OperationFailure::unauthorized(field, type);
}

// A running cost with its number of requests. Each add counts as one request, even when the amount
// is zero, so it must be called once per log entry.
struct Tally {
    double cost = 0.0;
    qint64 requests = 0;

    void add(double amount) {
        cost += amount;
        ++requests;
    }
    [[nodiscard]] QJsonObject toJson() const {
        return {{u"cost"_s, cost}, {u"requests"_s, requests}};
    }
};

// Four views of the same entries of one day. Each entry has to be added to all four, or the totals
// and the breakdowns no longer agree.
struct Day {
    Tally total;
    QMap<QString, Tally> byFunctionality;
    QMap<QString, Tally> byUser;
    // The outer key is the user and the inner key the functionality.
    QMap<QString, QMap<QString, Tally>> byUserFunctionality;
};

QJsonObject dayJson(const Day &day) {
    // The map holds one key per user, so its size is the number of distinct users and not of
    // requests.
    const qint64 users = day.byUser.size();
    QJsonObject costByFunctionality;
    QJsonObject usageByFunctionality;
    for (auto it = day.byFunctionality.begin(); it != day.byFunctionality.end(); ++it) {
        costByFunctionality.insert(it.key(), it->cost);
        usageByFunctionality.insert(it.key(), it->requests);
    }
    QList<std::pair<QString, Tally>> ranked;
    for (auto it = day.byUser.begin(); it != day.byUser.end(); ++it) ranked.append({it.key(), *it});
    // The list starts in the map's order by user id, and the stable sort keeps that order for
    // equal costs. With a at 1.0, b at 2.0 and c at 2.0 the result is b, c, a, the same on each
    // run.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.second.cost > b.second.cost; });
    QJsonArray topUsers;
    // mid stops at the end of the list, so a day with fewer than five users lists them all.
    for (const auto &[user, tally] : ranked.mid(0, kTopUsersPerDay)) {
        topUsers.append(QJsonObject{{u"userId"_s, user},
                                    {u"cost"_s, tally.cost},
                                    {u"requests"_s, tally.requests},
                                    {u"tokens"_s, 0}});
    }
    QJsonObject perUser;
    for (auto user = day.byUserFunctionality.begin(); user != day.byUserFunctionality.end();
         ++user) {
        QJsonObject functionalities;
        for (auto it = user->begin(); it != user->end(); ++it)
            functionalities.insert(it.key(), it->toJson());
        perUser.insert(user.key(), functionalities);
    }
    // A day without users gives averages of 0 and avoids a division by zero. The casts keep the
    // fraction: 7 requests by 2 users average 3.5.
    return {
        {u"cost"_s, day.total.cost},
        {u"userCount"_s, users},
        {u"requests"_s, day.total.requests},
        {u"avgCostPerUser"_s, users == 0 ? 0.0 : day.total.cost / static_cast<double>(users)},
        {u"avgRequestsPerUser"_s,
         users == 0 ? 0.0 : static_cast<double>(day.total.requests) / static_cast<double>(users)},
        {u"costByFunctionality"_s, costByFunctionality},
        {u"usageByFunctionality"_s, usageByFunctionality},
        {u"topUsers"_s, topUsers},
        {u"usageByUserFunctionality"_s, perUser},
    };
}

}  // namespace

// An empty log gives zero totals and empty breakdowns. Days and months without entries do not
// appear, so a reader of the report must not expect an unbroken calendar.
QJsonObject usageSummary(const QList<QuotaMeter::UsageEntry> &log) {
    Tally total;
    QMap<QString, Tally> byFunctionality;
    QMap<QString, Tally> byUser;
    QMap<QString, Day> days;
    // A month needs only the number of its users, so it keeps a set of owners and no tally for
    // each.
    QMap<QString, std::pair<Tally, QSet<QString>>> months;
    for (const QuotaMeter::UsageEntry &entry : log) {
        total.add(entry.costUsd);
        byFunctionality[entry.functionality].add(entry.costUsd);
        byUser[entry.owner].add(entry.costUsd);
        // Days and months are cut in UTC, whatever offset the entry has: 2024-03-01 00:30 at
        // +02:00 counts for 2024-02-29, and so for February.
        const QDate date = entry.at.toUtc().date();
        // The first entry of a date creates its Day. The reference stays good for this round, as
        // days is not changed again before the next entry.
        Day &day = days[date.toString(u"yyyy-MM-dd"_s)];
        day.total.add(entry.costUsd);
        day.byFunctionality[entry.functionality].add(entry.costUsd);
        day.byUser[entry.owner].add(entry.costUsd);
        day.byUserFunctionality[entry.owner][entry.functionality].add(entry.costUsd);
        auto &month = months[date.toString(u"yyyy-MM"_s)];
        month.first.add(entry.costUsd);
        // A user active on three days is counted once here but once on each of those days, so the
        // daily user counts do not add up to the monthly one.
        month.second.insert(entry.owner);
    }
    QJsonObject features;
    QJsonObject functions;
    // One tally feeds two sections: the features carry cost and requests, the functions the cost
    // alone.
    for (auto it = byFunctionality.begin(); it != byFunctionality.end(); ++it) {
        features.insert(it.key(),
                        QJsonObject{{u"totalCost"_s, it->cost}, {u"requests"_s, it->requests}});
        functions.insert(it.key(), it->cost);
    }
    QJsonArray userStats;
    for (auto it = byUser.begin(); it != byUser.end(); ++it) {
        userStats.append(QJsonObject{
            {u"userId"_s, it.key()}, {u"cost"_s, it->cost}, {u"requests"_s, it->requests}});
    }
    // The date keys are padded with zeros, so their order as text is also their order in time.
    QJsonObject dailyBreakdown;
    for (auto it = days.begin(); it != days.end(); ++it)
        dailyBreakdown.insert(it.key(), dayJson(*it));
    QJsonObject monthlyBreakdown;
    for (auto it = months.begin(); it != months.end(); ++it) {
        monthlyBreakdown.insert(it.key(), QJsonObject{{u"cost"_s, it->first.cost},
                                                      {u"userCount"_s, it->second.size()},
                                                      {u"requests"_s, it->first.requests}});
    }
    return {
        {u"summary"_s, QJsonObject{{u"totalCostUsd"_s, total.cost},
                                   {u"totalRequests"_s, total.requests},
                                   {u"userCount"_s, byUser.size()}}},
        {u"usageByFeature"_s, features},
        {u"costByFunction"_s, functions},
        {u"costByContext"_s, QJsonObject()},
        {u"userStats"_s, userStats},
        {u"dailyBreakdown"_s, dailyBreakdown},
        {u"monthlyBreakdown"_s, monthlyBreakdown},
    };
}

void registerAdminOperations(LocalCloud &cloud) {
    // The handlers hold the meter through a shared pointer, which keeps it alive after this
    // function returns.
    auto meter = std::make_shared<QuotaMeter>(cloud);
    cloud.dispatcher().registerOperation(
        u"GetUsageSummary"_s, OperationPolicy{}, [meter](const GraphQLCall &call) {
            requireAdmin(call, u"getGeminiUsageSummary", u"Query");
            return OperationResult::ok(u"getGeminiUsageSummary"_s,
                                       jsonScalarText(usageSummary(meter->usageLog())));
        });
    cloud.dispatcher().registerOperation(
        u"ListCreditRequests"_s, OperationPolicy{}, [meter](const GraphQLCall &call) {
            requireAdmin(call, u"listCreditRequests", u"Query");
            // The next token is null, so a client gets one page and has nothing to continue from.
            return OperationResult::ok(u"listCreditRequests"_s,
                                       QJsonObject{{u"items"_s, meter->listCreditRequests(500)},
                                                   {u"nextToken"_s, QJsonValue()}});
        });
    cloud.dispatcher().registerOperation(
        u"GrantCreditTier"_s, OperationPolicy{}, [meter](const GraphQLCall &call) {
            // The group is checked before the variables are read, so a caller outside it gets the
            // unauthorized error even when the input is bad too.
            requireAdmin(call, u"grantCreditTier", u"Mutation");
            const QString userId = nonEmptyTextVariable(call.variables, u"userId");
            const QJsonValue tier = call.variables.value(u"tier");
            // A number sent as text, such as "2", is refused and not converted.
            if (!tier.isDouble()) throw OperationFailure::invalid(u"tier must be a number"_s);
            // The limit in the answer comes from the status that the grant returns, so the client
            // need not ask for it separately.
            const QuotaMeter::Status status = meter->grantCredit(userId, tier.toInt());
            return OperationResult::ok(
                u"grantCreditTier"_s,
                jsonScalarText(QJsonObject{{u"ok"_s, true},
                                           {u"userId"_s, userId},
                                           {u"tier"_s, tier.toInt()},
                                           {u"limitUsd"_s, status.limitUsd}}));
        });
}

}  // namespace localcloud
