#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "domain/exercise.h"

// Fetches the generated content of a lesson game or of the phrase drill as raw data text.
class IExerciseRepository {
public:
    virtual ~IExerciseRepository() = default;
    // The same as getExerciseByName with the type's wire name.
    virtual QCoro::Task<std::optional<QString>> getExercise(QString scenarioId,
                                                            ExerciseType type) = 0;
    // The answer's data text unchanged, or null when there is none; never raises.
    virtual QCoro::Task<std::optional<QString>> getExerciseByName(QString scenarioId,
                                                                  QString exerciseName) = 0;
};
