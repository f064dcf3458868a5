/*
 * Sends a request for more credit through the quota holder and turns its progress into one state
 * that listeners follow. A call to request passes a guard and starts send, which moves the state
 * to loading and then to done or error. Closing releases the lifetime, so an answer that arrives
 * later changes nothing.
 */
#include "settings/quota/credit_request_cubit.h"

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "settings/quota/quota_cubit.h"

namespace {

QString phaseName(CreditRequestState::Phase phase) {
    switch (phase) {
        case CreditRequestState::Phase::idle:
            return QStringLiteral("idle");
        case CreditRequestState::Phase::loading:
            return QStringLiteral("loading");
        case CreditRequestState::Phase::done:
            return QStringLiteral("done");
        case CreditRequestState::Phase::error:
            return QStringLiteral("error");
    }
    return {};
}

}  // namespace

QString CreditRequestState::toString() const {
    return u"CreditRequestState(" + phaseName(phase) + u", " + messageKey + u')';
}

CreditRequestCubit::CreditRequestCubit(QuotaCubit &quota, QObject *parent)
    : QObject(parent), _quota(quota) {}

CreditRequestCubit::~CreditRequestCubit() { close(); }

void CreditRequestCubit::close() {
    _state.close();
    _lifetime.release();
}

void CreditRequestCubit::emitState(CreditRequestState next) {
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

void CreditRequestCubit::request() {
    // A failed request counts as started too, so the error phase is final and a later tap sends
    // nothing.
    if (_state.get().started() || _state.isClosed()) return;
    send();
}

// Started from a tap and never awaited: every failure ends here, logged, as the error view.
QCoro::Task<> CreditRequestCubit::send() {
    const Lifetime::Watch alive = _lifetime.watch();
    // Set before the first suspension, so a second tap during the wait meets the guard in request.
    emitState({.phase = CreditRequestState::Phase::loading});
    try {
        const CreditRequestResult result = co_await _quota.requestMoreCredit();
        alive.check();
        const QStringView key = result.alreadyRequestedRecently ? kAlreadyRequestedKey : kSentKey;
        emitState({.phase = CreditRequestState::Phase::done, .messageKey = key.toString()});
    } catch (...) {
        // A release during the wait also ends up here, and then the state must not be touched.
        if (!alive.alive()) co_return;
        diag::print(u"KeepGoingCta",
                    u"The credit request failed: " + describeException(std::current_exception()));
        emitState({.phase = CreditRequestState::Phase::error});
    }
}

#include "moc_credit_request_cubit.cpp"
