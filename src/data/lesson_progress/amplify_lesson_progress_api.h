#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "core/ordered_json.h"
#include "data/graphql/graphql_response.h"
#include "data/lesson_progress/lesson_progress_records.h"

class GraphQLClient;

// Sends the lesson-progress documents. Answers are read by their data (queries) or their
// errors (mutations), not through the response guard. Transport failures raise.
class AmplifyLessonProgressApi final {
public:
    explicit AmplifyLessonProgressApi(GraphQLClient &client) : _client(client) {}

    // The answer as it came, for the caller to read its data.
    [[nodiscard]] QCoro::Task<GraphQLResponse> query(QString document, OrderedJson variables);
    // Sends {"input": input}; no errors is success, a conditional-check error is a lost create.
    [[nodiscard]] QCoro::Task<LessonProgressMutationResult> mutate(QString document,
                                                                   OrderedJson input);

private:
    GraphQLClient &_client;
};
