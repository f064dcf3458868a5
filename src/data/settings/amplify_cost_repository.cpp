/*
 * Fetches the usage summary with one GraphQL query and turns it into an AdminCostOverview. The
 * field arrives as JSON text inside the JSON answer, so readSummaryText has to parse it a second
 * time. A missing field or one of the wrong type raises.
 */
#include "data/settings/amplify_cost_repository.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include "core/exceptions.h"
#include "data/graphql/graphql_client.h"

const QString AmplifyCostRepository::kGetUsageSummaryDocument =
    QStringLiteral("query GetUsageSummary {\n  getGeminiUsageSummary\n}");

AdminCostOverview AmplifyCostRepository::readSummaryText(const QString &text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatException(u"The usage summary is no JSON: " + error.errorString());
    // Must come before the object check, which would refuse an array such as "[]".
    if (document.isArray()) return {};
    if (!document.isObject())
        throw FormatException(QStringLiteral("The usage summary is no object"));
    return AdminCostOverview::fromJson(document.object());
}

QCoro::Task<AdminCostOverview> AmplifyCostRepository::fetchAdminCostOverview() {
    GraphQLRequest request(kGetUsageSummaryDocument);
    const GraphQLResponse response = co_await _client.query(std::move(request));
    // Errors win over data: an answer that carries both raises, and its summary is not read.
    if (!response.errors.isEmpty())
        throw Exception(u"GraphQL Errors: " + errorsText(response.errors));
    const QJsonValue summary = response.rootField(u"getGeminiUsageSummary");
    if (summary.isNull() || summary.isUndefined())
        throw Exception(QStringLiteral("No data returned from usage summary"));
    if (!summary.isString())
        throw FormatException(QStringLiteral("The usage summary is not a text"));
    co_return readSummaryText(summary.toString());
}
