#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "core/date_time.h"

namespace localcloud {

class LocalCloud;

// Every owner's spending on AI operations against a monthly budget in US dollars. The
// state lives in the store, so any number of instances over one cloud agree.
class QuotaMeter final {
public:
    static constexpr double kMonthlyBudgetUsd = 5.0;
    static constexpr double kCreditBonusUsd = 1.0;
    static constexpr std::int64_t kCreditRequestCooldownSeconds = 24 * 60 * 60;
    // What one enriched dictionary lemma costs.
    static constexpr double kEnrichmentCostUsd = 0.002;
    // The text of a refusal, which the app recognises as a spent quota.
    static constexpr QStringView kRefusalMessage = u"Monthly AI quota exceeded";
    static constexpr QStringView kRefusalErrorType = u"QuotaExceededError";

    struct Status {
        double spentUsd = 0.0;
        double limitUsd = kMonthlyBudgetUsd;
        DateTime resetsAt;
    };
    struct CreditAnswer {
        bool ok = true;
        bool bonusGranted = false;
        bool alreadyRequestedRecently = false;
    };
    // One AI cost as the usage log keeps it.
    struct UsageEntry {
        QString owner;
        QString functionality;
        double costUsd = 0.0;
        DateTime at;
    };
    // The credit tiers an administrator can grant, in US dollars of extra budget.
    static constexpr int kGrantTiers[] = {5, 10};

    explicit QuotaMeter(LocalCloud &cloud);

    [[nodiscard]] Status status(const QString &owner);
    // Refuses with OperationFailure (the refusal text) once the budget is spent; otherwise
    // adds the cost.
    void spend(const QString &owner, double costUsd, QStringView functionality = u"other");
    // Adds a cost that was already incurred, even past the budget. Every cost also joins the
    // usage log under its functionality.
    void record(const QString &owner, double costUsd, QStringView functionality = u"other");
    [[nodiscard]] QList<UsageEntry> usageLog();
    // Keeps the request's variables as sent, answered or not, for the test hook, and the
    // request itself as pending for the administrators.
    [[nodiscard]] CreditAnswer requestCredit(const QString &owner, const QJsonObject &variables,
                                             const QString &email = {});
    // Every credit request, newest first, at most `limit`, as the administrators list them.
    [[nodiscard]] QJsonArray listCreditRequests(int limit);
    // Adds the tier to the user's budget of this month and marks the user's pending requests
    // granted, in one transaction; refuses (OperationFailure) a tier that is not offered and a
    // user without a pending request, so a repeated grant adds nothing.
    [[nodiscard]] Status grantCredit(const QString &owner, int tier);
    // Every credit request of the owner, oldest first: the variables as sent.
    [[nodiscard]] QJsonArray creditRequests(const QString &owner);
    void setSpentForTesting(const QString &owner, double spentUsd);

private:
    [[nodiscard]] QString currentPeriod() const;
    void ensureRow(const QString &owner, const QString &period);

    LocalCloud &_cloud;
};

// GetMyQuotaStatus, RequestMoreCredit and the test hooks "quotaSpent" and "creditRequests".
void registerQuotaOperations(LocalCloud &cloud);

}  // namespace localcloud
