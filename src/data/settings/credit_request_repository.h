#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "domain/credit_request_summary.h"

// The administrators' side of the credit requests. Raises every failure.
class ICreditRequestAdminRepository {
public:
    virtual ~ICreditRequestAdminRepository() = default;
    virtual QCoro::Task<QList<CreditRequestSummary>> listRequests() = 0;
    virtual QCoro::Task<> grantCredit(QString userId, int tier) = 0;
};
