#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "domain/placement_decision.h"

class IAnalyticsService;
class LocalPreferencesService;
class NotificationSync;
class PlacementLevelService;
class UserProfileCubit;
struct UserProfileState;

// The stored placement signals as the calibration reads them; a field without a value is no
// signal. A record that is missing, is not a JSON object, or holds a value of the wrong type
// (a real number where a count belongs, steps that are not a list) gives no signal at all.
struct PlacementSignals {
    std::optional<qint64> gateBypasses;
    std::optional<qint64> declaredStruggles;
    std::optional<qint64> neutralSkips;
    // Hard ratings over all ratings; none without a rating.
    std::optional<double> hardRatingRatio;
    // Completed steps over the six core steps, at most 1.
    std::optional<double> completionRatio;
    std::optional<qint64> totalDurationSeconds;

    [[nodiscard]] static PlacementSignals parse(const std::optional<QString> &json);
    bool operator==(const PlacementSignals &) const = default;
};

// The calibration's inputs: the profile's band (its placement estimate's, else its level, else
// "A1"), the estimate's confidence, the signals and the learner's two answers.
[[nodiscard]] PlacementInputs placementInputs(const UserProfileState &profile,
                                              const PlacementSignals &signals, FeelAnswer feel,
                                              SelfAnswer self);

// What the lesson screen asks of the learner's preferences and profile beyond the lesson
// itself: the one-time reminder opt-in, the placement signals and the calibration that settles
// a pending placement, the activation funnel, and the way out of a placement.
class LessonScreenService final {
public:
    struct Services {
        LocalPreferencesService &preferences;
        UserProfileCubit &profile;
        PlacementLevelService &placementLevels;
        IAnalyticsService *analytics = nullptr;
        // Brings the device's reminder in step with the setting; none while nothing does.
        NotificationSync *notifications = nullptr;
    };

    explicit LessonScreenService(Services services) : _services(services) {}

    [[nodiscard]] UserProfileCubit &profile() const { return _services.profile; }
    [[nodiscard]] PlacementLevelService &placementLevels() const {
        return _services.placementLevels;
    }

    // Whether this learner was never asked about a daily reminder; false when that cannot be
    // read.
    QCoro::Task<bool> isReminderOptInDue();
    // Remembers that the learner was asked and turns the daily reminder on exactly when they
    // accepted; failures are logged.
    QCoro::Task<> answerReminderOptIn(bool accepted, std::optional<QString> targetLanguage);

    // The stored placement signals record, as written; none when absent or unreadable.
    QCoro::Task<std::optional<QString>> placementSignals();
    // Decides the band from the profile, the signals and the answers, makes it the learner's
    // level, ends the pending placement, drops the stored signals and logs the funnel. Raises
    // the failure of the first write that fails.
    QCoro::Task<PlacementDecision> applyPlacementCalibration(FeelAnswer feel, SelfAnswer self,
                                                             std::optional<QString> signalsJson);

    // One step of the "activation" funnel; never fails.
    void logFunnel(int stepNumber, const QString &stepName);

private:
    Services _services;
};
