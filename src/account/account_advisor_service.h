#pragma once

#include <QStringList>
#include <optional>

#include "core/lifetime.h"
#include "data/account/account_repository.h"
#include "data/storage/local_storage_service.h"

// The other sign-in providers under which the signed-in person also holds accounts.
struct AccountAdvice {
    QStringList otherProviders;
    bool operator==(const AccountAdvice &) const = default;
};

// Asks the backend about other accounts, unless this identity dismissed the advice.
class AccountAdvisorService final {
public:
    static constexpr QStringView kDismissedKey = u"account_advisor_dismissed_for_sub";

    AccountAdvisorService(IAccountRepository &accounts, LocalStorageService &storage)
        : _accounts(accounts), _storage(storage) {}

    // Nothing when dismissed for this identity, when there are no other accounts, and on
    // any failure.
    [[nodiscard]] QCoro::Task<std::optional<AccountAdvice>> check(QString sub);
    // A failure of the key-value store reaches the caller.
    [[nodiscard]] QCoro::Task<void> dismiss(QString sub);

private:
    IAccountRepository &_accounts;
    LocalStorageService &_storage;
    Lifetime _lifetime;
};
