/*
 * Holds the four GraphQL documents for the profile record and the client that sends them. Each
 * document's root field and variable names must agree with the strings used in the method bodies.
 */
#pragma once

#include "data/account/user_profile_repository.h"

class GraphQLClient;

class AmplifyUserProfileRepository final : public IUserProfileRepository {
public:
    /* fetchProfile can fill only fields that are selected here, so a new profile field has to be
       added to this list too. */
    static constexpr QStringView kGetUserProfileDocument =
        u"query GetUserProfile($id: ID!) { getUserProfile(id: $id) { id nickname avatarId "
        u"ageGroup gender nativeLanguage profession interests hobbies learningObjectives "
        u"motivation preferredTopics dailyGoalMinutes correctionStyle tutorPersonality "
        u"onboardingCompleted updatedAt } }";
    /* Selects the id alone, which is enough to tell whether a record exists. */
    static constexpr QStringView kGetUserProfileIdDocument =
        u"query GetUserProfile($id: ID!) { getUserProfile(id: $id) { id } }";
    static constexpr QStringView kCreateUserProfileDocument =
        u"mutation CreateUserProfile($input: CreateUserProfileInput!) { "
        u"createUserProfile(input: $input) { id } }";
    static constexpr QStringView kUpdateUserProfileDocument =
        u"mutation UpdateUserProfile($input: UpdateUserProfileInput!) { "
        u"updateUserProfile(input: $input) { id } }";

    explicit AmplifyUserProfileRepository(GraphQLClient &client) : _client(client) {}

    QCoro::Task<std::optional<CloudUserProfile>> fetchProfile(QString userId) override;
    QCoro::Task<std::optional<QString>> existingProfileId(QString userId) override;
    QCoro::Task<bool> saveProfile(OrderedJson input, bool exists) override;

private:
    /* Not owned; it has to live longer than the repository. */
    GraphQLClient &_client;
};
