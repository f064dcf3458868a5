#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

#include "account/learner_profile_fields.h"
#include "core/date_time.h"
#include "domain/tutor_records.h"

// The app-wide learner profile: the profile fields, the claimed placement estimate, whether
// placement is pending and whether a load runs. Equality runs over every field; a placement
// estimate is compared by identity (it has no value equality), so a claimed estimate stays
// the same value across copies of the state but two separate claims differ.
struct UserProfileState : LearnerProfileFields {
    std::shared_ptr<const LevelEstimate> placementEstimate;
    bool placementPending = false;
    bool isLoading = true;

    // All defaults, loading.
    [[nodiscard]] static UserProfileState initial() { return {}; }
    // All defaults, not loading: nobody's profile.
    [[nodiscard]] static UserProfileState empty() {
        UserProfileState state;
        state.isLoading = false;
        return state;
    }

    // A field left out keeps its value; copyWith cannot clear a field.
    struct Changes {
        std::optional<QString> nativeLanguageCode;
        std::optional<QString> targetLanguageCode;
        std::optional<QString> cefrLevel;
        std::optional<QString> motivation;
        std::optional<std::int64_t> dailyGoalMinutes;
        std::optional<QStringList> interests;
        std::optional<QString> profession;
        std::optional<DateTime> onboardingCompletedAt;
        std::optional<bool> placementPending;
        std::optional<bool> isLoading;
    };
    [[nodiscard]] UserProfileState copyWith(const Changes &changes) const;

    [[nodiscard]] QString toString() const;

    bool operator==(const UserProfileState &) const = default;
};
