#pragma once

#include <QStringView>
#include <exception>
#include <utility>

// Slots, event handlers, timer callbacks and the bodies of detached tasks are the places where
// an exception would leave Qt's event loop and end the process. Each runs its body through
// guardSlot, which logs what escaped as "[Component] …" (through the masking diagnostics) and
// returns, so a screen stays up and shows what its holder's state says.
void reportEscapedException(QStringView component, const std::exception_ptr &error) noexcept;

template <typename Body>
void guardSlot(QStringView component, Body &&body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
        reportEscapedException(component, std::current_exception());
    }
}
