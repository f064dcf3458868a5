/*
 * Turns the backend's cost documents into AdminCostOverview. AdminCostOverview::fromJson picks the
 * shape by looking at "summary" and hands over to readLegacy or readSummary; both read days
 * through DailyBreakdown::fromJson, but each has its own reader for months. The AdminJson helpers
 * decide how strict each member is: many cost figures fall back to 0, while counts, texts and
 * containers raise FormatException on a wrong type. Nothing is caught here, so one raised member
 * loses the whole document.
 */
#include "domain/admin_cost_overview.h"

#include <QJsonArray>
#include <cmath>
#include <limits>

#include "core/exceptions.h"

namespace AdminJson {
namespace {

[[noreturn]] void wrongType(QStringView name, QStringView expected) {
    throw FormatException(u"Expected " + expected + u" for \"" + name + u'"');
}

}  // namespace

// A number sent as a text, such as "3.5", also reads as 0, because the JSON type is tested and no
// text is parsed.
double lenient(const QJsonValue &value) { return value.isDouble() ? value.toDouble() : 0.0; }

double optionalReal(const QJsonValue &value, QStringView name) {
    if (value.isNull() || value.isUndefined()) return 0.0;
    if (!value.isDouble()) wrongType(name, u"a number");
    return value.toDouble();
}

std::int64_t toInteger(double value) {
    // NaN must go first: it fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(value)) return 0;
    // 2^63 is exact as a double; anything at or beyond it would overflow the conversion.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    // -2^63 itself fits the type, so the equal case gives the same value the cast would. For
    // ordinary values the cast drops the fraction: -2.7 becomes -2.
    if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(value));
}

std::int64_t optionalInteger(const QJsonValue &value, QStringView name) {
    return toInteger(optionalReal(value, name));
}

double strictReal(const QJsonValue &value, QStringView name) {
    if (!value.isDouble()) wrongType(name, u"a number");
    return value.toDouble();
}

// The fallback stands in only for null or absent; an empty string is returned as it is.
QString text(const QJsonValue &value, QStringView name, const QString &fallback) {
    if (value.isNull() || value.isUndefined()) return fallback;
    if (!value.isString()) wrongType(name, u"a text");
    return value.toString();
}

QJsonObject object(const QJsonValue &value, QStringView name) {
    if (value.isNull() || value.isUndefined()) return {};
    if (!value.isObject()) wrongType(name, u"an object");
    return value.toObject();
}

}  // namespace AdminJson

namespace {

QJsonArray array(const QJsonValue &value, QStringView name) {
    if (value.isNull() || value.isUndefined()) return {};
    if (!value.isArray()) throw FormatException(u"Expected a list for \"" + name + u'"');
    return value.toArray();
}

// Strict about the container, lenient about its members: {"a": 1.5, "b": "x"} gives a = 1.5 and b
// = 0, while a list in place of the object raises. The key of an unreadable cost stays in the map.
QMap<QString, double> lenientMap(const QJsonObject &json, QStringView name) {
    QMap<QString, double> map;
    const QJsonObject members = AdminJson::object(json.value(name), name);
    for (auto it = members.begin(); it != members.end(); ++it)
        map.insert(it.key(), AdminJson::lenient(*it));
    return map;
}

// Applies `read` to each member and keeps its key. Unlike lenientMap, a member of another type,
// null included, raises instead of becoming a default value.
template <typename Value, typename Read>
QMap<QString, Value> objectMap(const QJsonObject &json, QStringView name, Read read) {
    QMap<QString, Value> map;
    const QJsonObject members = AdminJson::object(json.value(name), name);
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (!it->isObject()) throw FormatException(u"Expected objects in \"" + name + u'"');
        map.insert(it.key(), read(it->toObject()));
    }
    return map;
}

