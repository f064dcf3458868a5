/*
 * Fetches the usage quota and asks for more credit over GraphQL, raising failures to the caller.
 * Both calls end in fieldObject, which rejects an answer with errors, accepts the root field as an
 * object or as JSON text, and otherwise raises with the payload in the message. The domain types
 * then read the object.
 */
#include "data/quota/amplify_quota_repository.h"

#include <QJsonDocument>
#include <QStringList>

#include "core/exceptions.h"
#include "core/json_read.h"
#include "data/graphql/graphql_client.h"

const QString AmplifyQuotaRepository::kGetMyQuotaStatusDocument =
    QStringLiteral("query GetMyQuotaStatus {\n  getMyQuotaStatus\n}");
const QString AmplifyQuotaRepository::kRequestMoreCreditDocument = QStringLiteral(
    "mutation RequestMoreCredit($platform: String, $reason: String) {\n"
    "  requestMoreCredit(platform: $platform, reason: $reason)\n}");

namespace {

// Two errors a and b read as [a, b]. Every message is kept, since isQuotaExceededSignal judges a
// failure by its text.
QString errorListText(const QList<GraphQLError> &errors) {
    QStringList parts;
    for (const GraphQLError &error : errors) parts.append(error.message);
    return u'[' + parts.join(u", ") + u']';
}

// Containers need the JSON branches, because QVariant::toString gives an empty text for a map or a
// list.
QString valueTextAmplifyQuotaRepository(const QJsonValue &value) {
    if (value.isNull() || value.isUndefined()) return QStringLiteral("null");
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return value.toVariant().toString();
}

// The object under the field, sent either as an object or as JSON text of one.
QJsonObject fieldObject(const GraphQLResponse &response, const QString &field,
                        QStringView unexpectedPrefix) {
    // Errors are tested first, so an answer that holds both data and errors counts as failed.
    if (!response.errors.isEmpty())
        throw Exception(field + u" errors: " + errorListText(response.errors));
    const QJsonValue value = response.rootField(field);
    if (value.isString()) return JsonRead::parseObject(value.toString().toUtf8());
    // A null or missing field ends here too and appears as "null" after the prefix.
    if (!value.isObject())
        throw Exception(unexpectedPrefix + valueTextAmplifyQuotaRepository(value));
    return value.toObject();
}

}  // namespace

QCoro::Task<QuotaStatus> AmplifyQuotaRepository::getStatus() {
    // The clock outlives this repository, which may be released while the call runs.
    const Clock &clock = _clock;
    GraphQLRequest request(kGetMyQuotaStatusDocument);
    // After this co_await just locals are used, the response and the clock reference; reading
    // _clock at that point would touch a repository that may be gone.
    const GraphQLResponse response = co_await _client.query(std::move(request));
    co_return QuotaStatus::fromJson(fieldObject(response, QStringLiteral("getMyQuotaStatus"),
                                                u"Unexpected quota status payload: "),
                                    clock);
}

QCoro::Task<CreditRequestResult> AmplifyQuotaRepository::requestMoreCredit(QString platform) {
    GraphQLRequest request(
        kRequestMoreCreditDocument,
        OrderedJson::object({{QStringLiteral("platform"), std::move(platform)}}));
    const GraphQLResponse response = co_await _client.mutate(std::move(request));
    co_return CreditRequestResult::fromJson(fieldObject(
        response, QStringLiteral("requestMoreCredit"), u"Unexpected requestMoreCredit payload: "));
}
