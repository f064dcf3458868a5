#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "account/cloud_user_profile.h"
#include "core/clock.h"
#include "core/current_user.h"
#include "core/ordered_json.h"
#include "data/graphql/graphql_client.h"

// The learner-profile fields that the cloud copy takes, as the profile state holder has
// them (its state converts to this).
struct ProfileSyncInput {
    QString nativeLanguageCode;
    std::optional<QString> targetLanguageCode;
    std::optional<QString> cefrLevel;
    std::optional<QString> motivation;
    std::optional<std::int64_t> dailyGoalMinutes;
    QStringList interests;
    QStringList hobbies;
    std::optional<QString> profession;
    QStringList learningObjectives;
    QStringList preferredTopics;
    std::optional<QString> displayName;
    std::optional<QString> avatarId;
    std::optional<QString> ageGroup;
    std::optional<QString> gender;
    std::optional<QString> correctionStyle;
    std::optional<QString> tutorPersonality;
    std::optional<DateTime> onboardingCompletedAt;

    [[nodiscard]] bool isLearningProfileConfigured() const;
    [[nodiscard]] bool hasCompletedOnboarding() const;
};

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
