#pragma once

namespace localcloud {

class LocalCloud;

// GetScenario and GetExerciseForScenario, served from the bundled lesson corpus. Scenario ids
// are the corpus ids ("es-a1-cafe"); LessonCorpus::scenarioIdFor names the lesson of a step.
void registerLessonContentOperations(LocalCloud &cloud);

}  // namespace localcloud
