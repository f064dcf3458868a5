/*
 * Decides whether to show advice about other accounts by comparing the given sub with the one that
 * dismiss stored. One key holds one value, so after dismissing for "a" and then "b", check("a")
 * asks the repository again.
 */
#include "account/account_advisor_service.h"

#include "core/diagnostics.h"

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<AccountAdvice>> AccountAdvisorService::check(QString sub) {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        const QString key = kDismissedKey.toString();
        const std::optional<QString> dismissed = co_await _storage.getString(key);
        if (dismissed && *dismissed == sub) co_return std::nullopt;
        // The early return above touches no member, so the owner's lifetime matters first here,
        // before _accounts is used.
        alive.check();
        const std::optional<QStringList> providers = co_await _accounts.otherAccountProviders();
        if (!providers) co_return std::nullopt;
        co_return AccountAdvice{*providers};
    } catch (const std::exception &error) {
        diag::print(u"AccountAdvisor", u"Check failed: "_s + describeException(error));
        co_return std::nullopt;
    }
}

QCoro::Task<void> AccountAdvisorService::dismiss(QString sub) {
    const QString key = kDismissedKey.toString();
    co_await _storage.setString(key, sub);
}
