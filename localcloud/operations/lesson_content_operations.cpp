#include "localcloud/operations/lesson_content_operations.h"

#include <QHash>
#include <QRegularExpression>
#include <memory>

#include "core/json_read.h"
#include "localcloud/corpus/lesson_corpus.h"
#include "localcloud/corpus/lesson_exercises.h"
#include "localcloud/local_cloud.h"
#include "localcloud/operations/roadmap_operations.h"

namespace localcloud {
namespace {

// The variable as a non-empty text, or the error the endpoint gives for a missing one.
QString requiredTextLessonContentOperations(const GraphQLCall &call, const QString &name,
                                            QStringView type) {
    const QJsonValue value = call.variables.value(name);
    if (!value.isString())
        throw OperationFailure(
            u"Variable '" + name + u"' has coerced Null value for NonNull type '" + type + u"'",
            kValidationErrorType.toString());
    return value.toString();
}

// The lesson behind a scenario id: a corpus id as it stands, or the id a roadmap's content
// job made ("scenario-<roadmap id>-<step index>"), which names the corpus lesson for that
// roadmap's language and level at that step.
const LessonCorpus::Entry *findLesson(CloudStore &store, const QString &id) {
    if (const LessonCorpus::Entry *entry = LessonCorpus::find(id)) return entry;
    static const QRegularExpression kJobContentId(QStringLiteral("^scenario-(.+)-(\\d+)$"));
    const QRegularExpressionMatch match = kJobContentId.match(id);
    if (!match.hasMatch()) return nullptr;
    const auto roadmap = roadmapLanguageAndLevel(store, match.captured(1));
    if (!roadmap) return nullptr;
    return LessonCorpus::find(LessonCorpus::scenarioIdFor(roadmap->language, roadmap->level,
                                                          match.captured(2).toLongLong()));
}

OperationResult getScenario(CloudStore &store, const GraphQLCall &call) {
    const QString id = requiredTextLessonContentOperations(call, QStringLiteral("id"), u"ID!");
    checkRoadmapContentOwner(store, id, call, u"getScenario");
    const LessonCorpus::Entry *entry = findLesson(store, id);
    if (!entry) return OperationResult::ok(QStringLiteral("getScenario"), QJsonValue::Null);
    QJsonObject record = LessonCorpus::storedRecord(*entry).toQJson().toObject();
    record.insert(QStringLiteral("id"), id);
    return OperationResult::ok(QStringLiteral("getScenario"), record);
}

// How long a scenario's exercises take to generate, counted in asks: of any exercise, or of
// one named exercise counted on its own.
struct ExerciseReadiness {
    qint64 notReadyAsks = 0;
    QHash<QString, qint64> asks;
    QHash<QString, qint64> notReadyAsksByName;
    QHash<QString, qint64> asksByName;

    [[nodiscard]] bool ready(const QString &scenarioId, const QString &exerciseName) {
        if (notReadyAsksByName.contains(exerciseName)) {
            const qint64 delay = notReadyAsksByName.value(exerciseName);
            const qint64 asked = ++asksByName[scenarioId + u'/' + exerciseName];
            return delay >= 0 && asked > delay;
        }
        const qint64 asked = ++asks[scenarioId];
        return notReadyAsks >= 0 && asked > notReadyAsks;
    }
};

OperationResult getExerciseForScenario(CloudStore &store, ExerciseReadiness &readiness,
                                       const GraphQLCall &call) {
    const QString scenarioId =
        requiredTextLessonContentOperations(call, QStringLiteral("scenarioId"), u"String!");
    const QString exerciseType =
        requiredTextLessonContentOperations(call, QStringLiteral("exerciseType"), u"String!");
    const QString rootField = QStringLiteral("getExerciseForScenario");
    checkRoadmapContentOwner(store, scenarioId, call, rootField);
    if (!readiness.ready(scenarioId, exerciseType))
        return OperationResult::ok(rootField, QJsonValue::Null);
    const LessonCorpus::Entry *entry = findLesson(store, scenarioId);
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
    CloudStore &store = cloud.store();
    dispatcher.registerOperation(
        QStringLiteral("GetScenario"), OperationPolicy{},
        [&store](const GraphQLCall &call) { return getScenario(store, call); });
    auto readiness = std::make_shared<ExerciseReadiness>();
    dispatcher.registerOperation(QStringLiteral("GetExerciseForScenario"), OperationPolicy{},
                                 [&store, readiness](const GraphQLCall &call) {
                                     return getExerciseForScenario(store, *readiness, call);
                                 });
    cloud.registerTestHook(kExerciseReadinessHook.toString(), [readiness](const QJsonObject &body) {
        const qint64 delay = JsonRead::integer(body, u"notReadyAsks", 0);
        const QString name = JsonRead::string(body, u"exerciseType", QString());
        if (!name.isEmpty()) {
            readiness->notReadyAsksByName.insert(name, delay);
            readiness->asksByName.clear();
            return QJsonObject{{QStringLiteral("exerciseType"), name},
                               {QStringLiteral("notReadyAsks"), delay}};
        }
        readiness->notReadyAsks = delay;
        readiness->asks.clear();
        return QJsonObject{{QStringLiteral("notReadyAsks"), readiness->notReadyAsks}};
    });
}

}  // namespace localcloud
