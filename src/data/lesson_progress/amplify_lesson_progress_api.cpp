#include "data/lesson_progress/amplify_lesson_progress_api.h"

#include <QStringList>

#include "core/diagnostics.h"
#include "data/graphql/graphql_client.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kConditionalCheckFailed = u"ConditionalCheckFailedException";

}  // namespace

QCoro::Task<std::optional<QString>> AmplifyLessonProgressApi::query(QString document,
                                                                    OrderedJson variables) {
    const GraphQLResponse response =
        co_await _client.query(GraphQLRequest(std::move(document), std::move(variables)));
    co_return response.data;
}

QCoro::Task<LessonProgressMutationResult> AmplifyLessonProgressApi::mutate(QString document,
                                                                           OrderedJson input) {
    OrderedJson variables;
    variables.insert(u"input"_s, std::move(input));
    const GraphQLResponse response =
        co_await _client.mutate(GraphQLRequest(std::move(document), std::move(variables)));
    if (response.errors.isEmpty()) co_return LessonProgressMutationResult::Success;
    for (const GraphQLError &error : response.errors) {
        if (isConditionalCheckFailure(error)) {
            co_return LessonProgressMutationResult::ConditionalCheckFailed;
        }
    }
    QStringList messages;
    for (const GraphQLError &error : response.errors) messages.append(error.message);
    VAMU_DEBUG(u"[LessonProgress] mutation errors: "_s + messages.join(u"; "));
    co_return LessonProgressMutationResult::OtherError;
}

bool AmplifyLessonProgressApi::isConditionalCheckFailure(const GraphQLError &error) {
    if (!error.errorType.isEmpty()) return error.errorType.contains(kConditionalCheckFailed);
    return error.message.contains(kConditionalCheckFailed);
}
