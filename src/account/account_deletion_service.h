#pragma once

#include <QJsonObject>
#include <QStringList>
#include <optional>

#include "core/date_time.h"
#include "core/exceptions.h"
#include "data/graphql/graphql_client.h"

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

// Asks the backend to delete the signed-in user's account and data.
class AccountDeletionService final {
public:
    static constexpr QStringView kRequestAccountDeletionDocument =
        u"mutation RequestAccountDeletion { requestAccountDeletion }";

    explicit AccountDeletionService(GraphQLClient &graphql) : _graphql(graphql) {}

    // Raises AccountDeletionException, or the client's own error on a transport failure.
    [[nodiscard]] QCoro::Task<AccountDeletionResult> requestAccountDeletion();

private:
    GraphQLClient &_graphql;
};
