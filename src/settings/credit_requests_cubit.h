#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

#include "core/lifetime.h"
#include "core/state_cell.h"
#include "domain/credit_request_summary.h"
#include "settings/admin_cost_cubit.h"

class ICreditRequestAdminRepository;

using CreditRequestsStatus = AdminCostStatus;

struct CreditRequestsState {
    CreditRequestsStatus status = CreditRequestsStatus::initial;
    QList<CreditRequestSummary> requests;
    std::optional<QString> errorMessage;
    // The users whose grant is running; their grant buttons stay disabled meanwhile.
    QSet<QString> granting;

    // The list and message are kept where none is given.
    [[nodiscard]] CreditRequestsState copyWith(
        CreditRequestsStatus nextStatus,
        std::optional<QList<CreditRequestSummary>> nextRequests = {},
        std::optional<QString> nextMessage = {}) const;
    [[nodiscard]] QString toString() const;
    bool operator==(const CreditRequestsState &) const = default;
};

// The credit requests of the admin tab and their grants. A grant reloads the list.
class CreditRequestsCubit final : public QObject {
    Q_OBJECT
public:
    explicit CreditRequestsCubit(ICreditRequestAdminRepository &repository,
                                 QObject *parent = nullptr);
    ~CreditRequestsCubit() override;

    [[nodiscard]] const CreditRequestsState &state() const { return _state.get(); }
    // Never raises; ends once the result is published.
    QCoro::Task<> loadData();
    // True when the backend took the grant (the list is reloaded before this ends), false when
    // it refused or could not be reached, or when a grant for the user is already running, so
    // a double click grants once.
    QCoro::Task<bool> grantCredit(int tier, QString userId);
    // A grant button's press: grants and then announces the text to show in `grantAnnounced`.
    void grant(int tier, CreditRequestSummary request);
    void close();

Q_SIGNALS:
    void stateChanged(const CreditRequestsState &state);
    void grantAnnounced(const QString &message);

private:
    void emitState(CreditRequestsState next);
    void setGranting(const QString &userId, bool running);
    QCoro::Task<> grantAndAnnounce(int tier, CreditRequestSummary request);

    ICreditRequestAdminRepository &_repository;
    StateCell<CreditRequestsState> _state;
    Lifetime _lifetime;
};
