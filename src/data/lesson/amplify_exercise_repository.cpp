/*
 * Fetches exercise content for a scenario and hands back the answer's data text without parsing
 * it. Both entry points meet in getExerciseByName, which builds the request, awaits the client and
 * turns a thrown failure into an empty result.
 */
#include "data/lesson/amplify_exercise_repository.h"

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/graphql/graphql_client.h"

namespace {

// The field has no selection set, which in GraphQL means it returns a leaf value, so there are no
// subfields to choose here.
const QString kGetExerciseDocument = QStringLiteral(
    "query GetExerciseForScenario($scenarioId: String!, $exerciseType: String!) {\n"
    "  getExerciseForScenario(scenarioId: $scenarioId, exerciseType: $exerciseType)\n"
    "}");

// Built outside the coroutine: GCC cannot keep an initializer list alive across co_await.
GraphQLRequest exerciseRequest(const QString &scenarioId, const QString &exerciseName) {
    return GraphQLRequest(kGetExerciseDocument, OrderedJson::object({
                                                    {QStringLiteral("scenarioId"), scenarioId},
                                                    {QStringLiteral("exerciseType"), exerciseName},
                                                }));
}

}  // namespace

AmplifyExerciseRepository::AmplifyExerciseRepository(GraphQLClient &client) : _client(client) {}

QCoro::Task<std::optional<QString>> AmplifyExerciseRepository::getExercise(QString scenarioId,
                                                                           ExerciseType type) {
    // This is a plain function that passes on the other method's task, so it adds no coroutine
    // frame of its own.
    return getExerciseByName(std::move(scenarioId), exerciseTypeWireName(type));
}

QCoro::Task<std::optional<QString>> AmplifyExerciseRepository::getExerciseByName(
    QString scenarioId, QString exerciseName) {
    // Named before the await: GCC 12 destroys temporaries of an awaited expression twice when
    // the await throws.
    GraphQLRequest request = exerciseRequest(scenarioId, exerciseName);
    // The handler catches everything, so callers see failure and absent data alike as null and
    // must look at the debug output to tell them apart.
    try {
        const GraphQLResponse response = co_await _client.query(std::move(request));
        co_return response.data;
    } catch (...) {
        VAMU_DEBUG(QStringLiteral("Error fetching exercise: ") +
                   describeException(std::current_exception()));
    }
    co_return std::nullopt;
}
