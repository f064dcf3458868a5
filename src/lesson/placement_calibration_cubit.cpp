/*
 * Decides a learner's band after a placement lesson and writes it as the learner's level. The
 * stored signals are read ahead of time and kept as raw JSON text; when the answers come, that
 * text is parsed, joined with the profile's band and the two answers, and turned into a decision.
 * The phase in the state keeps a second answer out while one is being applied. After an await, the
 * lifetime watch is checked before members are touched again.
 */
#include "lesson/placement_calibration_cubit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "account/placement_level_service.h"
#include "account/user_profile_cubit.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/json_number_text.h"
#include "frame/analytics_service.h"
#include "lesson/lesson_flow_cubit.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double kCoreStepCount = 6.0;

// A count as written in the record: absent and null give none; anything but a whole number
// written as one is a malformed record.
std::optional<qint64> countOf(const QString &text, const QJsonObject &record, QStringView key) {
    const QJsonValue value = record.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    // QJsonValue reports 3 and 3.0 alike as a double, so the original text is asked how the number
    // was written. Comparing with true means that any other answer rejects the record.
    if (!value.isDouble() || JsonNumberText::isWrittenAsInteger(text, key) != true)
        throw FormatException(u"Placement signal "_s + key + u" is not a count"_s);
    const double number = value.toDouble();
    if (number != static_cast<double>(static_cast<qint64>(number)))
        throw FormatException(u"Placement signal "_s + key + u" is not a count"_s);
    return static_cast<qint64>(number);
}

PlacementDecision decide(const UserProfileState &profile, const std::optional<QString> &json,
                         FeelAnswer feel, SelfAnswer self) {
    // The text is parsed anew for each decision; without a stored record the signals are empty and
    // the decision rests on the profile and the answers.
    const PlacementSignals signals = PlacementSignals::parse(json);
    const PlacementDecision decision =
        decidePlacement(placementInputs(profile, signals, feel, self));
    diag::print(u"[Placement] calibration decision: "_s + decision.band + u" (" +
                decision.rationale + u")");
    // Only a log line comes of a difference; the decision is returned unchanged. The profile's
    // level is upper-cased first, so "b1" against "B1" is no difference.
    if (profile.cefrLevel && decision.band != profile.cefrLevel->toUpper())
        diag::print(u"[Placement] \u26A0\uFE0F confirmed band "_s + decision.band +
                    u" differs from roadmap band " + *profile.cefrLevel +
                    u" \u2014 roadmap growth still uses the roadmap band (backend AdjustCefr not "
                    u"wired).");
    return decision;
}

}  // namespace

PlacementSignals PlacementSignals::parse(const std::optional<QString> &json) {
    if (!json || json->isEmpty()) return {};
    try {
        const QJsonDocument document = QJsonDocument::fromJson(json->toUtf8());
        // fromJson gives a null document for text it can't parse, so this one test covers broken
        // JSON as well as an array at the top.
        if (!document.isObject()) return {};
        const QJsonObject record = document.object();
        // One malformed count discards the whole record: with gateBypasses 2 and neutralSkips "x",
        // the exception drops the 2 as well, so a half-filled set of signals is not returned.
        PlacementSignals signals;
        const QJsonValue steps = record.value(u"completedSteps");
        // Absent or null steps pass this test and later count as an empty list, which gives a
        // completion ratio of 0.0 rather than no value.
        if (!steps.isUndefined() && !steps.isNull() && !steps.isArray()) return {};
        signals.gateBypasses = countOf(*json, record, u"gateBypasses");
        signals.declaredStruggles = countOf(*json, record, u"declaredStruggles");
        signals.neutralSkips = countOf(*json, record, u"neutralSkips");
        const std::optional<qint64> hardRatings = countOf(*json, record, u"hardRatings");
        const std::optional<qint64> totalRatings = countOf(*json, record, u"totalRatings");
        signals.totalDurationSeconds = countOf(*json, record, u"totalDurationSeconds");
        // A missing hard count is taken as 0, so 1 hard of 4 gives 0.25 and none recorded of 4
        // gives 0.0. A total below 1 leaves the ratio unset, which also avoids dividing by zero.
        if (totalRatings && *totalRatings >= 1)
            signals.hardRatingRatio =
                static_cast<double>(hardRatings.value_or(0)) / static_cast<double>(*totalRatings);
        // Entries are counted without looking at what they hold: 3 give 0.5, while 8 would give
        // 1.33 and are clamped to 1.0.
        const double completed = static_cast<double>(steps.toArray().size());
        signals.completionRatio = std::clamp(completed / kCoreStepCount, 0.0, 1.0);
        return signals;
    } catch (const FormatException &) {
        return {};
    }
}

