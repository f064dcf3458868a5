/*
 * Reads and writes one profile record by way of GraphQL. Both reads go through
 * GraphQLResponseGuard, which raises on a bad response, and treat a root that is not an object as
 * no record. Saving reports backend errors as false instead.
 */
#include "data/account/amplify_user_profile_repository.h"

#include "core/json_number_text.h"
#include "core/json_read.h"
#include "data/graphql/graphql_client.h"
#include "data/graphql/graphql_response_guard.h"

using namespace Qt::StringLiterals;

namespace {

OrderedJson idVariables(const QString &id) { return OrderedJson::object({{u"id"_s, id}}); }

}  // namespace

QCoro::Task<std::optional<CloudUserProfile>> AmplifyUserProfileRepository::fetchProfile(
    QString userId) {
    GraphQLRequest request(kGetUserProfileDocument.toString(), idVariables(userId));
    const GraphQLResponse response = co_await _client.query(std::move(request));
    const QJsonValue record =
        GraphQLResponseGuard::rootFieldOrThrow(response, u"fetchUserProfile"_s, u"getUserProfile");
    if (!record.isObject()) co_return std::nullopt;
    CloudUserProfile profile = CloudUserProfile::fromJson(record.toObject());
    // Only a clear false clears the goal: 30 stays, while 3e1 is dropped although both parse to
    // the same number. The rest of the profile is kept either way.
    if (JsonNumberText::isWrittenAsInteger(response.answerText, u"dailyGoalMinutes") == false)
        profile.dailyGoalMinutes.reset();
    co_return profile;
}

QCoro::Task<std::optional<QString>> AmplifyUserProfileRepository::existingProfileId(
    QString userId) {
    GraphQLRequest request(kGetUserProfileIdDocument.toString(), idVariables(userId));
    const GraphQLResponse response = co_await _client.query(std::move(request));
    const QJsonValue root =
        GraphQLResponseGuard::rootFieldOrThrow(response, u"getUserProfile"_s, u"getUserProfile");
    const QJsonObject record = root.isObject() ? root.toObject() : QJsonObject();
    // An empty id counts as no record, so a caller never gets an id it cannot use.
    if (const auto found = JsonLoose::optionalString(record, u"id"); found && !found->isEmpty())
        co_return found;
    co_return std::nullopt;
}

QCoro::Task<bool> AmplifyUserProfileRepository::saveProfile(OrderedJson input, bool exists) {
    // Both mutations take a single variable named "input", so only the document differs.
    const QStringView document = exists ? kUpdateUserProfileDocument : kCreateUserProfileDocument;
    GraphQLRequest request(document.toString(),
                           OrderedJson::object({{u"input"_s, std::move(input)}}));
    const GraphQLResponse response = co_await _client.mutate(std::move(request));
    co_return response.errors.isEmpty();
}
