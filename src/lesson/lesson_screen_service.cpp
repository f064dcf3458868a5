/*
 * Serves the lesson screen's reminder question and its placement calibration. Stored signals are
 * read as JSON, parsed into counts and ratios, joined with the profile and the learner's two
 * answers, and turned into a decision that is saved before the signals are cleared. Failures in
 * reading signals or handling reminders are logged and answered with a quiet default, whereas a
 * failed save during calibration reaches the caller. Analytics events are sent without waiting for
 * them.
 */
#include "lesson/lesson_screen_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "account/json_number_text.h"
#include "account/placement_level_service.h"
#include "account/user_profile_cubit.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/storage/local_preferences_service.h"
#include "frame/analytics_service.h"
#include "frame/notification_sync.h"

using namespace Qt::StringLiterals;

namespace {

// Equals the number of entries in LessonGates::kCoreSteps; a change there needs the same change
// here, or the completion ratio shifts.
constexpr double kCoreStepCount = 6.0;

// A count as written in the record: absent and null give none; anything but a whole number
// written as one is a malformed record.
std::optional<qint64> countOf(const QString &text, const QJsonObject &record, QStringView key) {
    const QJsonValue value = record.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    // The parsed value is a double either way, so only the original text can tell 3 from 3.0; the
    // second is refused.
    if (!value.isDouble() || JsonNumberText::isWrittenAsInteger(text, key) != true)
        throw FormatException(u"Placement signal "_s + key + u" is not a count"_s);
    const double number = value.toDouble();
    if (number != static_cast<double>(static_cast<qint64>(number)))
        throw FormatException(u"Placement signal "_s + key + u" is not a count"_s);
    return static_cast<qint64>(number);
}

// Takes the event by value because the coroutine may still run after logFunnel has returned.
// Nobody awaits it, so a failure ends here.
QCoro::Task<> logEventQuietly(IAnalyticsService *analytics, AnalyticsEvent event) {
    try {
        co_await analytics->logEvent(std::move(event));
    } catch (...) {
    }
}

}  // namespace

// All or nothing: one malformed count throws and the catch returns default signals, dropping the
// fields already read.
PlacementSignals PlacementSignals::parse(const std::optional<QString> &json) {
    if (!json || json->isEmpty()) return {};
    try {
        const QJsonDocument document = QJsonDocument::fromJson(json->toUtf8());
        if (!document.isObject()) return {};
        const QJsonObject record = document.object();
        PlacementSignals signals;
        const QJsonValue steps = record.value(u"completedSteps");
        // A wrong type rejects the whole record, while an absent or null list passes and counts as
        // no completed steps.
        if (!steps.isUndefined() && !steps.isNull() && !steps.isArray()) return {};
        signals.gateBypasses = countOf(*json, record, u"gateBypasses");
        signals.declaredStruggles = countOf(*json, record, u"declaredStruggles");
        signals.neutralSkips = countOf(*json, record, u"neutralSkips");
        const std::optional<qint64> hardRatings = countOf(*json, record, u"hardRatings");
        const std::optional<qint64> totalRatings = countOf(*json, record, u"totalRatings");
        signals.totalDurationSeconds = countOf(*json, record, u"totalDurationSeconds");
        // Guards the division. 2 hard ratings of 8 give 0.25, and a missing hard count is taken as
        // 0; without any ratings the ratio keeps its default.
        if (totalRatings && *totalRatings >= 1)
            signals.hardRatingRatio =
                static_cast<double>(hardRatings.value_or(0)) / static_cast<double>(*totalRatings);
        const double completed = static_cast<double>(steps.toArray().size());
        // Three steps give 0.5. The list's length is used as it is, repeats included, so the clamp
        // keeps seven entries at 1.
        signals.completionRatio = std::clamp(completed / kCoreStepCount, 0.0, 1.0);
        return signals;
    } catch (...) {
        return {};
    }
}

