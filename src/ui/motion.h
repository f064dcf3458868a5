#pragma once

#include <chrono>

// The global reduce-motion switch: when on, every animation shows its final (or a still)
// frame at once. Tests turn it on.
namespace Motion {

void setReduced(bool reduced);
[[nodiscard]] bool reduced();
[[nodiscard]] std::chrono::milliseconds duration(std::chrono::milliseconds nominal);

}  // namespace Motion
