#pragma once

#include <QWidget>
#include <functional>

#include "settings/admin_cost_cubit.h"
#include "settings/credit_requests_cubit.h"

class QScrollArea;
class QVBoxLayout;

// The administrators' tab of the settings screen: the learners' credit requests with their
// grant buttons above the AI cost overview. It renders its two holders, each section on its
// own; a refresh (the button, or pulling the page down past its top with the wheel) reloads
// both.
class AdminTab final : public QWidget {
    Q_OBJECT
public:
    AdminTab(AdminCostCubit &costs, CreditRequestsCubit &requests, QWidget *parent = nullptr);

    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void renderRequests(const CreditRequestsState &state);
    void renderCosts(const AdminCostState &state);

    AdminCostCubit &_costs;
    CreditRequestsCubit &_requests;
    QScrollArea *_scroll = nullptr;
    QWidget *_requestsSection = nullptr;
    QWidget *_costSection = nullptr;
};
