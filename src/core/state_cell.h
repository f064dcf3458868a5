#pragma once

#include <utility>

// The current state of a state holder. A state equal to the current one is no change, so
// holders publish (emit their stateChanged signal) only when update() answers true:
//
//     void emitState(MyState next) {
//         if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
//     }
//
// After close() nothing is a change any more: a closed holder publishes nothing.
template <typename State>
class StateCell final {
public:
    explicit StateCell(State initial = State{}) : _state(std::move(initial)) {}

    [[nodiscard]] const State &get() const { return _state; }
    [[nodiscard]] bool isClosed() const { return _closed; }
    void close() { _closed = true; }

    // Makes `next` current and answers whether it differs from the previous state.
    [[nodiscard]] bool update(State next) {
        if (_closed || next == _state) return false;
        _state = std::move(next);
        return true;
    }

private:
    State _state;
    bool _closed = false;
};
