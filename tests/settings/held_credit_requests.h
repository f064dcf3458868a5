#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/exceptions.h"
#include "core/one_shot_notice.h"
#include "data/settings/credit_request_repository.h"

// Credit requests whose grants wait until the test releases them, so a second tap or the
// buttons can be looked at while a grant runs. A granted request reads "granted" afterwards;
// at first there is one pending request.
class HeldCreditRequests final : public ICreditRequestAdminRepository {
public:
    QCoro::Task<QList<CreditRequestSummary>> listRequests() override {
        ++lists;
        if (failList) throw Exception(QStringLiteral("listCreditRequests errors: [down]"));
        co_return QList<CreditRequestSummary>(requests);
    }
    QCoro::Task<> grantCredit(QString userId, int tier) override {
        using namespace Qt::StringLiterals;
        grants.append(userId + u':' + QString::number(tier));
        if (!released.hasFired()) co_await qCoro(&released, &OneShotNotice::fired);
        if (refuse) throw Exception(QStringLiteral("grantCreditTier errors: [no]"));
        for (CreditRequestSummary &request : requests)
            if (request.userId == userId) request.status = u"granted"_s;
    }

    QList<CreditRequestSummary> requests{{.userId = QStringLiteral("u1")}};
    QStringList grants;
    int lists = 0;
    bool failList = false;
    bool refuse = false;
    OneShotNotice released;
};
