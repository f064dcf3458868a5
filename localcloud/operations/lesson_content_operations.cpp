#include "localcloud/operations/lesson_content_operations.h"

#include "localcloud/corpus/lesson_corpus.h"
#include "localcloud/corpus/lesson_exercises.h"
#include "localcloud/local_cloud.h"

namespace localcloud {
namespace {

// The variable as a non-empty text, or the error the endpoint gives for a missing one.
QString requiredText(const GraphQLCall &call, const QString &name, QStringView type) {
    const QJsonValue value = call.variables.value(name);
    if (!value.isString())
        throw OperationFailure(
            u"Variable '" + name + u"' has coerced Null value for NonNull type '" + type + u"'",
            kValidationErrorType.toString());
    return value.toString();
}

OperationResult getScenario(const GraphQLCall &call) {
    const QString id = requiredText(call, QStringLiteral("id"), u"ID!");
    const LessonCorpus::Entry *entry = LessonCorpus::find(id);
    if (!entry) return OperationResult::ok(QStringLiteral("getScenario"), QJsonValue::Null);
    return OperationResult::ok(QStringLiteral("getScenario"),
                               LessonCorpus::storedRecord(*entry).toQJson());
}

OperationResult getExerciseForScenario(const GraphQLCall &call) {
    const QString scenarioId = requiredText(call, QStringLiteral("scenarioId"), u"String!");
    const QString exerciseType = requiredText(call, QStringLiteral("exerciseType"), u"String!");
    const QString rootField = QStringLiteral("getExerciseForScenario");
    const LessonCorpus::Entry *entry = LessonCorpus::find(scenarioId);
    if (!entry) return OperationResult::ok(rootField, QJsonValue::Null);
    const auto content = LessonExercises::content(*entry, exerciseType);
    if (!content) return OperationResult::ok(rootField, QJsonValue::Null);
    // The cloud's JSON scalar: the content travels as JSON text.
    return OperationResult::ok(rootField, content->toJsonString());
}

}  // namespace

void registerLessonContentOperations(LocalCloud &cloud) {
    // Read once now, so a broken corpus fails at start rather than on the first lesson.
    (void)LessonCorpus::entries();
    GraphQLDispatcher &dispatcher = cloud.dispatcher();
    dispatcher.registerOperation(QStringLiteral("GetScenario"), OperationPolicy{}, &getScenario);
    dispatcher.registerOperation(QStringLiteral("GetExerciseForScenario"), OperationPolicy{},
                                 &getExerciseForScenario);
}

}  // namespace localcloud
