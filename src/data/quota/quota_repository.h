#pragma once

#include <QCoro/QCoroTask>

#include "domain/quota_status.h"

// The learner's usage quota in the cloud. Both operations raise their failures.
class IQuotaRepository {
public:
    virtual ~IQuotaRepository() = default;
    virtual QCoro::Task<QuotaStatus> getStatus() = 0;
    // platform names the client platform; the application passes "desktop".
    virtual QCoro::Task<CreditRequestResult> requestMoreCredit(QString platform) = 0;
};
