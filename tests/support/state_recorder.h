/*
 * Appends each state a holder's signal carries to a list, from construction until destruction, so
 * a test can compare the whole sequence.
 */
#pragma once

#include <QList>
#include <QObject>
#include <type_traits>

// Collects every state a holder publishes, for comparing whole sequences.
template <typename State>
class StateRecorder final {
public:
    template <typename Holder, typename Signal>
    StateRecorder(Holder &holder, Signal signal) {
        _connection = QObject::connect(&holder, signal,
                                       [this](const State &state) { _states.append(state); });
    }
    // The connection's lambda holds this pointer, so it must be cut before the list goes.
    ~StateRecorder() { QObject::disconnect(_connection); }
    StateRecorder(const StateRecorder &) = delete;
    StateRecorder &operator=(const StateRecorder &) = delete;

    [[nodiscard]] const QList<State> &states() const { return _states; }
    void clear() { _states.clear(); }

private:
    QList<State> _states;
    QMetaObject::Connection _connection;
};
