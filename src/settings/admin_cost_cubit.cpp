/*
 * Loads the cost overview from the repository and publishes the progress as states. A load goes
 * through loading to success with the overview, or to failure with a message, each state being
 * copied from the current one. Listeners are notified only when the state cell's update reports
 * true. Closing releases the lifetime that a pending load watches, so its late result is dropped.
 */
#include "settings/admin_cost_cubit.h"

#include "core/exceptions.h"
#include "data/settings/cost_repository.h"

QString loadStatusName(AdminCostStatus status) {
    switch (status) {
        case AdminCostStatus::initial:
            return QStringLiteral("initial");
        case AdminCostStatus::loading:
            return QStringLiteral("loading");
        case AdminCostStatus::success:
            return QStringLiteral("success");
        case AdminCostStatus::failure:
            return QStringLiteral("failure");
    }
    return {};
}

AdminCostState AdminCostState::copyWith(AdminCostStatus nextStatus,
                                        std::optional<AdminCostOverview> nextOverview,
                                        std::optional<QString> nextMessage) const {
    // Starting from a copy keeps what is not passed: a failure after a success with total 12 still
    // carries that overview.
    AdminCostState next = *this;
    next.status = nextStatus;
    if (nextOverview) next.overview = std::move(nextOverview);
    if (nextMessage) next.errorMessage = std::move(nextMessage);
    return next;
}

QString AdminCostState::toString() const {
    return u"AdminCostState(" + loadStatusName(status) + u", overview: " +
           (overview ? QString::number(overview->totalCost) : QStringLiteral("none")) +
           u", message: " + errorMessage.value_or(QStringLiteral("none")) + u')';
}

AdminCostCubit::AdminCostCubit(ICostRepository &repository, QObject *parent)
    : QObject(parent), _repository(repository) {}

AdminCostCubit::~AdminCostCubit() { close(); }

void AdminCostCubit::close() {
    _state.close();
    _lifetime.release();
}

void AdminCostCubit::emitState(AdminCostState next) {
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

QCoro::Task<> AdminCostCubit::loadData() {
    // Taken before the first suspension and kept in the coroutine, so it can be asked after the
    // await without touching this object.
    const Lifetime::Watch alive = _lifetime.watch();
    emitState(_state.get().copyWith(AdminCostStatus::loading));
    try {
        AdminCostOverview overview = co_await _repository.fetchAdminCostOverview();
        if (!alive.alive()) co_return;
        emitState(_state.get().copyWith(AdminCostStatus::success, std::move(overview)));
    } catch (...) {
        // A fetch can also fail after closing, so this path checks too before using the state.
        if (!alive.alive()) co_return;
        const QString message = describeException(std::current_exception());
        emitState(_state.get().copyWith(AdminCostStatus::failure, std::nullopt, message));
    }
}

#include "moc_admin_cost_cubit.cpp"
