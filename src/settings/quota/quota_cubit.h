#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <chrono>
#include <memory>
#include <optional>

#include "core/lifetime.h"
#include "core/state_cell.h"
#include "core/timer_source.h"
#include "domain/quota_status.h"

class IQuotaRepository;

// The one app-wide usage quota: none until the first read. Re-reads on every quota-exceeded
// signal and every 60 s; the frame asks for a read at sign-in. A failed read keeps the
// previous status.
class QuotaCubit final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kRefreshPeriod{60};

    explicit QuotaCubit(std::unique_ptr<IQuotaRepository> repository,
                        TimerSource &timers = QtTimerSource::instance(), QObject *parent = nullptr);
    ~QuotaCubit() override;

    [[nodiscard]] const std::optional<QuotaStatus> &state() const { return _state.get(); }
    // The status read, or the current one when the read failed; never raises.
    QCoro::Task<std::optional<QuotaStatus>> refresh();
    // Raises the repository's failure.
    QCoro::Task<CreditRequestResult> requestMoreCredit();
    void close();

Q_SIGNALS:
    void stateChanged(const std::optional<QuotaStatus> &status);

private:
    void scheduleTick();

    // Shared with the reads in flight, which may outlive a closed holder.
    std::shared_ptr<IQuotaRepository> _repository;
    TimerSource &_timers;
    StateCell<std::optional<QuotaStatus>> _state;
    QMetaObject::Connection _signalSubscription;
    std::unique_ptr<ScheduledCall> _tick;
    Lifetime _lifetime;
};
