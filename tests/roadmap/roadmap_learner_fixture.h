#pragma once

#include <QCoreApplication>
#include <QObject>
#include <memory>

#include "account/account_fakes.h"
#include "account/user_context_service.h"
#include "app/frame_fixture.h"
#include "data/quota/quota_signal.h"

// A learner signed in as "learner-1", learning `target` from English at A2, with the user
// context that the roadmap services read; counts the app-wide quota signals it sees.
class RoadmapLearnerFixture : public FrameFixture {
protected:
    explicit RoadmapLearnerFixture(const QString &target = QStringLiteral("es")) {
        userPool.user = {QStringLiteral("learner-1"), QStringLiteral("ada@example.com")};
        storeFinishedProfile(target);
        signIn();
        userContext = std::make_unique<UserContextService>(profile, userPool, currentUser, time);
        QCoreApplication::processEvents();
        _quotaSignals = QObject::connect(&QuotaSignal::instance(), &QuotaSignal::quotaExceeded,
                                         [this] { ++quotaEvents; });
    }
    ~RoadmapLearnerFixture() override { QObject::disconnect(_quotaSignals); }

    FakeUserPoolClient userPool;
    std::unique_ptr<UserContextService> userContext;
    int quotaEvents = 0;

private:
    QMetaObject::Connection _quotaSignals;
};
