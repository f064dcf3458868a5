#pragma once

#include <QStringView>

namespace localcloud {

// Test hook (POST /__test/exerciseReadiness, with --test-hooks only): {"notReadyAsks": n}
// makes the first n asks for the exercises of each scenario answer null, as while the backend
// is still generating them (-1: never ready; 0, the default: ready at once). Counting starts
// afresh with each call. With "exerciseType" (such as "phraseDrill") the delay holds for that
// exercise alone, counted on its own asks, so a lesson's phrase drill can keep the deep dive
// waiting (or never come) while its games are ready.
inline constexpr QStringView kExerciseReadinessHook = u"exerciseReadiness";

class LocalCloud;

// GetScenario and GetExerciseForScenario, served from the bundled lesson corpus. Scenario ids
// are the corpus ids ("es-a1-cafe"); LessonCorpus::scenarioIdFor names the lesson of a step.
void registerLessonContentOperations(LocalCloud &cloud);

}  // namespace localcloud
