/*
 * Runs one mutation and accepts its session only after checking how the expiry was written, then
 * leaves the reading to GuestSession::fromJson.
 */
#include "data/account/amplify_guest_session_repository.h"

#include "core/json_number_text.h"
#include "core/json_read.h"
#include "data/graphql/graphql_client.h"

QCoro::Task<std::optional<GuestSession>> AmplifyGuestSessionRepository::startGuestSession() {
    GraphQLRequest request(kStartGuestSessionDocument.toString(), OrderedJson::Object{},
                           AuthorizationMode::ApiKey);
    const GraphQLResponse response = co_await _client.mutate(std::move(request));
    if (!response.errors.isEmpty() || !response.data || !response.data->isObject())
        co_return std::nullopt;
    QJsonValue value = response.rootField(u"startGuestSession");
    if (value.isNull()) co_return std::nullopt;
    // The session comes as a JSON text inside the answer, or as an object of its own.
    QString sessionText = response.answerText;
    if (value.isString()) {
        sessionText = value.toString();
        value = JsonRead::parseValue(sessionText.toUtf8());
    }
    // The check needs the raw text because a parsed QJsonValue no longer shows whether 1000 was
    // written as 1000 or 1e3. Anything but a clear true refuses the session.
    if (!value.isObject() || JsonNumberText::isWrittenAsInteger(sessionText, u"expiresAt") != true)
        co_return std::nullopt;
    co_return GuestSession::fromJson(value.toObject());
}