PlacementInputs placementInputs(const UserProfileState &profile, const PlacementSignals &signals,
                                FeelAnswer feel, SelfAnswer self) {
    PlacementInputs inputs;
    // Confidence is set only together with an estimate's band; with the other two sources it keeps
    // the default of PlacementInputs.
    if (profile.placementEstimate) {
        inputs.priorBand = profile.placementEstimate->cefrBand;
        inputs.confidence = profile.placementEstimate->confidence;
    } else if (profile.cefrLevel && !profile.cefrLevel->isEmpty()) {
        inputs.priorBand = *profile.cefrLevel;
    } else {
        inputs.priorBand = u"A1"_s;
    }
    inputs.gateBypasses = signals.gateBypasses;
    inputs.declaredStruggles = signals.declaredStruggles;
    inputs.neutralSkips = signals.neutralSkips;
    inputs.hardRatingRatio = signals.hardRatingRatio;
    inputs.completionRatio = signals.completionRatio;
    inputs.totalDurationSeconds = signals.totalDurationSeconds;
    inputs.feel = feel;
    inputs.self = self;
    return inputs;
}

QString PlacementCalibrationState::toString() const {
    // Indexed by the numeric value of Phase, so the names must keep the order of the enum and a
    // new phase needs its name at the same position.
    static const char *const names[] = {"idle", "applying", "failed", "done"};
    QString text =
        u"PlacementCalibrationState("_s + QLatin1StringView(names[static_cast<int>(phase)]);
    if (decision) text += u", "_s + decision->toString();
    if (!failure.isEmpty()) text += u", failure: "_s + failure;
    return text + u')';
}

PlacementCalibrationCubit::PlacementCalibrationCubit(Services services, QObject *parent)
    : QObject(parent), _services(services) {}

QCoro::Task<> PlacementCalibrationCubit::loadSignals() {
    if (_signalsRequested) co_return;
    // Set before the await so that a call made during the read returns at once. It isn't reset, so
    // a read that fails is not tried again.
    _signalsRequested = true;
    const Lifetime::Watch alive = _lifetime.watch();
    PlacementLevelService *placementLevels = &_services.placementLevels;
    try {
        const std::optional<QString> signalsJson = co_await placementLevels->placementSignals();
        alive.check();
        _signalsJson = signalsJson;
    } catch (const ReleasedError &) {
        // The page or the store went during the read: there is nothing left to calibrate.
    }
}

QCoro::Task<> PlacementCalibrationCubit::calibrate(FeelAnswer feel, SelfAnswer self) {
    using Phase = PlacementCalibrationState::Phase;
    // From idle and failed the call goes on. The applying state is published before the first
    // await, so a second tap finds it here.
    if (state().phase == Phase::applying || state().phase == Phase::done) co_return;
    const Lifetime::Watch alive = _lifetime.watch();
    PlacementLevelService *placementLevels = &_services.placementLevels;
    LessonFlowCubit *lesson = &_services.lesson;
    emitState({Phase::applying, {}, {}});
    try {
        const PlacementDecision decision =
            decide(_services.profile.state(), _signalsJson, feel, self);
        const QString band = decision.band;
        co_await placementLevels->applyManualLevel(band);
        // Both funnel steps are logged only after the level write has returned and the page is
        // still there; a failed write logs neither.
        alive.check();
        logActivationStep(_services.analytics, 4, u"placement_calibrated"_s);
        logActivationStep(_services.analytics, 5, u"roadmap_revealed"_s);
        // This inner handler keeps a failure to finish the lesson from reaching the outer one,
        // which would publish failed for a level already written. A release is passed on, because
        // nothing may be published then.
        try {
            co_await lesson->finishLessonIfCoreComplete();
        } catch (const ReleasedError &) {
            throw;
        } catch (const std::exception &error) {
            // The level is written: the lesson's own next trigger completes it.
            diag::print(u"LessonFlow",
                        u"Finishing the lesson failed: "_s + describeException(error));
        }
        alive.check();
        emitState({Phase::done, decision, {}});
    } catch (const ReleasedError &) {
        // The page went while the decision was applied: what was written stays written.
    } catch (const std::exception &error) {
        // Deciding or writing the level failed: the learner sees why and can answer again.
        const QString text = describeException(error);
        diag::print(u"[Placement] Calibration failed: "_s + text);
        // Asked without throwing: an exception raised inside this handler would not be caught by
        // the handlers beside it and would leave the coroutine.
        if (alive.alive()) emitState({Phase::failed, {}, text});
    }
}

#include "moc_placement_calibration_cubit.cpp"
