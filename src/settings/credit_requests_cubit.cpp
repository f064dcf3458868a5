/*
 * Holds the list of credit requests as one state value and runs the loads and grants that change
 * it. Changes go through emitState, which signals when the state cell reports an update. A press
 * enters at grant and passes through grantAndAnnounce to grantCredit, which marks the user, calls
 * the repository, reloads the list and removes the mark. Each coroutine takes a lifetime watch
 * before its first wait and asks it afterwards, before touching members again.
 */
#include "settings/credit_requests_cubit.h"

#include "core/exceptions.h"
#include "core/lifetime.h"
#include "data/settings/credit_request_repository.h"
#include "settings/admin_presentation.h"

// Starting from a full copy carries the granting set along, so a reload in the middle of a grant
// keeps the marks. An old message also survives a later success, so the status tells whether the
// last load failed.
CreditRequestsState CreditRequestsState::copyWith(
    CreditRequestsStatus nextStatus, std::optional<QList<CreditRequestSummary>> nextRequests,
    std::optional<QString> nextMessage) const {
    CreditRequestsState next = *this;
    next.status = nextStatus;
    if (nextRequests) next.requests = std::move(*nextRequests);
    if (nextMessage) next.errorMessage = std::move(nextMessage);
    return next;
}

QString CreditRequestsState::toString() const {
    return u"CreditRequestsState(" + loadStatusName(status) + u", " +
           QString::number(requests.size()) + u" requests, granting " +
           QString::number(granting.size()) + u", message: " +
           errorMessage.value_or(QStringLiteral("none")) + u')';
}

CreditRequestsCubit::CreditRequestsCubit(ICreditRequestAdminRepository &repository, QObject *parent)
    : QObject(parent), _repository(repository) {}

CreditRequestsCubit::~CreditRequestsCubit() { close(); }

void CreditRequestsCubit::close() {
    // The destructor runs this again after an explicit close, so both calls must bear being
    // repeated.
    _state.close();
    _lifetime.release();
}

void CreditRequestsCubit::emitState(CreditRequestsState next) {
    if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
}

void CreditRequestsCubit::setGranting(const QString &userId, bool running) {
    // Copies the state as it is now, so marks set for other users in the meantime are kept.
    CreditRequestsState next = _state.get();
    if (running)
        next.granting.insert(userId);
    else
        next.granting.remove(userId);
    emitState(std::move(next));
}

QCoro::Task<> CreditRequestsCubit::loadData() {
    const Lifetime::Watch alive = _lifetime.watch();
    emitState(_state.get().copyWith(CreditRequestsStatus::loading));
    try {
        QList<CreditRequestSummary> requests = co_await _repository.listRequests();
        if (!alive.alive()) co_return;
        // The state is read again after the wait instead of being held across it; otherwise a
        // grant begun during the load would lose its mark.
        emitState(_state.get().copyWith(CreditRequestsStatus::success, std::move(requests)));
    } catch (...) {
        if (!alive.alive()) co_return;
        const QString message = describeException(std::current_exception());
        emitState(_state.get().copyWith(CreditRequestsStatus::failure, std::nullopt, message));
    }
}

QCoro::Task<bool> CreditRequestsCubit::grantCredit(int tier, QString userId) {
    const Lifetime::Watch alive = _lifetime.watch();
    if (_state.isClosed() || _state.get().granting.contains(userId)) co_return false;
    const QString user = userId;
    // Set before the first wait, so a second call for the same user already finds the mark and is
    // turned away.
    setGranting(user, true);
    try {
        co_await _repository.grantCredit(user, tier);
    } catch (...) {
        if (alive.alive()) setGranting(user, false);
        co_return false;
    }
    // The backend has taken the grant by now, so the answer is true even though nothing can be
    // published any more.
    if (!alive.alive()) co_return true;
    // The mark stays until the reload ends, which keeps the button disabled while the old list
    // still shows. A failed reload is published by loadData itself and does not change the result.
    co_await loadData();
    if (alive.alive()) setGranting(user, false);
    co_return true;
}

void CreditRequestsCubit::grant(int tier, CreditRequestSummary request) {
    // Without this check a double click would get false from grantCredit and announce a failure
    // while the first grant is still running.
    if (_state.get().granting.contains(request.userId)) return;
    grantAndAnnounce(tier, std::move(request));
}

// Started from a press and never awaited; grantCredit raises nothing but a release.
QCoro::Task<> CreditRequestsCubit::grantAndAnnounce(int tier, CreditRequestSummary request) {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        const QString userId = request.userId;
        const bool granted = co_await grantCredit(tier, userId);
        alive.check();
        const QString message = granted ? AdminPresentation::grantedMessage(tier, request)
                                        : AdminPresentation::kGrantFailedMessage;
        Q_EMIT grantAnnounced(message);
    } catch (const ReleasedError &) {
    }
}

#include "moc_credit_requests_cubit.cpp"
