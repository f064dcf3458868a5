/*
 * Writes what happened in a placement lesson as one JSON string in the local preferences. The
 * counters, the completed steps, their progress and the time spent are gathered into the record
 * before the first suspension, so the write itself needs nothing more from the holder. A failure
 * is logged and does not reach the caller.
 */
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/ordered_json.h"
#include "data/lesson_progress/lesson_progress_records.h"
#include "data/storage/local_preferences_service.h"
#include "lesson/lesson_flow_cubit.h"

using namespace Qt::StringLiterals;

namespace {

OrderedJson placementRecord(const QString &scenarioId, const LessonPlacementCounters &counters,
                            const QList<LessonStep> &completedSteps,
                            const LessonStepProgress &progress,
                            const std::optional<DateTime> &startedAt, const DateTime &now) {
    OrderedJson::Array steps;
    for (LessonStep step : completedSteps) steps.emplace_back(lessonStepName(step));
    // Set to an object explicitly, so a lesson without progress still writes an object here.
    OrderedJson byStep = OrderedJson::Object{};
    for (auto it = progress.cbegin(); it != progress.cend(); ++it)
        byStep.insert(lessonStepName(it.key()),
                      OrderedJson::fromQJson(encodeJsonStrict(sanitizeForJson(it.value()))));
    // Stays default-constructed when no start was noted, which keeps an unknown duration distinct
    // from 0 seconds. Otherwise the microseconds are divided as integers and the fraction is
    // dropped: 65,900,000 gives 65.
    OrderedJson duration;
    if (startedAt)
        duration = OrderedJson(static_cast<long long>(
            (now.microsecondsSinceEpoch() - startedAt->microsecondsSinceEpoch()) / 1'000'000));
    return OrderedJson::object({
        {u"scenarioId"_s, scenarioId},
        {u"gateBypasses"_s, static_cast<long long>(counters.gateBypasses)},
        {u"declaredStruggles"_s, static_cast<long long>(counters.declaredStruggles)},
        {u"neutralSkips"_s, static_cast<long long>(counters.neutralSkips)},
        {u"hardRatings"_s, static_cast<long long>(counters.hardRatings)},
        {u"totalRatings"_s, static_cast<long long>(counters.totalRatings)},
        {u"completedSteps"_s, OrderedJson(std::move(steps))},
        {u"stepProgress"_s, std::move(byStep)},
        {u"totalDurationSeconds"_s, std::move(duration)},
        {u"recordedAt"_s, now.toUtc().toIso8601()},
    });
}

}  // namespace

QCoro::Task<> LessonFlowCubit::persistPlacementSignals(QList<LessonStep> completedSteps,
                                                       QString scenarioId,
                                                       LessonStepProgress progress) {
    LocalPreferencesService *preferences = &_services.preferences;
    // A copy, so the count logged after the await is the one that was written, even if the lesson
    // went on counting.
    const LessonPlacementCounters counters = _placement;
    try {
        // Built inside the try, so an exception while encoding the progress is logged like a
        // failed write.
        const QString record = placementRecord(scenarioId, counters, completedSteps, progress,
                                               _placementStartedAt, _services.clock.now())
                                   .toJsonString();
        co_await preferences->setPlacementSignals(record);
        diag::print(u"[LessonFlow] 📊 Placement signals persisted (bypasses="_s +
                    QString::number(counters.gateBypasses) + u')');
    } catch (...) {
        diag::print(u"[LessonFlow] Failed to persist placement signals: "_s +
                    describeException(std::current_exception()));
    }
}