// Takes the averages as the document states them. A missing top-level cost reads as 0, but a month
// without a numeric totalCost raises, because the months go through the strict
// MonthlyBreakdown::fromJson.
AdminCostOverview readLegacy(const QJsonObject &json) {
    AdminCostOverview overview;
    overview.totalCost = AdminJson::lenient(json.value(u"totalCost"));
    overview.avgCostPerUser = AdminJson::lenient(json.value(u"avgCostPerUser"));
    overview.avgCostPerFunction = AdminJson::lenient(json.value(u"avgCostPerFunction"));
    overview.costByContext = lenientMap(json, u"costByContext");
    overview.costByFeature = lenientMap(json, u"costByFeature");
    overview.costByFunction = lenientMap(json, u"costByFunction");
    overview.costByUser = lenientMap(json, u"costByUser");
    overview.monthlyBreakdown =
        objectMap<MonthlyBreakdown>(json, u"monthlyBreakdown", &MonthlyBreakdown::fromJson);
    overview.dailyBreakdown =
        objectMap<DailyBreakdown>(json, u"dailyBreakdown", &DailyBreakdown::fromJson);
    return overview;
}

// Months of the newer shape name their members "cost" and "requests", not "totalCost" and
// "requestCount", and a missing one is 0 here rather than an error.
MonthlyBreakdown readSummaryMonth(const QJsonObject &json) {
    return {.totalCost = AdminJson::lenient(json.value(u"cost")),
            .userCount = AdminJson::optionalInteger(json.value(u"userCount"), u"userCount"),
            .requestCount = AdminJson::optionalInteger(json.value(u"requests"), u"requests")};
}

// This shape is rearranged to fit the flat fields: the total comes out of "summary", feature costs
// out of "usageByFeature" and user costs out of the "userStats" list. Both averages are computed
// here.
AdminCostOverview readSummary(const QJsonObject &json) {
    AdminCostOverview overview;
    const QJsonObject summary = AdminJson::object(json.value(u"summary"), u"summary");
    overview.totalCost = AdminJson::lenient(summary.value(u"totalCostUsd"));
    const QJsonObject features =
        AdminJson::object(json.value(u"usageByFeature"), u"usageByFeature");
    // Each feature is an object of which only totalCost is kept.
    for (auto it = features.begin(); it != features.end(); ++it) {
        if (!it->isObject())
            throw FormatException(QStringLiteral("Expected objects in usageByFeature"));
        overview.costByFeature.insert(it.key(),
                                      AdminJson::lenient(it->toObject().value(u"totalCost")));
    }
    overview.costByContext = lenientMap(json, u"costByContext");
    overview.costByFunction = lenientMap(json, u"costByFunction");
    const QJsonArray users = array(json.value(u"userStats"), u"userStats");
    for (const QJsonValue &entry : users) {
        if (!entry.isObject())
            throw FormatException(QStringLiteral("Expected objects in userStats"));
        const QJsonObject user = entry.toObject();
        // The e-mail is tested by hand so that a null, empty or non-text one falls through to the
        // user id instead of raising. Entries with neither share the key "unknown".
        const QJsonValue email = user.value(u"email");
        QString key;
        if (email.isString() && !email.toString().isEmpty())
            key = email.toString();
        else
            key = AdminJson::text(user.value(u"userId"), u"userId", QStringLiteral("unknown"));
        // A later entry for the same user replaces the earlier one.
        overview.costByUser.insert(key, AdminJson::lenient(user.value(u"cost")));
    }
    overview.dailyBreakdown =
        objectMap<DailyBreakdown>(json, u"dailyBreakdown", &DailyBreakdown::fromJson);
    overview.monthlyBreakdown =
        objectMap<MonthlyBreakdown>(json, u"monthlyBreakdown", &readSummaryMonth);
    // Divides by the entries in the list, not by the keys of costByUser: a total of 12 over 3
    // entries gives 4 even if two of them share an e-mail. An empty list gives 0 instead of a
    // division by zero.
    overview.avgCostPerUser = users.isEmpty() ? 0.0 : overview.totalCost / users.size();
    // Counts every member of the object, including those whose cost was read as 0. A total of 10
    // over 4 functions gives 2.5.
    const qsizetype functions =
        AdminJson::object(json.value(u"costByFunction"), u"costByFunction").size();
    overview.avgCostPerFunction = functions == 0 ? 0.0 : overview.totalCost / functions;
    return overview;
}

}  // namespace

