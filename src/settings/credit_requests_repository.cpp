/*
 * Lists and grants credit requests through two GraphQL documents. A listing passes from the query
 * to readListing, which builds each summary with fromJson and then sorts them; a grant sends a
 * mutation and looks only at the errors. Either call throws when the response carries errors, even
 * if data came with them. An absent listing reads as empty, while items of the wrong type raise an
 * exception.
 */
#include "settings/credit_requests_repository.h"

#include <QJsonArray>
#include <algorithm>

#include "core/exceptions.h"
#include "data/graphql/graphql_client.h"
#include "settings/admin_cost_overview.h"

// The 500 is written into the query text, so it has to be changed together with
// kCreditRequestListLimit, which cuts the answer in readListing.
const QString AmplifyCreditRequestAdminRepository::kListCreditRequestsDocument = QStringLiteral(
    "query ListCreditRequests {\n"
    "  listCreditRequests(limit: 500) {\n"
    "    items {\n      userId\n      requestedAt\n      email\n      platform\n      reason\n"
    "      status\n    }\n    nextToken\n  }\n}");
const QString AmplifyCreditRequestAdminRepository::kGrantCreditTierDocument = QStringLiteral(
    "mutation GrantCreditTier($userId: String!, $tier: Int!) {\n"
    "  grantCreditTier(userId: $userId, tier: $tier)\n}");

namespace {

// A missing member and an explicit null both come out as nullopt, so callers have one case to test
// for.
std::optional<QString> optionalText(const QJsonObject &json, QStringView name) {
    const QJsonValue value = json.value(name);
    if (value.isNull() || value.isUndefined()) return std::nullopt;
    return AdminJson::text(value, name, QString());
}

DateTime requestTime(const QJsonObject &json) {
    const QString text = AdminJson::text(json.value(u"requestedAt"), u"requestedAt", QString());
    // A text without a zone is the local time of the machine that reads it.
    const std::optional<DateTime> parsed = DateTime::parse(text);
    // With this fallback a request whose time cannot be read sorts behind every request made after
    // 1970 began, instead of failing the whole listing.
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
    // The fallback matters beyond display: "pending" is the one status isGrantable accepts, so a
    // request listed without a status can be granted.
    summary.status = AdminJson::text(json.value(u"status"), u"status", QStringLiteral("pending"));
    return summary;
}

void sortNewestFirst(QList<CreditRequestSummary> &requests) {
    // Stable, so requests with the same time keep the order the backend gave them.
    std::stable_sort(requests.begin(), requests.end(),
                     [](const CreditRequestSummary &a, const CreditRequestSummary &b) {
                         return a.requestedAt.isAfter(b.requestedAt);
                     });
}

QList<CreditRequestSummary> AmplifyCreditRequestAdminRepository::readListing(
    const QJsonValue &root) {
    if (root.isNull() || root.isUndefined()) return {};
    const QJsonObject page = AdminJson::object(root, u"listCreditRequests");
    const QJsonValue items = page.value(u"items");
    if (items.isNull() || items.isUndefined()) return {};
    // Only null or a missing member means no requests; a string or an object here is an error, so
    // a malformed answer does not pass for an empty list.
    if (!items.isArray()) throw FormatException(QStringLiteral("Expected a list for \"items\""));
    QList<CreditRequestSummary> requests;
    for (const QJsonValue &item : items.toArray()) {
        // The backend pages at the limit; a larger answer is cut the same way.
        if (requests.size() == kCreditRequestListLimit) break;
        // An item that is not an object is skipped and takes no place under the limit: of 501
        // items with one null, the other 500 are all listed. An object with a wrongly typed member
        // ends the whole listing with an exception.
        if (item.isObject()) requests.append(CreditRequestSummary::fromJson(item.toObject()));
    }
    // Sorting comes after the cut, so the limit keeps the first 500 in the backend's order, not
    // the 500 newest.
    sortNewestFirst(requests);
    return requests;
}

QCoro::Task<QList<CreditRequestSummary>> AmplifyCreditRequestAdminRepository::listRequests() {
    GraphQLRequest request(kListCreditRequestsDocument);
    const GraphQLResponse response = co_await _client.query(std::move(request));
    if (!response.errors.isEmpty())
        throw Exception(u"listCreditRequests errors: " + errorsText(response.errors));
    co_return readListing(response.rootField(u"listCreditRequests"));
}

QCoro::Task<> AmplifyCreditRequestAdminRepository::grantCredit(QString userId, int tier) {
    // The values travel as variables named as in the document's signature, so a user id needs no
    // escaping.
    GraphQLRequest request(kGrantCreditTierDocument,
                           OrderedJson::object({{QStringLiteral("userId"), std::move(userId)},
                                                {QStringLiteral("tier"), tier}}));
    const GraphQLResponse response = co_await _client.mutate(std::move(request));
    // The value the mutation returns is not read; an answer without errors counts as a grant.
    if (!response.errors.isEmpty())
        throw Exception(u"grantCreditTier errors: " + errorsText(response.errors));
}
