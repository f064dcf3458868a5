// The administrators' tab: credit requests with their grant buttons above the cost overview.
// The seeded learner is no administrator, so the tab shows fixed sample figures.
#include <QVBoxLayout>

#include "../scene.h"
#include "data/settings/cost_repository.h"
#include "data/settings/credit_request_repository.h"
#include "settings/admin_cost_cubit.h"
#include "settings/credit_requests_cubit.h"
#include "settings/ui/admin_tab.h"

using namespace Qt::StringLiterals;

namespace {

// The figures agree with each other, so keep them in step when changing one. The five features add
// up to 42.75, as do the two months (31.5 + 11.25), and 42.75 / 5 gives the average of 8.55.
AdminCostOverview sampleOverview() {
    AdminCostOverview overview;
    overview.totalCost = 42.75;
    overview.avgCostPerFunction = 8.55;
    overview.costByFeature = {{u"tutor"_s, 18.2},
                              {u"tts"_s, 9.4},
                              {u"reading"_s, 6.1},
                              {u"listening"_s, 5.3},
                              {u"scenario_generation"_s, 3.75}};
    overview.costByFunction = overview.costByFeature;
    // These three users add up to 26.3, less than the total.
    overview.costByUser = {
        {u"ana@example.com"_s, 12.4}, {u"li@example.com"_s, 9.8}, {u"sam@example.com"_s, 4.1}};
    overview.monthlyBreakdown = {
        {u"2026-11"_s, {.totalCost = 31.5, .userCount = 12, .requestCount = 2140}},
        {u"2026-12"_s, {.totalCost = 11.25, .userCount = 9, .requestCount = 780}}};
    // The day adds up too: 1.1 + 0.52 + 0.3 = 1.92, shared by 4 users is 0.48 each, and 12 + 96 +
    // 28 = 136 requests. The first top user's 0.91 and 54 are the sums of the tutor and tts
    // entries below.
    DailyBreakdown day;
    day.cost = 1.92;
    day.userCount = 4;
    day.requests = 136;
    day.avgCostPerUser = 0.48;
    day.costByFunctionality = {{u"tutor"_s, 1.1}, {u"tts"_s, 0.52}, {u"reading"_s, 0.3}};
    day.usageByFunctionality = {{u"tutor"_s, 12}, {u"tts"_s, 96}, {u"reading"_s, 28}};
    day.topUsers = {{u"u1"_s, u"ana@example.com"_s, 0.91, 54, 120400},
                    {u"u2"_s, u"no-email"_s, 0.42, 31, 60210}};
    day.usageByUserFunctionality = {
        {u"ana@example.com"_s, {{u"tutor"_s, {0.7, 8}}, {u"tts"_s, {0.21, 46}}}}};
    overview.dailyBreakdown = {{u"2026-12-15"_s, day}};
    return overview;
}

class SampleCosts final : public ICostRepository {
public:
    QCoro::Task<AdminCostOverview> fetchAdminCostOverview() override { co_return sampleOverview(); }
};

class SampleRequests final : public ICreditRequestAdminRepository {
public:
    QCoro::Task<QList<CreditRequestSummary>> listRequests() override {
        // One request keeps the default status, one is granted and one is closed. The second has
        // no email, so the row without an address is shown as well.
        QList<CreditRequestSummary> requests{{.userId = u"u1"_s,
                                              .requestedAt = DateTime::utc(2026, 12, 15, 9, 5),
                                              .email = u"ana@example.com"_s,
                                              .platform = u"desktop"_s,
                                              .reason = u"Preparing for an exam"_s},
                                             {.userId = u"u2"_s,
                                              .requestedAt = DateTime::utc(2026, 12, 14, 18, 40),
                                              .platform = u"web"_s,
                                              .status = u"granted"_s},
                                             {.userId = u"u3"_s,
                                              .requestedAt = DateTime::utc(2026, 12, 10, 7, 0),
                                              .email = u"sam@example.com"_s,
                                              .platform = u"ios"_s,
                                              .status = u"closed"_s}};
        co_return requests;
    }
    // Finishes at once and changes nothing; listRequests gives the same three requests afterwards.
    QCoro::Task<> grantCredit(QString, int) override { co_return; }
};

// Feeds the real tab and its cubits from the sample repositories. The destructor deletes the child
// widgets itself because QWidget would do so only after the members are gone, leaving the tab with
// references to dead cubits.
class AdminPreview final : public QWidget {
public:
    AdminPreview() {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new AdminTab(_costs, _requests));
        // Loading starts once the tab exists; the sample repositories answer without suspending.
        _costs.loadData();
        _requests.loadData();
    }
    // The tab goes before the holders it shows.
    ~AdminPreview() override { qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly)); }

private:
    // The order of these members matters: each cubit is built with a reference to its repository,
    // so the repositories come first and, destroyed in reverse, go last.
    SampleCosts _costRepository;
    SampleRequests _requestRepository;
    AdminCostCubit _costs{_costRepository};
    CreditRequestsCubit _requests{_requestRepository};
};

const SceneRegistrar admin([](QList<Scene> &scenes) {
    // The preview has no parent, so it is a top-level widget taken in place of the application
    // window. It ignores the context, as its data is all its own.
    scenes.append({.name = u"settings-admin-tab"_s,
                   .makeView = [](SceneContext &) -> QWidget * { return new AdminPreview; }});
});

}  // namespace
