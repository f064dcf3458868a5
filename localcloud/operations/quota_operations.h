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

    explicit QuotaMeter(LocalCloud &cloud);

    [[nodiscard]] Status status(const QString &owner);
    // Refuses with OperationFailure (the refusal text) once the budget is spent; otherwise
    // adds the cost.
    void spend(const QString &owner, double costUsd);
    // Adds a cost that was already incurred, even past the budget.
    void record(const QString &owner, double costUsd);
    // Keeps the request's variables as sent, answered or not, for the test hook.
    [[nodiscard]] CreditAnswer requestCredit(const QString &owner, const QJsonObject &variables);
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
