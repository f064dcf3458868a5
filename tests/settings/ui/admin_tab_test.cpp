/*
 * Runs the admin tab over real cubits whose repositories are in-memory fakes, so the tests read
 * labels and click buttons as a user would. The fixture fills the fakes, builds and shows the tab,
 * calls refresh() and then waits for both cubits to report success. Each test body therefore
 * starts from loaded content, and what it expects follows from the values set in SetUp.
 */
#include "settings/ui/admin_tab.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

#include "data/settings/cost_repository.h"
#include "settings/held_credit_requests.h"
#include "support/wait_until.h"

using namespace Qt::StringLiterals;

namespace {

class FixedCosts final : public ICostRepository {
public:
    QCoro::Task<AdminCostOverview> fetchAdminCostOverview() override {
        co_return AdminCostOverview(overview);
    }
    AdminCostOverview overview;
};

class AdminTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        costRepository.overview.avgCostPerFunction = 0.25;
        requestRepository.requests = {
            {.userId = u"u1"_s, .email = u"a@x"_s, .platform = u"desktop"_s},
            {.userId = u"u2"_s, .status = u"granted"_s}};
        tab = std::make_unique<AdminTab>(costs, requests);
        tab->resize(900, 1200);
        tab->show();
        tab->refresh();
        waitUntil([&] { return costs.state().status == AdminCostStatus::success; });
        waitUntil([&] { return requests.state().status == CreditRequestsStatus::success; });
    }
    // Searches the tab anew on each call, because the buttons can vanish once a grant ends; a list
    // kept across a wait could hold dangling pointers.
    QList<QAbstractButton *> grantButtons() const {
        QList<QAbstractButton *> found;
        for (auto *button : tab->findChildren<QAbstractButton *>())
            if (button->objectName().startsWith(u"grantButton")) found.append(button);
        return found;
    }
    QStringList texts(const QString &name) const {
        QStringList found;
        for (auto *label : tab->findChildren<QLabel *>(name)) found.append(label->text());
        return found;
    }

    // Declaration order matters: the cubits refer to the repositories and the tab to the cubits,
    // so destruction in reverse order takes the tab down first.
    FixedCosts costRepository;
    HeldCreditRequests requestRepository;
    AdminCostCubit costs{costRepository};
    CreditRequestsCubit requests{requestRepository};
    std::unique_ptr<AdminTab> tab;
};

TEST_F(AdminTabTest, AnOverviewWithoutDaysShowsZeroCards) {
    // SetUp sets just the average, 0.25, which appears with four decimals as $0.2500; the other
    // three cards fall back to zero.
    EXPECT_EQ(texts(u"costCardAmount"_s),
              (QStringList{u"$0.00"_s, u"$0.00"_s, u"$0.0000"_s, u"$0.2500"_s}));
    EXPECT_EQ(texts(u"creditRequestsCount"_s), QStringList{u"2"_s});
}

TEST_F(AdminTabTest, AGrantKeepsItsButtonsOffUntilItEnds) {
    // Only the pending request offers the two tiers.
    ASSERT_EQ(grantButtons().size(), 2);
    grantButtons().first()->click();
    waitUntil([&] { return !grantButtons().isEmpty() && !grantButtons().first()->isEnabled(); });
    // QAbstractButton::click() does nothing on a disabled button, so the list of grants must still
    // hold the single entry from the first click.
    for (QAbstractButton *button : grantButtons()) button->click();
    EXPECT_EQ(requestRepository.grants, QStringList{u"u1:5"_s});
    // The fake holds the grant open until this fires, which is what makes the disabled state above
    // observable.
    requestRepository.released.fire();
    waitUntil([&] { return grantButtons().isEmpty(); });
    EXPECT_EQ(requestRepository.grants, QStringList{u"u1:5"_s});
}

}  // namespace
