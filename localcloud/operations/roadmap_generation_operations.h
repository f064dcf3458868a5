#pragma once

#include <QStringView>

namespace localcloud {

class LocalCloud;

// Test hook of the roadmap generator (POST /__test/roadmapGeneration, with --test-hooks only),
// every key optional, answering the settings in force:
// - "pollsUntilDone": n — a job started from now on ends at its n-th status poll (0: at the
//   first); the default is 2;
// - "outcome": "completed" | "failed" | "never" — how those jobs end ("never": they report
//   IN_PROGRESS for good);
// - "jsonText": bool — answers carry their JSON objects as JSON text (the job answer and the
//   roadmap inside it), as the cloud sends its JSON scalars; false answers them as objects,
//   which a client must read as well. The default is true.
// Poll errors are injected with the "inject" hook on the operation GetRoadmapStatus.
inline constexpr QStringView kRoadmapGenerationHook = u"roadmapGeneration";

// The cost a generation job charges against the owner's monthly AI budget.
inline constexpr double kRoadmapGenerationCostUsd = 0.01;

// StartRoadmapGeneration (contextData: the learner's JSON context; answers {"jobId",
// "status"}) and GetRoadmapStatus (jobId; answers {"jobId", "status", "roadmap" when
// COMPLETED, "errorMessage" when FAILED}). Jobs belong to the caller who started them; a
// spent AI budget refuses the start with the quota error.
void registerRoadmapGenerationOperations(LocalCloud &cloud);

}  // namespace localcloud
