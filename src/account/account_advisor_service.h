#pragma once

#include <QStringList>
#include <optional>

#include "core/lifetime.h"
#include "data/graphql/graphql_client.h"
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
    static constexpr QStringView kCheckOtherAccountsDocument =
        u"query CheckOtherAccounts { checkOtherAccounts { hasOtherAccounts otherProviders "
        u"reason } }";

    AccountAdvisorService(GraphQLClient &graphql, LocalStorageService &storage)
        : _graphql(graphql), _storage(storage) {}

    // Nothing when dismissed for this identity, when there are no other accounts, and on
    // any failure.
    [[nodiscard]] QCoro::Task<std::optional<AccountAdvice>> check(QString sub);
    // A failure of the key-value store reaches the caller.
    [[nodiscard]] QCoro::Task<void> dismiss(QString sub);

private:
    GraphQLClient &_graphql;
    LocalStorageService &_storage;
    Lifetime _lifetime;
};
