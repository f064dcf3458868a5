#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "account/learner_profile_fields.h"
#include "core/clock.h"
#include "core/current_user.h"
#include "core/lifetime.h"
#include "core/ordered_json.h"
#include "domain/cloud_user_profile.h"

class IUserProfileRepository;

// What the cloud copy takes from the learner profile.
using ProfileSyncInput = LearnerProfileFields;

// The cloud copy of the learner profile, one record per user. Never raises: reads answer
// nothing and writes false on every failure.
class UserProfileService final {
public:
    UserProfileService(IUserProfileRepository &repository, CurrentUser &currentUser,
                       const Clock &clock = SystemClock::instance());

    [[nodiscard]] QCoro::Task<std::optional<CloudUserProfile>> fetchUserProfile();
    [[nodiscard]] QCoro::Task<bool> syncProfile(ProfileSyncInput profile);

    // The "input" variable of both mutations, keys in field order.
    [[nodiscard]] static OrderedJson profileInput(const ProfileSyncInput &profile,
                                                  const QString &userId, bool completed,
                                                  const QString &stamp);

private:
    [[nodiscard]] QCoro::Task<std::optional<QString>> userId();

    IUserProfileRepository &_repository;
    CurrentUser &_currentUser;
    const Clock &_clock;
    Lifetime _lifetime;
};
