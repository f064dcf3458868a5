/*
 * Runs the admin's cost overview and credit grants against a local cloud through a GraphQL client,
 * so figures, grants and refusals come from the backend and not from a fake. The client is made
 * once per test and acts as whoever actAs() named last, so the order of identity changes and calls
 * matters. The tests record usage or send a learner's request, then call as an admin or as an
 * ordinary user, and compare the result with the learner's limit on the quota meter.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "data/graphql/http_graphql_client.h"
#include "data/settings/amplify_cost_repository.h"
#include "data/settings/amplify_credit_request_repository.h"
#include "localcloud/operations/quota_operations.h"
#include "settings/admin_cost_cubit.h"
#include "settings/credit_requests_cubit.h"
#include "support/local_cloud_fixture.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kLearner = u"learner-1";
constexpr QStringView kAdmin = u"admin-1";

class AdminLocalCloudTest : public ::testing::Test {
protected:
    // Sets the identity for the calls that follow. The groups default to none, so actAs(kLearner)
    // also takes away admin rights set before.
    void actAs(QStringView sub, const QStringList &groups = {}) {
        cloud.setSub(sub.toString());
        cloud.setGroups(groups);
    }
    // Leaves the learner as the caller, so a test that goes on as an admin has to call actAs()
    // again. A failed ASSERT in here returns from this helper only, not from the test that called
    // it.
    void requestCredit() {
        actAs(kLearner);
        GraphQLRequest request(
            u"mutation RequestMoreCredit($platform: String) {\n"
            u"  requestMoreCredit(platform: $platform)\n}"_s,
            OrderedJson::object({{u"platform"_s, u"desktop"_s}}));
        const auto answer = runTask(client->mutate(std::move(request)));
        ASSERT_TRUE(answer.ok()) << answer.errorText().toStdString();
        ASSERT_TRUE(answer.value->errors.isEmpty());
    }
    // Asks the meter directly and not through GraphQL, so it works whoever the caller is and shows
    // what the backend holds.
    double learnersLimit() {
        return localcloud::QuotaMeter(cloud.cloud()).status(kLearner.toString()).limitUsd;
    }

    // Has to stay above `client`, which is made from it: members are initialised in the order of
    // declaration and destroyed in reverse.
    LocalCloudFixture cloud;
    std::unique_ptr<HttpGraphQLClient> client = cloud.makeClient(kLearner.toString());
};

TEST_F(AdminLocalCloudTest, AnAdminSeesTheUsageLogsFigures) {
    localcloud::QuotaMeter meter(cloud.cloud());
    // The sums expected below: tts 0.25, tutor 0.5 + 1.0 = 1.5, learner-1 0.25 + 0.5 = 0.75, in
    // all 1.75, and so 1.75 / 2 = 0.875 per user.
    meter.record(kLearner.toString(), 0.25, u"tts");
    meter.record(kLearner.toString(), 0.5, u"tutor");
    meter.record(u"learner-2"_s, 1.0, u"tutor");
    actAs(kAdmin, {u"admins"_s});
    AmplifyCostRepository repository(*client);
    AdminCostCubit cubit(repository);
    (void)runTask(cubit.loadData());
    ASSERT_EQ(cubit.state().status, AdminCostStatus::success)
        << cubit.state().errorMessage.value_or(QString()).toStdString();
    const AdminCostOverview overview = *cubit.state().overview;
    EXPECT_DOUBLE_EQ(overview.totalCost, 1.75);
    EXPECT_DOUBLE_EQ(overview.costByFunction.value(u"tutor"_s), 1.5);
    EXPECT_DOUBLE_EQ(overview.costByFeature.value(u"tts"_s), 0.25);
    EXPECT_DOUBLE_EQ(overview.costByUser.value(kLearner.toString()), 0.75);
    EXPECT_DOUBLE_EQ(overview.avgCostPerUser, 0.875);
    ASSERT_EQ(overview.dailyBreakdown.size(), 1);
    const DailyBreakdown day = overview.dailyBreakdown.first();
    EXPECT_EQ(day.userCount, 2);
    EXPECT_EQ(day.requests, 3);
    // This map counts requests, not dollars: two of the three records are for the tutor.
    EXPECT_EQ(day.usageByFunctionality.value(u"tutor"_s), 2);
    ASSERT_EQ(day.topUsers.size(), 2);
    // The higher cost comes first, 1.0 against 0.75, although learner-1 made more requests.
    EXPECT_EQ(day.topUsers[0].userId, u"learner-2"_s);
    ASSERT_EQ(overview.monthlyBreakdown.size(), 1);
    EXPECT_EQ(overview.monthlyBreakdown.first().userCount, 2);
}

TEST_F(AdminLocalCloudTest, AnAdminGrantsAPendingRequestOnce) {
    requestCredit();
    // Taken before the grant, so the checks work on the difference and do not depend on the limit
    // a learner starts with.
    const double before = learnersLimit();
    actAs(kAdmin, {u"admins"_s});
    AmplifyCreditRequestAdminRepository repository(*client);
    CreditRequestsCubit cubit(repository);
    (void)runTask(cubit.loadData());
    ASSERT_EQ(cubit.state().requests.size(), 1);
    const CreditRequestSummary request = cubit.state().requests.first();
    EXPECT_EQ(request.userId, kLearner.toString());
    EXPECT_EQ(request.status, u"pending"_s);
    EXPECT_EQ(request.platform, u"desktop"_s);

    // A double click: the second grant starts while the first runs.
    auto first = startTask(cubit.grantCredit(5, request.userId));
    // The repeated call ends with a plain false, and the limit rises by 5, not by 10.
    const auto second = runTask(cubit.grantCredit(5, request.userId));
    while (!first.finished()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(first.outcome->value, true);
    EXPECT_EQ(second.value, false);
    EXPECT_DOUBLE_EQ(learnersLimit(), before + 5);
    // The test has not called loadData() again, so the new status got into the list through the
    // grant itself.
    EXPECT_EQ(cubit.state().requests.first().status, u"granted"_s);

    // The backend itself grants a request only while it is pending.
    const auto again = runTask(repository.grantCredit(request.userId, 10));
    // This call went to the repository, so the cubit's own guard against repeats plays no part in
    // the refusal.
    EXPECT_FALSE(again.ok());
    EXPECT_DOUBLE_EQ(learnersLimit(), before + 5);
}

TEST_F(AdminLocalCloudTest, TheServerRefusesEveryoneButAdmins) {
    // A request has to be pending, or the grant below could fail for want of one and the unchanged
    // limit would prove nothing.
    requestCredit();
    // No group at all, and a group that is not the admins': membership of just any group must not
    // be enough.
    const QList<QStringList> callers{{}, {u"testers"_s}};
    for (const QStringList &groups : callers) {
        SCOPED_TRACE(groups.join(u',').toStdString());
        actAs(kLearner, groups);
        AmplifyCostRepository costs(*client);
        AmplifyCreditRequestAdminRepository requests(*client);
        const auto summary = runTask(costs.fetchAdminCostOverview());
        // The three calls put different words before the same refusal, so each is matched by its
        // own beginning.
        EXPECT_TRUE(summary.errorMessage().startsWith(u"GraphQL Errors: [Not Authorized"))
            << summary.errorText().toStdString();
        const auto listing = runTask(requests.listRequests());
        EXPECT_TRUE(
            listing.errorMessage().startsWith(u"listCreditRequests errors: [Not Authorized"))
            << listing.errorText().toStdString();
        const double before = learnersLimit();
        const auto grant = runTask(requests.grantCredit(kLearner.toString(), 10));
        EXPECT_TRUE(grant.errorMessage().startsWith(u"grantCreditTier errors: [Not Authorized"))
            << grant.errorText().toStdString();
        EXPECT_DOUBLE_EQ(learnersLimit(), before);
    }
}

}  // namespace
