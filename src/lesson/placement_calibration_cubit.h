#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

#include "core/lifetime.h"
#include "core/state_cell.h"
#include "domain/placement_decision.h"

class IAnalyticsService;
class LessonFlowCubit;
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

struct PlacementCalibrationState {
    // `applying` from the answers until the lesson is left for the roadmap (`done`); `failed`
    // lets the learner answer again.
    enum class Phase { idle, applying, failed, done };
    Phase phase = Phase::idle;
    // With `done`: the band decided.
    std::optional<PlacementDecision> decision;
    // With `failed`: what the failing write said, as shown to the learner.
    QString failure;

    bool operator==(const PlacementCalibrationState &) const = default;
    [[nodiscard]] QString toString() const;
};

// The summary of a placement lesson: the learner's two answers and the stored placement
// signals decide the band, which becomes the learner's level and ends the pending placement.
// Lives as long as its lesson page.
class PlacementCalibrationCubit final : public QObject {
    Q_OBJECT
public:
    struct Services {
        PlacementLevelService &placementLevels;
        UserProfileCubit &profile;
        LessonFlowCubit &lesson;
        IAnalyticsService *analytics = nullptr;
    };

    explicit PlacementCalibrationCubit(Services services, QObject *parent = nullptr);

    [[nodiscard]] const PlacementCalibrationState &state() const { return _state.get(); }

    // Reads the stored signals, once; the calibration shows meanwhile and uses what has been
    // read when the learner answers.
    QCoro::Task<> loadSignals();
    // Decides the band, makes it the learner's level, ends the pending placement, drops the
    // stored signals, logs the funnel and finishes the lesson if its core is complete: `done`.
    // A failing write is `failed` with its text. Ignored while applying and once done.
    QCoro::Task<> calibrate(FeelAnswer feel, SelfAnswer self);

    void close() { _state.close(); }

Q_SIGNALS:
    void stateChanged(const PlacementCalibrationState &state);

private:
    void emitState(PlacementCalibrationState next) {
        if (_state.update(std::move(next))) Q_EMIT stateChanged(_state.get());
    }

    Services _services;
    bool _signalsRequested = false;
    std::optional<QString> _signalsJson;
    StateCell<PlacementCalibrationState> _state;
    Lifetime _lifetime;
};
