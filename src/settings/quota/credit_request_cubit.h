#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "core/lifetime.h"
#include "core/state_cell.h"

class QuotaCubit;

// One learner's request for more AI credit, as the "keep going" call to action shows it: not
// sent, in flight, answered (with the text to show) or failed. It is sent at most once.
struct CreditRequestState {
    enum class Phase { idle, loading, done, error };

    Phase phase = Phase::idle;
    // The translation key of the answer shown in `done`.
    QString messageKey = QStringLiteral("quota.limit_reached.request_sent");

    [[nodiscard]] bool started() const { return phase != Phase::idle; }
    [[nodiscard]] QString toString() const;
    bool operator==(const CreditRequestState &) const = default;
};

class CreditRequestCubit final : public QObject {
    Q_OBJECT
public:
    static constexpr QStringView kSentKey = u"quota.limit_reached.request_sent";
    static constexpr QStringView kAlreadyRequestedKey = u"quota.limit_reached.request_already";

    explicit CreditRequestCubit(QuotaCubit &quota, QObject *parent = nullptr);
    ~CreditRequestCubit() override;

    [[nodiscard]] const CreditRequestState &state() const { return _state.get(); }
    // Sends the request once; ignored once it was sent. A failure becomes the error phase.
    void request();
    void close();

Q_SIGNALS:
    void stateChanged(const CreditRequestState &state);

private:
    QCoro::Task<> send();
    void emitState(CreditRequestState next);

    QuotaCubit &_quota;
    StateCell<CreditRequestState> _state;
    Lifetime _lifetime;
};