PlacementInputs placementInputs(const UserProfileState &profile, const PlacementSignals &signals,
                                FeelAnswer feel, SelfAnswer self) {
    PlacementInputs inputs;
    // An earlier estimate wins over the profile's level, and A1 stands in when there is neither.
    // Confidence is set only from an estimate; otherwise it keeps its default.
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

QCoro::Task<bool> LessonScreenService::isReminderOptInDue() {
    LocalPreferencesService *preferences = &_services.preferences;
    try {
        const bool prompted = co_await preferences->hasPromptedReminderOptIn();
        co_return !prompted;
    } catch (const std::exception &error) {
        diag::print(u"LessonFlow",
                    u"Reminder prompt state unreadable: "_s + describeException(error));
        // When the stored flag cannot be read the learner is not asked, rather than perhaps asked
        // twice.
        co_return false;
    }
}

QCoro::Task<> LessonScreenService::answerReminderOptIn(bool accepted,
                                                       std::optional<QString> targetLanguage) {
    LocalPreferencesService *preferences = &_services.preferences;
    NotificationSync *notifications = _services.notifications;
    try {
        // Marked first and for a refusal too, so the question counts as asked even if a later step
        // here fails.
        co_await preferences->markReminderOptInPrompted();
        co_await preferences->setLocalReminderEnabled(accepted);
        // The answer is already stored by now; only the sync needs a notification service and a
        // language.
        if (!notifications || !targetLanguage || targetLanguage->isEmpty()) co_return;
        const bool push = co_await preferences->getPushNotificationsEnabled();
        const QString target = *targetLanguage;
        // One or the other: with push on the device is synced, otherwise the local reminder, which
        // is also synced after a refusal.
        if (push)
            co_await notifications->syncNotificationDevice(target);
        else
            co_await notifications->syncLocalReminder(target);
    } catch (const std::exception &error) {
        diag::print(u"LessonFlow", u"Reminder opt-in not saved: "_s + describeException(error));
    }
}

QCoro::Task<std::optional<QString>> LessonScreenService::placementSignals() {
    LocalPreferencesService *preferences = &_services.preferences;
    try {
        co_return co_await preferences->getPlacementSignals();
    } catch (const std::exception &error) {
        diag::print(u"[Placement] Stored signals unreadable: "_s + describeException(error));
        // Parsing treats this like an empty record, so calibration can still go on from the
        // profile and the answers.
        co_return std::nullopt;
    }
}

// Uses the service itself after its awaits, through logFunnel, so the service must live until the
// task is done.
QCoro::Task<PlacementDecision> LessonScreenService::applyPlacementCalibration(
    FeelAnswer feel, SelfAnswer self, std::optional<QString> signalsJson) {
    UserProfileCubit *profile = &_services.profile;
    LocalPreferencesService *preferences = &_services.preferences;
    // A copy taken before the new level is saved, so the comparison below is with the level the
    // learner had.
    const UserProfileState state = profile->state();
    const PlacementSignals signals = PlacementSignals::parse(signalsJson);
    const PlacementDecision decision = decidePlacement(placementInputs(state, signals, feel, self));
    diag::print(u"[Placement] calibration decision: "_s + decision.band + u" (" +
                decision.rationale + u")");
    // Only the stored level is upper-cased, so "b1" and a decided "B1" count as equal.
    if (state.cefrLevel && decision.band != state.cefrLevel->toUpper())
        diag::print(u"[Placement] \u26A0\uFE0F confirmed band "_s + decision.band +
                    u" differs from roadmap band " + *state.cefrLevel +
                    u" \u2014 roadmap growth still uses the roadmap band (backend AdjustCefr not "
                    u"wired; see A6 Finding).");
    const QString band = decision.band;
    // The order matters when a save throws: the pending mark and the signals are cleared only
    // after the level is stored, so they are still there for another try.
    co_await profile->setCefrLevel(band);
    co_await profile->clearPlacementPending();
    co_await preferences->clearPlacementSignals();
    // Reported only once everything above is stored, so a failed calibration adds no funnel step.
    logFunnel(4, u"placement_calibrated"_s);
    logFunnel(5, u"roadmap_revealed"_s);
    co_return decision;
}

// Does nothing without analytics. The coroutine swallows its own failures; the catch here covers
// building the event and starting the call, so logging cannot break a calibration.
void LessonScreenService::logFunnel(int stepNumber, const QString &stepName) {
    if (!_services.analytics) return;
    try {
        logEventQuietly(_services.analytics,
                        FunnelStepEvent{u"activation"_s, stepNumber, stepName, true});
    } catch (...) {
    }
}
