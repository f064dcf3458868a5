#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QStringList>
#include <optional>

#include "core/date_time.h"
#include "core/exceptions.h"

// The backend refused or garbled a deletion request. Its text form is the message alone.
class AccountDeletionException final : public Exception {
public:
    using Exception::Exception;
    [[nodiscard]] QString toString() const override { return message(); }
};

// The backend's report of an accepted deletion request.
struct AccountDeletionResult {
    std::optional<QString> requestId;
    std::optional<QString> status;
    std::optional<DateTime> completedAt;
    std::optional<QJsonObject> deletedCounts;
    std::optional<QStringList> warnings;

    bool operator==(const AccountDeletionResult &) const = default;
    [[nodiscard]] static AccountDeletionResult fromJson(const QJsonObject &json);
};

// The cloud's view of the signed-in person's account as a whole.
class IAccountRepository {
public:
    virtual ~IAccountRepository() = default;
    // The other sign-in providers under which the person also holds accounts; nothing when
    // there are none or the answer says nothing usable. Raises a transport failure.
    virtual QCoro::Task<std::optional<QStringList>> otherAccountProviders() = 0;
    // Raises AccountDeletionException, or the client's own error on a transport failure.
    virtual QCoro::Task<AccountDeletionResult> requestAccountDeletion() = 0;
};
