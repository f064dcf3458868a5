/*
 * Reads credit requests with the AdminJson helpers and sorts them for the administrators' list.
 * Times are brought to UTC while reading.
 */
#include "domain/credit_request_summary.h"

#include <algorithm>

#include "domain/admin_cost_overview.h"

namespace {

// Null and absent are handled first, so the empty fallback is never used and an empty string stays
// a present value.
std::optional<QString> optionalText(const QJsonObject &json, QStringView name) {
    const QJsonValue value = json.value(name);
    if (value.isNull() || value.isUndefined()) return std::nullopt;
    return AdminJson::text(value, name, QString());
}

DateTime requestTime(const QJsonObject &json) {
    const QString text = AdminJson::text(json.value(u"requestedAt"), u"requestedAt", QString());
    // A text without a zone is the local time of the machine that reads it.
    const std::optional<DateTime> parsed = DateTime::parse(text);
    return parsed ? parsed->toUtc() : DateTime::utc(1970, 1, 1);
}

}  // namespace

CreditRequestSummary CreditRequestSummary::fromJson(const QJsonObject &json) {
    CreditRequestSummary summary;
    summary.userId = AdminJson::text(json.value(u"userId"), u"userId", QString());
    summary.requestedAt = requestTime(json);
    summary.email = optionalText(json, u"email");
    summary.platform = optionalText(json, u"platform");
    summary.reason = optionalText(json, u"reason");
    summary.status = AdminJson::text(json.value(u"status"), u"status", QStringLiteral("pending"));
    return summary;
}

void sortNewestFirst(QList<CreditRequestSummary> &requests) {
    // Stable, so requests with equal times keep the order they came in.
    std::stable_sort(requests.begin(), requests.end(),
                     [](const CreditRequestSummary &a, const CreditRequestSummary &b) {
                         return a.requestedAt.isAfter(b.requestedAt);
                     });
}
