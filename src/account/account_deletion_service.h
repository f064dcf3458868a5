#pragma once

#include "data/account/account_repository.h"

// Asks the backend to delete the signed-in user's account and data.
class AccountDeletionService final {
public:
    explicit AccountDeletionService(IAccountRepository &accounts) : _accounts(accounts) {}

    // Raises AccountDeletionException, or the client's own error on a transport failure.
    [[nodiscard]] QCoro::Task<AccountDeletionResult> requestAccountDeletion() {
        return _accounts.requestAccountDeletion();
    }

private:
    IAccountRepository &_accounts;
};
