/*
 * Sends two fixed GraphQL documents through the shared client under user-pool authorization and
 * turns the answers into plain values. The lookup of other providers is lenient: an answer it
 * cannot use becomes nullopt. The deletion request is strict: backend errors, an empty answer or
 * one of the wrong shape raise AccountDeletionException, and what passes goes to fromJson. Neither
 * method catches what the client call itself raises, so a transport failure reaches the caller
 * unchanged.
 */
#include "data/account/amplify_account_repository.h"

#include <QJsonArray>

#include "core/json_read.h"
#include "data/graphql/graphql_client.h"

using namespace Qt::StringLiterals;

namespace {

// A missing key and an explicit null both give nullopt, while other scalars are turned into text:
// the number 7 becomes "7" and true becomes "true".
std::optional<QString> textOf(const QJsonObject &json, QStringView key) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (value.isString()) return value.toString();
    return value.toVariant().toString();
}

}  // namespace

AccountDeletionResult AccountDeletionResult::fromJson(const QJsonObject &json) {
    AccountDeletionResult result;
    result.requestId = textOf(json, u"requestId");
    result.status = textOf(json, u"status");
    if (const auto completed = textOf(json, u"completedAt"))
        result.completedAt = DateTime::parse(*completed);
    if (const QJsonValue counts = json.value(u"deletedCounts"); counts.isObject())
        result.deletedCounts = counts.toObject();
    // An empty array still sets the field, to an empty list, so "no warnings" differs from
    // "warnings not reported".
    if (const QJsonValue warnings = json.value(u"warnings"); warnings.isArray()) {
        QStringList texts;
        for (const QJsonValue &warning : warnings.toArray())
            texts.append(warning.isString() ? warning.toString() : warning.toVariant().toString());
        result.warnings = texts;
    }
    return result;
}

QCoro::Task<std::optional<QStringList>> AmplifyAccountRepository::otherAccountProviders() {
    GraphQLRequest request(kCheckOtherAccountsDocument.toString(), OrderedJson::Object{},
                           AuthorizationMode::UserPool);
    const GraphQLResponse response = co_await _client.query(std::move(request));
    if (!response.data) co_return std::nullopt;
    const QJsonValue answer = response.rootField(u"checkOtherAccounts");
    if (!answer.isObject()) co_return std::nullopt;
    const QJsonObject report = answer.toObject();
    // The comparison is strict: a missing field, null or the text "true" all count as no.
    if (report.value(u"hasOtherAccounts") != QJsonValue(true)) co_return std::nullopt;
    QStringList providers;
    for (const QJsonValue &provider : report.value(u"otherProviders").toArray())
        providers.append(provider.isString() ? provider.toString()
                                             : provider.toVariant().toString());
    co_return providers;
}

QCoro::Task<AccountDeletionResult> AmplifyAccountRepository::requestAccountDeletion() {
    GraphQLRequest request(kRequestAccountDeletionDocument.toString(), OrderedJson::Object{},
                           AuthorizationMode::UserPool);
    const GraphQLResponse response = co_await _client.mutate(std::move(request));
    // Errors are looked at before the data, so an answer carrying both is refused. Two errors "a"
    // and "b" give one message with a line break between them.
    if (!response.errors.isEmpty()) {
        QStringList messages;
        for (const GraphQLError &error : response.errors) messages.append(error.message);
        throw AccountDeletionException(messages.join(u'\n'));
    }
    if (!response.data || (response.data->isString() && response.data->toString().isEmpty()))
        throw AccountDeletionException(u"Account deletion returned an empty response."_s);
    const AccountDeletionException unexpected(
        u"Account deletion returned an unexpected response."_s);
    // Data that is not an object leaves a null value here, which the object check below refuses.
    QJsonValue value =
        response.data->isObject() ? response.rootField(u"requestAccountDeletion") : QJsonValue();
    // The mutation selects no subfields, so the report may arrive as JSON text inside a string and
    // needs a second parse.
    if (value.isString()) {
        try {
            value = JsonRead::parseValue(value.toString().toUtf8());
        } catch (const FormatException &) {
            throw unexpected;
        }
    }
    if (!value.isObject()) throw unexpected;
    co_return AccountDeletionResult::fromJson(value.toObject());
}
