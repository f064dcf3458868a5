/*
 * Registers one device by turning its wishes into GraphQL variables, sending a single mutation and
 * judging the response. Success gives nothing back; a reported error or a null root field is
 * raised as an Exception, errors first. The document and variablesOf must name the same variables,
 * so a new field needs both changed.
 */
#include "data/notifications/amplify_notification_repository.h"

#include <QStringList>

#include "core/exceptions.h"
#include "data/graphql/graphql_client.h"

namespace {

// Every variable is nullable, so one may be left out of the request. The mutation selects no
// subfields, which in GraphQL means its result must be a leaf value rather than an object.
const QString kRegisterDocument = QStringLiteral(
    "mutation RegisterNotificationDevice($token: String, $platform: String, "
    "$targetLanguage: String, $email: AWSEmail, $pushEnabled: Boolean, "
    "$localReminderEnabled: Boolean, $emailEnabled: Boolean, $streakAlertsEnabled: Boolean, "
    "$reviewDueEnabled: Boolean, $reminderMinuteOfDay: Int, $timezoneOffsetMinutes: Int, "
    "$reminderBucket: String) {\n"
    "  registerNotificationDevice(token: $token, platform: $platform, "
    "targetLanguage: $targetLanguage, email: $email, pushEnabled: $pushEnabled, "
    "localReminderEnabled: $localReminderEnabled, emailEnabled: $emailEnabled, "
    "streakAlertsEnabled: $streakAlertsEnabled, reviewDueEnabled: $reviewDueEnabled, "
    "reminderMinuteOfDay: $reminderMinuteOfDay, timezoneOffsetMinutes: $timezoneOffsetMinutes, "
    "reminderBucket: $reminderBucket)\n"
    "}");

OrderedJson variablesOf(const NotificationDeviceRegistration &registration) {
    const NotificationPreferenceSnapshot &wishes = registration.preferences;
    OrderedJson variables = OrderedJson::Object{};
    // An empty optional is left out instead of sent as null, since GraphQL tells an absent
    // variable from a null one; targetLanguage and email follow the same rule.
    if (registration.token) variables.insert(QStringLiteral("token"), *registration.token);
    variables.insert(QStringLiteral("platform"), registration.platform);
    if (wishes.targetLanguage)
        variables.insert(QStringLiteral("targetLanguage"), *wishes.targetLanguage);
    if (wishes.email) variables.insert(QStringLiteral("email"), *wishes.email);
    variables.insert(QStringLiteral("pushEnabled"), wishes.pushEnabled);
    variables.insert(QStringLiteral("localReminderEnabled"), wishes.localReminderEnabled);
    variables.insert(QStringLiteral("emailEnabled"), wishes.emailEnabled);
    variables.insert(QStringLiteral("streakAlertsEnabled"), wishes.streakAlertsEnabled);
    variables.insert(QStringLiteral("reviewDueEnabled"), wishes.reviewDueEnabled);
    variables.insert(QStringLiteral("reminderMinuteOfDay"), wishes.reminderMinuteOfDay);
    variables.insert(QStringLiteral("timezoneOffsetMinutes"), registration.timezoneOffsetMinutes);
    variables.insert(QStringLiteral("reminderBucket"), registration.reminderBucket);
    return variables;
}

}  // namespace

QCoro::Task<> AmplifyNotificationRepository::registerDevice(
    NotificationDeviceRegistration registration) {
    GraphQLRequest request(kRegisterDocument, variablesOf(registration));
    const GraphQLResponse response = co_await _client.mutate(std::move(request));
    // Any error fails the call, even if data came with it. Two errors "a" and "b" read
    // "registerNotificationDevice errors: [a, b]".
    if (!response.errors.isEmpty()) {
        QStringList messages;
        for (const GraphQLError &error : response.errors) messages.append(error.message);
        throw Exception(u"registerNotificationDevice errors: [" + messages.join(u", ") + u']');
    }
    const QJsonValue root = response.rootField(u"registerNotificationDevice");
    // The value itself is not looked at, so false would pass as success.
    if (root.isNull())
        throw Exception(QStringLiteral("registerNotificationDevice returned empty response"));
}
