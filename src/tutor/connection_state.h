#pragma once

#include <QString>

// The state of the live tutor link.
enum class ConnectionState { Idle, Connecting, Connected, Disconnected, Error };

// "ConnectionState." followed by the value's name.
[[nodiscard]] QString toString(ConnectionState state);
