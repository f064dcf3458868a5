#include "account/account_advisor_service.h"

#include "core/diagnostics.h"
#include "core/json_read.h"

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<AccountAdvice>> AccountAdvisorService::check(QString sub) {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        const QString key = kDismissedKey.toString();
        const std::optional<QString> dismissed = co_await _storage.getString(key);
        if (dismissed && *dismissed == sub) co_return std::nullopt;
        alive.check();
        GraphQLRequest request(kCheckOtherAccountsDocument.toString(), OrderedJson::Object{},
                               AuthorizationMode::UserPool);
        const GraphQLResponse response = co_await _graphql.query(std::move(request));
        if (!response.data) co_return std::nullopt;
        const QJsonValue answer = response.rootField(u"checkOtherAccounts");
        if (!answer.isObject()) co_return std::nullopt;
        const QJsonObject report = answer.toObject();
        if (report.value(u"hasOtherAccounts") != QJsonValue(true)) co_return std::nullopt;
        AccountAdvice advice;
        for (const QJsonValue &provider : report.value(u"otherProviders").toArray())
            advice.otherProviders.append(provider.isString() ? provider.toString()
                                                             : provider.toVariant().toString());
        co_return advice;
    } catch (const std::exception &error) {
        diag::print(u"AccountAdvisor", u"Check failed: "_s + describeException(error));
        co_return std::nullopt;
    }
}

QCoro::Task<void> AccountAdvisorService::dismiss(QString sub) {
    const QString key = kDismissedKey.toString();
    co_await _storage.setString(key, sub);
}
