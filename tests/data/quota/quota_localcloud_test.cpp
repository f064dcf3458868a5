/*
 * Runs the quota repository over a client of the local cloud fixture, with the cloud and the
 * repository given the same fixed clock. Each test sets the spend through a test route, then
 * checks the status or a credit request; moving the clock moves the quota's month and day.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "core/clock.h"
#include "data/quota/amplify_quota_repository.h"
#include "support/fixed_time.h"
#include "support/local_cloud_fixture.h"
#include "support/run_task.h"
#include "support/value_printers.h"

using namespace Qt::StringLiterals;

namespace {

class QuotaLocalCloudTest : public ::testing::Test {
protected:
    void SetUp() override { cloud.cloud().setClock(clock); }

    void setSpent(double spent) {
        (void)cloud.post(u"/__test/quotaSpent"_s,
                         QJsonDocument(QJsonObject{{u"sub"_s, u"user-1"_s}, {u"spentUsd"_s, spent}})
                             .toJson(QJsonDocument::Compact));
    }
    QuotaStatus status() {
        auto outcome = runTask(repository.getStatus());
        EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        return outcome.value.value_or(QuotaStatus{});
    }
    CreditRequestResult credit() {
        auto outcome = runTask(repository.requestMoreCredit(u"desktop"_s));
        EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        return outcome.value.value_or(CreditRequestResult{});
    }

    // Members are built in declaration order: the client comes from the cloud, and the repository
    // takes the client and the clock.
    FixedClock clock{DateTime::utc(2026, 3, 30, 12)};
    LocalCloudFixture cloud;
    std::unique_ptr<HttpGraphQLClient> client = cloud.makeClient(u"user-1"_s);
    AmplifyQuotaRepository repository{*client, clock};
};

}  // namespace

TEST_F(QuotaLocalCloudTest, StatusFollowsTheMeter) {
    EXPECT_EQ(status(), (QuotaStatus{0.0, 5.0, 0.0, DateTime::utc(2026, 4, 1), true}));
    setSpent(5.0);
    // Spending exactly the 5.0 limit already counts as exceeded.
    EXPECT_TRUE(status().isExceeded());
    setSpent(2.5);
    EXPECT_DOUBLE_EQ(status().percentUsed, 0.5);
    // Passing 1 April clears the 2.5 spent and moves the reset date to 1 May.
    clock.set(DateTime::utc(2026, 4, 2));
    EXPECT_EQ(status(), (QuotaStatus{0.0, 5.0, 0.0, DateTime::utc(2026, 5, 1), true}));
}

TEST_F(QuotaLocalCloudTest, CreditRequestIsAnsweredOncePerDay) {
    setSpent(5.0);
    EXPECT_EQ(credit(), (CreditRequestResult{true, true, false}));
    EXPECT_EQ(status().limitUsd, 6.0);
    EXPECT_FALSE(status().isExceeded());
    EXPECT_EQ(credit(), (CreditRequestResult{true, false, true}));
    // 30 March 12:00 becomes 31 March 13:00, a new day in the same month. The request is neither
    // granted nor a same-day repeat, and the limit stays at 6.0.
    clock.advanceSeconds(25 * 60 * 60);
    EXPECT_EQ(credit(), (CreditRequestResult{true, false, false}));
    EXPECT_EQ(status().limitUsd, 6.0);
}

TEST_F(QuotaLocalCloudTest, OnlyASignedInLearnerHasAQuota) {
    // Sent with the API key headers instead of a signed-in user's.
    const RawHttpAnswer answer = cloud.post(
        u"/graphql"_s,
        QJsonDocument(QJsonObject{{u"query"_s, AmplifyQuotaRepository::kGetMyQuotaStatusDocument},
                                  {u"variables"_s, QJsonObject{}},
                                  {u"operationName"_s, u"GetMyQuotaStatus"_s}})
            .toJson(QJsonDocument::Compact),
        cloud.apiKeyHeaders());
    EXPECT_EQ(answer.json().value(u"errors").toArray().at(0).toObject().value(u"errorType"),
              u"Unauthorized"_s);
}
