#pragma once

#include <QString>
#include <optional>

namespace ListeningConstants {

// True while the backend is still producing the session: exactly "PROVISIONING",
// "SCRIPT_GENERATING", "SCRIPT_READY" or "AUDIO_GENERATING" (case-sensitive).
[[nodiscard]] bool isGeneratingStatus(const std::optional<QString> &status);

}  // namespace ListeningConstants
