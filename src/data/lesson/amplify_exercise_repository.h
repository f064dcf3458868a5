#pragma once

#include "data/lesson/exercise_repository.h"

class GraphQLClient;

// Reads exercise content with GetExerciseForScenario, once, without the response guard: an
// answer that has data returns it even when it also lists errors.
class AmplifyExerciseRepository final : public IExerciseRepository {
public:
    explicit AmplifyExerciseRepository(GraphQLClient &client);

    QCoro::Task<std::optional<QString>> getExercise(QString scenarioId, ExerciseType type) override;
    QCoro::Task<std::optional<QString>> getExerciseByName(QString scenarioId,
                                                          QString exerciseName) override;

private:
    GraphQLClient &_client;
};