FunctionalityUsage FunctionalityUsage::fromJson(const QJsonObject &json) {
    return {.cost = AdminJson::optionalReal(json.value(u"cost"), u"cost"),
            .requests = AdminJson::optionalInteger(json.value(u"requests"), u"requests")};
}

// fromJson stores "no-email" for a missing address, so such an entry is labelled by its user id,
// which is "unknown" when that was missing too.
QString DailyUserUsage::label() const {
    return email.isEmpty() || email == u"no-email" ? userId : email;
}

DailyUserUsage DailyUserUsage::fromJson(const QJsonObject &json) {
    return {.userId = AdminJson::text(json.value(u"userId"), u"userId", QStringLiteral("unknown")),
            .email = AdminJson::text(json.value(u"email"), u"email", QStringLiteral("no-email")),
            .cost = AdminJson::optionalReal(json.value(u"cost"), u"cost"),
            .requests = AdminJson::optionalInteger(json.value(u"requests"), u"requests"),
            .tokens = AdminJson::optionalInteger(json.value(u"tokens"), u"tokens")};
}

// Serves both document shapes. The cost and the averages are lenient, whereas the counts raise on
// a wrong type.
DailyBreakdown DailyBreakdown::fromJson(const QJsonObject &json) {
    DailyBreakdown day;
    day.cost = AdminJson::lenient(json.value(u"cost"));
    day.userCount = AdminJson::optionalInteger(json.value(u"userCount"), u"userCount");
    day.requests = AdminJson::optionalInteger(json.value(u"requests"), u"requests");
    day.avgCostPerUser = AdminJson::lenient(json.value(u"avgCostPerUser"));
    day.avgRequestsPerUser = AdminJson::lenient(json.value(u"avgRequestsPerUser"));
    day.costByFunctionality = lenientMap(json, u"costByFunctionality");
    const QJsonObject usage =
        AdminJson::object(json.value(u"usageByFunctionality"), u"usageByFunctionality");
    // The member's own key is passed as the name, so an error points at the functionality
    // concerned. A count of 2.9 is stored as 2.
    for (auto it = usage.begin(); it != usage.end(); ++it)
        day.usageByFunctionality.insert(it.key(), AdminJson::optionalInteger(*it, it.key()));
    for (const QJsonValue &entry : array(json.value(u"topUsers"), u"topUsers")) {
        // The backend has sent stray non-objects here; they are skipped, not fatal.
        if (entry.isObject()) day.topUsers.append(DailyUserUsage::fromJson(entry.toObject()));
    }
    // Two levels deep: user, then functionality. A null user still gets an entry with an empty
    // inner map, but a null functionality raises.
    const QJsonObject perUser =
        AdminJson::object(json.value(u"usageByUserFunctionality"), u"usageByUserFunctionality");
    for (auto user = perUser.begin(); user != perUser.end(); ++user) {
        QMap<QString, FunctionalityUsage> functionalities;
        const QJsonObject members = AdminJson::object(*user, user.key());
        for (auto it = members.begin(); it != members.end(); ++it) {
            if (!it->isObject())
                throw FormatException(u"Expected objects for \"" + user.key() + u'"');
            functionalities.insert(it.key(), FunctionalityUsage::fromJson(it->toObject()));
        }
        day.usageByUserFunctionality.insert(user.key(), functionalities);
    }
    return day;
}

// Absent or null totalCost and userCount raise here, while requestCount may be missing and is then
// 0.
MonthlyBreakdown MonthlyBreakdown::fromJson(const QJsonObject &json) {
    return {
        .totalCost = AdminJson::strictReal(json.value(u"totalCost"), u"totalCost"),
        .userCount =
            AdminJson::toInteger(AdminJson::strictReal(json.value(u"userCount"), u"userCount")),
        .requestCount = AdminJson::optionalInteger(json.value(u"requestCount"), u"requestCount")};
}

AdminCostOverview AdminCostOverview::fromJson(const QJsonObject &json) {
    const QJsonValue summary = json.value(u"summary");
    // A "summary" of a wrong type, such as a number, does not count as the flat shape: it goes on
    // to readSummary, which raises for it.
    if (summary.isNull() || summary.isUndefined()) return readLegacy(json);
    return readSummary(json);
}
