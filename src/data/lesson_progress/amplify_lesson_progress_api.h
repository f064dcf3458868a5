#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "core/ordered_json.h"
#include "data/lesson_progress/lesson_progress_records.h"

class GraphQLClient;
struct GraphQLError;

// Sends the lesson-progress documents. Answers are read by their data text (queries) or
// their errors (mutations), not through the response guard. Transport failures raise.
class AmplifyLessonProgressApi final {
public:
    explicit AmplifyLessonProgressApi(GraphQLClient &client) : _client(client) {}

    // The response's data text, or nothing when it has none.
    [[nodiscard]] QCoro::Task<std::optional<QString>> query(QString document,
                                                            OrderedJson variables);
    // Sends {"input": input}; no errors is success, a conditional-check error is a lost create.
    [[nodiscard]] QCoro::Task<LessonProgressMutationResult> mutate(QString document,
                                                                   OrderedJson input);

    [[nodiscard]] static bool isConditionalCheckFailure(const GraphQLError &error);

private:
    GraphQLClient &_client;
};
