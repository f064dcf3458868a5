/*
 * Sends two GraphQL mutations, one that opens a tutor session and one that reports its token
 * counts. Opening a session passes the answer through readSessionAnswer, which unwraps it or
 * raises; a failure is shown to the quota signal and then raised again to the caller. Reporting
 * usage ends in a log line whether it works or not. Tokens are registered with the diagnostics as
 * soon as they are known, ahead of later logging.
 */
#include "data/tutor/amplify_tutor_repository.h"

#include <QStringList>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/json_read.h"
#include "data/graphql/graphql_client.h"
#include "data/quota/quota_signal.h"

const QString AmplifyTutorRepository::kStartTutorSessionDocument = QStringLiteral(
    "mutation StartTutorSession($mode: String!, $intent: String, $guestId: String, "
    "$guestToken: String, $scenarioId: String, $scenarioTopic: String, "
    "$scenarioDescription: String, $guidedLesson: Boolean, $correctionMode: Boolean!, "
    "$targetLanguage: String!, $sourceLanguage: String!, $cefrLevel: String!, "
    "$voiceName: String!, $personalization: AWSJSON) {\n"
    "  startTutorSession(mode: $mode, intent: $intent, guestId: $guestId, "
    "guestToken: $guestToken, scenarioId: $scenarioId, scenarioTopic: $scenarioTopic, "
    "scenarioDescription: $scenarioDescription, guidedLesson: $guidedLesson, "
    "correctionMode: $correctionMode, targetLanguage: $targetLanguage, "
    "sourceLanguage: $sourceLanguage, cefrLevel: $cefrLevel, voiceName: $voiceName, "
    "personalization: $personalization)\n}");
const QString AmplifyTutorRepository::kLogTutorUsageDocument = QStringLiteral(
    "mutation LogTutorUsage($modelId: String!, $userEmail: AWSEmail, "
    "$audioInputTokens: Int!, $audioOutputTokens: Int!, $timestamp: String!) {\n"
    "  logTutorUsage(modelId: $modelId, userEmail: $userEmail, "
    "audioInputTokens: $audioInputTokens, audioOutputTokens: $audioOutputTokens, "
    "timestamp: $timestamp)\n}");

namespace {

// Two errors "a" and "b" become "a; b".
QString joinedMessages(const QList<GraphQLError> &errors) {
    QStringList messages;
    for (const GraphQLError &error : errors) messages.append(error.message);
    return messages.join(u"; ");
}

// Errors are checked before data, so an answer that carries both is refused.
TutorSessionResponse readSessionAnswer(const GraphQLResponse &response) {
    if (!response.errors.isEmpty())
        throw Exception(u"Tutor session request failed: " + joinedMessages(response.errors));
    if (!response.data) throw Exception(QStringLiteral("Tutor session response is null"));
    QJsonValue member = JsonRead::parseObject(response.data->toUtf8()).value(u"startTutorSession");
    if (member.isNull() || member.isUndefined())
        throw Exception(QStringLiteral("Tutor session data missing from response"));
    // The mutation selects no subfields, so the session may come as a JSON text inside the JSON
    // answer. Such a text is decoded a second time; an object is used as it stands, and a list or
    // number fails the check below.
    if (member.isString()) member = JsonRead::parseValue(member.toString().toUtf8());
    if (!member.isObject())
        throw FormatException(QStringLiteral("Expected a map for \"startTutorSession\""));
    return TutorSessionResponse::fromJson(member.toObject());
}

}  // namespace

AmplifyTutorRepository::AmplifyTutorRepository(GraphQLClient &client)
    : AmplifyTutorRepository(client, QuotaSignal::instance()) {}

QCoro::Task<TutorSessionResponse> AmplifyTutorRepository::startTutorSession(
    TutorSessionArguments arguments) {
    // Done before the request is built, so the token is already registered when a failure below is
    // logged.
    if (const auto &guestToken = arguments.fields().guestToken) diag::registerSecret(*guestToken);
    // A guest's request goes out with the API key; other requests use the mode the endpoint is set
    // up with.
    const AuthorizationMode mode =
        arguments.isGuest() ? AuthorizationMode::ApiKey : AuthorizationMode::EndpointDefault;
    try {
        const GraphQLResponse response = co_await _client.mutate(
            GraphQLRequest(kStartTutorSessionDocument, arguments.toJson(), mode));
        TutorSessionResponse session = readSessionAnswer(response);
        diag::registerSecret(session.token());
        co_return session;
    } catch (const std::exception &error) {
        // The signal sees the error first; the bare throw then passes on the same exception with
        // its own type, so callers can still tell a FormatException from other failures.
        _quotaSignal.signalIfExceeded(error);
        VAMU_DEBUG(u"Error starting tutor session: " + describeException(error));
        throw;
    }
}

// The request is built inside the try block too, so a failure there is also logged and not raised.
QCoro::Task<> AmplifyTutorRepository::logTutorUsage(TutorUsage usage) {
    try {
        GraphQLRequest request(kLogTutorUsageDocument,
                               OrderedJson::object({
                                   {QStringLiteral("modelId"), usage.modelId},
                                   {QStringLiteral("userEmail"), usage.userEmail},
                                   {QStringLiteral("audioInputTokens"), usage.audioInputTokens},
                                   {QStringLiteral("audioOutputTokens"), usage.audioOutputTokens},
                                   {QStringLiteral("timestamp"), usage.timestamp},
                               }));
        const GraphQLResponse response = co_await _client.mutate(std::move(request));
        // GraphQL errors arrive inside an answer that otherwise succeeded, so they need this check
        // besides the catch block. The counts are logged as recorded only when there are none.
        if (!response.errors.isEmpty()) {
            VAMU_DEBUG(u"Error logging tutor usage: " + joinedMessages(response.errors));
            co_return;
        }
        diag::print(u"TutorRepository", u"Logged usage: " +
                                            QString::number(usage.audioInputTokens) + u" input, " +
                                            QString::number(usage.audioOutputTokens) + u" output");
    } catch (const std::exception &error) {
        VAMU_DEBUG(u"Error logging tutor usage: " + describeException(error));
    }
}
