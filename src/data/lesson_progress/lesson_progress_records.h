#pragma once

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The saved progress of each lesson step: step name -> (key -> JSON-like value).
using StepProgress = QMap<QString, QVariantMap>;

// What the facade answers for one lesson.
struct LessonProgressSnapshot {
    bool isFullyCompleted = false;
    QStringList completedSteps;
    StepProgress stepProgress;
};

// The cloud record of one lesson, as the cloud repository reads it.
struct CloudLessonProgress {
    QStringList completedSteps;
    StepProgress stepProgress;
    bool isFullyCompleted = false;

    bool operator==(const CloudLessonProgress &) const = default;
};

enum class LessonProgressMutationResult { Success, ConditionalCheckFailed, OtherError };

// "LessonProgressMutationResult.success", ...
[[nodiscard]] QString lessonProgressMutationResultText(LessonProgressMutationResult result);

// Both stores' copies of one lesson joined so that nothing is lost: the completed steps of
// either (known steps in lesson order, then any others in first-seen order), the cloud's step
// entries plus the local entries it lacks, and either completion flag.
[[nodiscard]] CloudLessonProgress mergeLessonProgress(const CloudLessonProgress &cloud,
                                                      const CloudLessonProgress &local);

// JSON encoding of the values the lesson flow records. `encodeJsonStrict` refuses what JSON
// cannot hold (a set, an unknown type) with FormatException; `sanitizeForJson` first turns
// sets into lists and maps into text-keyed maps.
[[nodiscard]] QJsonValue encodeJsonStrict(const QVariant &value);
[[nodiscard]] QVariant sanitizeForJson(const QVariant &value);
[[nodiscard]] QString stepProgressJsonText(const StepProgress &stepProgress);
[[nodiscard]] QString completedStepsJsonText(const QStringList &completedSteps);
