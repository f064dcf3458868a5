/*
 * Lists the credit requests for administrators and grants a user a credit tier, each with one
 * GraphQL call. Errors in an answer raise with the operation's name in front, before any data is
 * read. A listing then goes through readListing, which cuts, filters and sorts it.
 */
#include "data/settings/amplify_credit_request_repository.h"

#include <QJsonArray>

#include "core/exceptions.h"
#include "data/graphql/graphql_client.h"
#include "domain/admin_cost_overview.h"

const QString AmplifyCreditRequestAdminRepository::kListCreditRequestsDocument = QStringLiteral(
    "query ListCreditRequests {\n"
    "  listCreditRequests(limit: 500) {\n"
    "    items {\n      userId\n      requestedAt\n      email\n      platform\n      reason\n"
    "      status\n    }\n    nextToken\n  }\n}");
const QString AmplifyCreditRequestAdminRepository::kGrantCreditTierDocument = QStringLiteral(
    "mutation GrantCreditTier($userId: String!, $tier: Int!) {\n"
    "  grantCreditTier(userId: $userId, tier: $tier)\n}");

QList<CreditRequestSummary> AmplifyCreditRequestAdminRepository::readListing(
    const QJsonValue &root) {
    // A missing or null listing, like missing or null items below, is an empty list and no
    // failure; items of another type raise.
    if (root.isNull() || root.isUndefined()) return {};
    const QJsonObject page = AdminJson::object(root, u"listCreditRequests");
    const QJsonValue items = page.value(u"items");
    if (items.isNull() || items.isUndefined()) return {};
    if (!items.isArray()) throw FormatException(QStringLiteral("Expected a list for \"items\""));
    QList<CreditRequestSummary> requests;
    for (const QJsonValue &item : items.toArray()) {
        // The backend pages at the limit; a larger answer is cut the same way.
        if (requests.size() == kCreditRequestListLimit) break;
        // Items that are not objects are skipped and do not count towards the limit, which looks
        // at the requests kept so far.
        if (item.isObject()) requests.append(CreditRequestSummary::fromJson(item.toObject()));
    }
    // Sorting comes after the cut, so it orders the kept requests only.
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

// Completes without a value once the answer holds no errors; the data the mutation returns is not
// looked at.
QCoro::Task<> AmplifyCreditRequestAdminRepository::grantCredit(QString userId, int tier) {
    GraphQLRequest request(kGrantCreditTierDocument,
                           OrderedJson::object({{QStringLiteral("userId"), std::move(userId)},
                                                {QStringLiteral("tier"), tier}}));
    const GraphQLResponse response = co_await _client.mutate(std::move(request));
    if (!response.errors.isEmpty())
        throw Exception(u"grantCreditTier errors: " + errorsText(response.errors));
}
