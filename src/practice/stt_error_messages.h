#pragma once

#include <QString>
#include <optional>

// Learner-facing texts for the recogniser's failures. `error` is the recogniser's error text,
// none when there was no error.
namespace SttErrorMessages {

[[nodiscard]] QString rawRecognizerMessage(const std::optional<QString> &error);
// The recogniser refused because a session still runs.
[[nodiscard]] bool isRecognizerBusy(const std::optional<QString> &error);
[[nodiscard]] QString friendlyMicrophoneMessage(const std::optional<QString> &error);

}  // namespace SttErrorMessages
