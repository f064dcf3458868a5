#pragma once

#include <QList>
#include <QObject>

// Keeps, in order, every state a holder emits while the recorder lives, for comparing whole
// sequences.
template <typename State>
class StateRecorder final {
public:
    template <typename Holder, typename Signal>
    StateRecorder(Holder &holder, Signal signal) {
        _connection = QObject::connect(&holder, signal,
                                       [this](const State &state) { _states.append(state); });
    }
    ~StateRecorder() { QObject::disconnect(_connection); }
    StateRecorder(const StateRecorder &) = delete;
    StateRecorder &operator=(const StateRecorder &) = delete;

    [[nodiscard]] const QList<State> &states() const { return _states; }
    [[nodiscard]] bool isEmpty() const { return _states.isEmpty(); }
    [[nodiscard]] qsizetype size() const { return _states.size(); }
    [[nodiscard]] const State &last() const { return _states.last(); }
    void clear() { _states.clear(); }

private:
    QList<State> _states;
    QMetaObject::Connection _connection;
};
