/*
 * Sends lesson-progress queries and mutations through the GraphQL client. Queries return the
 * response untouched, while mutations reduce its error list to one of three results that the
 * repository branches on.
 */
#include "data/lesson_progress/amplify_lesson_progress_api.h"

#include <QStringList>

#include "core/diagnostics.h"
#include "data/graphql/graphql_client.h"

using namespace Qt::StringLiterals;

QCoro::Task<GraphQLResponse> AmplifyLessonProgressApi::query(QString document,
                                                             OrderedJson variables) {
    GraphQLRequest request(std::move(document), std::move(variables));
    co_return co_await _client.query(std::move(request));
}

QCoro::Task<LessonProgressMutationResult> AmplifyLessonProgressApi::mutate(QString document,
                                                                           OrderedJson input) {
    OrderedJson variables;
    variables.insert(u"input"_s, std::move(input));
    GraphQLRequest request(std::move(document), std::move(variables));
    const GraphQLResponse response = co_await _client.mutate(std::move(request));
    // Success depends on the error list alone; the returned data is not looked at.
    if (response.errors.isEmpty()) co_return LessonProgressMutationResult::Success;
    // A conditional-check error decides the result wherever it stands in the list: [other,
    // conditional check] still gives ConditionalCheckFailed. The messages are logged only when
    // there is none.
    for (const GraphQLError &error : response.errors) {
        if (error.kind() == GraphQLFailureKind::ConditionalCheck)
            co_return LessonProgressMutationResult::ConditionalCheckFailed;
    }
    QStringList messages;
    for (const GraphQLError &error : response.errors) messages.append(error.message);
    VAMU_DEBUG(u"[LessonProgress] mutation errors: "_s + messages.join(u"; "));
    co_return LessonProgressMutationResult::OtherError;
}
