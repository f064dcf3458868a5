#pragma once

#include <optional>

#include "core/exceptions.h"
#include "domain/roadmap.h"

// What comes next on a roadmap: a step, and within it a satellite (none: the main activity).
struct NextActivity {
    qsizetype stepIndex = 0;
    std::optional<qsizetype> satelliteIndex;
};

class InvalidRoadmapException final : public Exception {
public:
    using Exception::Exception;
    [[nodiscard]] QString toString() const override {
        return u"InvalidRoadmapException: " + message();
    }
    [[nodiscard]] static const InvalidRoadmapException &missingTargetLanguage();
};

namespace RoadmapStepCompletion {
// The main activity's status is exactly "completed".
[[nodiscard]] bool mainCompleted(const RoadmapStep &step);
// Main completed and every mandatory satellite exactly "completed".
[[nodiscard]] bool isFullyComplete(const RoadmapStep &step);
}  // namespace RoadmapStepCompletion

namespace RoadmapValidation {
[[nodiscard]] std::optional<NextActivity> nextActivity(const Roadmap &roadmap);
// The target language, or throws the shared InvalidRoadmapException.
[[nodiscard]] QString requireTargetLanguage(const Roadmap &roadmap);
}  // namespace RoadmapValidation
