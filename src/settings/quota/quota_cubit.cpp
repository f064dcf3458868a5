/*
 * Keeps the latest usage quota and tells listeners when it changes. The timer and the quota signal
 * both lead to refresh, which reads from the repository and hands the result to the state cell.
 * Closing cuts both triggers before it closes the state.
 */
#include "settings/quota/quota_cubit.h"

#include "data/quota/quota_repository.h"
#include "data/quota/quota_signal.h"

QuotaCubit::QuotaCubit(std::unique_ptr<IQuotaRepository> repository, TimerSource &timers,
                       QObject *parent)
    : QObject(parent), _repository(std::move(repository)), _timers(timers) {
    _signalSubscription =
        connect(&QuotaSignal::instance(), &QuotaSignal::quotaExceeded, this, [this] { refresh(); });
    scheduleTick();
}

QuotaCubit::~QuotaCubit() { close(); }

void QuotaCubit::close() {
    disconnect(_signalSubscription);
    _tick.reset();
    _state.close();
}

void QuotaCubit::scheduleTick() {
    _tick = _timers.callAfter(kRefreshPeriod, [this] {
        // The next call is armed before the read starts, so a slow or failed read does not stop
        // the rhythm.
        scheduleTick();
        refresh();
    });
}

QCoro::Task<std::optional<QuotaStatus>> QuotaCubit::refresh() {
    const Lifetime::Watch alive = _lifetime.watch();
    const std::shared_ptr<IQuotaRepository> repository = _repository;
    std::optional<QuotaStatus> read;
    try {
        read = co_await repository->getStatus();
    } catch (...) {
        // A failed read keeps the status known so far; the next tick or signal tries again.
    }
    // The holder may be gone after the wait: the caller still gets what was read, but no member is
    // touched.
    if (!alive.alive()) co_return read;
    if (!read) co_return _state.get();
    if (_state.update(read)) Q_EMIT stateChanged(_state.get());
    co_return read;
}

QCoro::Task<CreditRequestResult> QuotaCubit::requestMoreCredit() {
    const std::shared_ptr<IQuotaRepository> repository = _repository;
    const QString platform = QStringLiteral("desktop");
    co_return co_await repository->requestMoreCredit(platform);
}

#include "moc_quota_cubit.cpp"
