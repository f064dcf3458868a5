#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "account/cloud_user_profile.h"
#include "account/learner_profile_fields.h"
#include "core/clock.h"
#include "core/current_user.h"
#include "core/ordered_json.h"
#include "data/graphql/graphql_client.h"

// What the cloud copy takes from the learner profile.
using ProfileSyncInput = LearnerProfileFields;

// The cloud copy of the learner profile, one record per user. Never raises: reads answer
// nothing and writes false on every failure.
class UserProfileService final {
public:
    static constexpr QStringView kGetUserProfileDocument =
        u"query GetUserProfile($id: ID!) { getUserProfile(id: $id) { id nickname avatarId "
        u"ageGroup gender nativeLanguage profession interests hobbies learningObjectives "
        u"motivation preferredTopics dailyGoalMinutes correctionStyle tutorPersonality "
        u"onboardingCompleted updatedAt } }";
    static constexpr QStringView kGetUserProfileIdDocument =
        u"query GetUserProfile($id: ID!) { getUserProfile(id: $id) { id } }";
    static constexpr QStringView kCreateUserProfileDocument =
        u"mutation CreateUserProfile($input: CreateUserProfileInput!) { "
        u"createUserProfile(input: $input) { id } }";
    static constexpr QStringView kUpdateUserProfileDocument =
        u"mutation UpdateUserProfile($input: UpdateUserProfileInput!) { "
        u"updateUserProfile(input: $input) { id } }";

    UserProfileService(GraphQLClient &graphql, CurrentUser &currentUser,
                       const Clock &clock = SystemClock::instance());

    [[nodiscard]] QCoro::Task<std::optional<CloudUserProfile>> fetchUserProfile();
    [[nodiscard]] QCoro::Task<bool> syncProfile(ProfileSyncInput profile);

    // The "input" variable of both mutations, keys in their documented order.
    [[nodiscard]] static OrderedJson profileInput(const ProfileSyncInput &profile,
                                                  const QString &userId, bool completed,
                                                  const QString &stamp);

private:
    [[nodiscard]] QCoro::Task<std::optional<QString>> userId();

    GraphQLClient &_graphql;
    CurrentUser &_currentUser;
    const Clock &_clock;
};
