#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>

// The administrators' view of what the AI features cost, as the backend aggregates it. The
// backend has sent two document shapes over time; AdminCostOverview::fromJson reads both.
// Every reader raises FormatException when a member that must have a type has another one.
// Maps are keyed by the backend's texts and iterate in key order.

struct FunctionalityUsage {
    double cost = 0.0;
    std::int64_t requests = 0;

    [[nodiscard]] static FunctionalityUsage fromJson(const QJsonObject &json);
    bool operator==(const FunctionalityUsage &) const = default;
};

struct DailyUserUsage {
    QString userId;
    QString email;
    double cost = 0.0;
    std::int64_t requests = 0;
    std::int64_t tokens = 0;

    // The e-mail unless it is empty or the backend's "no-email", else the user id.
    [[nodiscard]] QString label() const;
    [[nodiscard]] static DailyUserUsage fromJson(const QJsonObject &json);
    bool operator==(const DailyUserUsage &) const = default;
};

struct DailyBreakdown {
    double cost = 0.0;
    std::int64_t userCount = 0;
    std::int64_t requests = 0;
    double avgCostPerUser = 0.0;
    double avgRequestsPerUser = 0.0;
    QMap<QString, double> costByFunctionality;
    QMap<QString, std::int64_t> usageByFunctionality;
    QList<DailyUserUsage> topUsers;
    QMap<QString, QMap<QString, FunctionalityUsage>> usageByUserFunctionality;

    [[nodiscard]] static DailyBreakdown fromJson(const QJsonObject &json);
    bool operator==(const DailyBreakdown &) const = default;
};

struct MonthlyBreakdown {
    double totalCost = 0.0;
    std::int64_t userCount = 0;
    std::int64_t requestCount = 0;

    // The older flat document's month: the cost and user count must be numbers.
    [[nodiscard]] static MonthlyBreakdown fromJson(const QJsonObject &json);
    bool operator==(const MonthlyBreakdown &) const = default;
};

struct AdminCostOverview {
    double totalCost = 0.0;
    double avgCostPerUser = 0.0;
    double avgCostPerFunction = 0.0;
    QMap<QString, double> costByContext;
    QMap<QString, double> costByFeature;
    QMap<QString, double> costByFunction;
    // Keyed by the user's e-mail, or the user id when there is none.
    QMap<QString, double> costByUser;
    QMap<QString, MonthlyBreakdown> monthlyBreakdown;
    QMap<QString, DailyBreakdown> dailyBreakdown;

    // A document with a non-null "summary" is the newer shape, anything else the flat one.
    [[nodiscard]] static AdminCostOverview fromJson(const QJsonObject &json);
    bool operator==(const AdminCostOverview &) const = default;
};

// Number readings shared by the readers (and their tests): `lenient` turns anything but a
// number into 0; `optional` accepts absent or null as 0 and raises on another type; `strict`
// raises on anything but a number. Integers are truncated toward zero and held to the
// 64-bit range, so a hostile 1e300 cannot overflow.
namespace AdminJson {
[[nodiscard]] double lenient(const QJsonValue &value);
[[nodiscard]] double optionalReal(const QJsonValue &value, QStringView name);
[[nodiscard]] std::int64_t optionalInteger(const QJsonValue &value, QStringView name);
[[nodiscard]] double strictReal(const QJsonValue &value, QStringView name);
[[nodiscard]] std::int64_t toInteger(double value);
// A text member: a string, or null/absent as `fallback`; another type raises.
[[nodiscard]] QString text(const QJsonValue &value, QStringView name, const QString &fallback);
// An object member: null/absent is empty; another type raises.
[[nodiscard]] QJsonObject object(const QJsonValue &value, QStringView name);
}  // namespace AdminJson
