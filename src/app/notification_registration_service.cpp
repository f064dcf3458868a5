#include "app/notification_registration_service.h"

#include <QDateTime>
#include <QStringList>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/json_read.h"
#include "data/storage/local_preferences_service.h"

namespace {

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

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

int systemUtcOffsetMinutes() { return QDateTime::currentDateTime().offsetFromUtc() / 60; }

}  // namespace

DesktopNotificationClient &DesktopNotificationClient::instance() {
    static DesktopNotificationClient client;
    return client;
}

NotificationRegistrationService::NotificationRegistrationService(
    LocalPreferencesService &preferences, LocalNotificationClient &localNotifications,
    GraphQLClient &graphql, OffsetSource utcOffsetMinutes)
    : _preferences(preferences),
      _localNotifications(localNotifications),
      _graphql(graphql),
      _utcOffsetMinutes(utcOffsetMinutes ? std::move(utcOffsetMinutes) : systemUtcOffsetMinutes) {}

QString NotificationRegistrationService::utcReminderBucket(int minuteOfDay, int offsetMinutes) {
    int utc = ((minuteOfDay - offsetMinutes) % 1440 + 1440) % 1440;
    utc -= utc % 15;
    return QStringLiteral("%1:%2")
        .arg(utc / 60, 2, 10, QLatin1Char('0'))
        .arg(utc % 60, 2, 10, QLatin1Char('0'));
}

QCoro::Task<NotificationRegistrationResult> NotificationRegistrationService::syncDevice(
    NotificationPreferenceSnapshot snapshot) {
    const Lifetime::Watch alive = _lifetime.watch();
    const int offset = _utcOffsetMinutes();
    const QString bucket = utcReminderBucket(snapshot.reminderMinuteOfDay, offset);
    std::optional<QString> token;
    try {
        token = co_await _preferences.getNotificationToken();
    } catch (...) {
        token.reset();
    }
    if (token && token->isEmpty()) token.reset();
    alive.check();

    if (token || snapshot.emailEnabled) {
        try {
            co_await registerWithBackend(snapshot, token, offset, bucket);
            alive.check();
            co_await _preferences.setNotificationReminderBucket(bucket);
            co_return NotificationRegistrationResult{true, false, token, bucket, std::nullopt};
        } catch (const std::exception &error) {
            const QString text = describeException(error);
            diag::print(u"Notifications", u"Preference sync failed: " + text);
            co_return NotificationRegistrationResult{false, false, std::nullopt, std::nullopt,
                                                     text};
        }
    }
    try {
        co_await _preferences.setNotificationReminderBucket(bucket);
    } catch (const std::exception &error) {
        diag::print(u"Notifications", u"Preference sync failed: " + describeException(error));
    }
    NotificationRegistrationResult result;
    if (snapshot.pushEnabled)
        result.errorMessage =
            QStringLiteral("Push notifications are not supported on this platform.");
    co_return result;
}

QCoro::Task<> NotificationRegistrationService::registerWithBackend(
    NotificationPreferenceSnapshot snapshot, std::optional<QString> token, int offsetMinutes,
    QString bucket) {
    const QString signature = QStringList{token.value_or(QString()),
                                          boolText(snapshot.pushEnabled),
                                          boolText(snapshot.localReminderEnabled),
                                          boolText(snapshot.emailEnabled),
                                          boolText(snapshot.streakAlertsEnabled),
                                          boolText(snapshot.reviewDueEnabled),
                                          QString::number(snapshot.reminderMinuteOfDay),
                                          snapshot.targetLanguage.value_or(QString()),
                                          snapshot.email.value_or(QString()),
                                          QString::number(offsetMinutes),
                                          bucket}
                                  .join(u'|');
    if (_lastRegistrationSignature == signature) co_return;

    OrderedJson variables = OrderedJson::Object{};
    if (token) variables.insert(QStringLiteral("token"), *token);
    variables.insert(QStringLiteral("platform"), QStringLiteral("windows"));
    if (snapshot.targetLanguage)
        variables.insert(QStringLiteral("targetLanguage"), *snapshot.targetLanguage);
    if (snapshot.email) variables.insert(QStringLiteral("email"), *snapshot.email);
    variables.insert(QStringLiteral("pushEnabled"), snapshot.pushEnabled);
    variables.insert(QStringLiteral("localReminderEnabled"), snapshot.localReminderEnabled);
    variables.insert(QStringLiteral("emailEnabled"), snapshot.emailEnabled);
    variables.insert(QStringLiteral("streakAlertsEnabled"), snapshot.streakAlertsEnabled);
    variables.insert(QStringLiteral("reviewDueEnabled"), snapshot.reviewDueEnabled);
    variables.insert(QStringLiteral("reminderMinuteOfDay"), snapshot.reminderMinuteOfDay);
    variables.insert(QStringLiteral("timezoneOffsetMinutes"), offsetMinutes);
    variables.insert(QStringLiteral("reminderBucket"), bucket);

    GraphQLRequest request(kRegisterDocument, std::move(variables));
    const Lifetime::Watch alive = _lifetime.watch();
    const GraphQLResponse response = co_await _graphql.mutate(std::move(request));
    if (!response.errors.isEmpty()) {
        QStringList messages;
        for (const GraphQLError &error : response.errors) messages.append(error.message);
        throw Exception(u"registerNotificationDevice errors: [" + messages.join(u", ") + u']');
    }
    alive.check();
    const QJsonValue root = response.rootField(u"registerNotificationDevice");
    if (root.isNull())
        throw Exception(QStringLiteral("registerNotificationDevice returned empty response"));
    _lastRegistrationSignature = signature;
}

QCoro::Task<NotificationRegistrationResult> NotificationRegistrationService::syncLocalReminder(
    NotificationPreferenceSnapshot snapshot) {
    co_await cancelLocalReminder();
    NotificationRegistrationResult result;
    if (snapshot.localReminderEnabled)
        result.errorMessage =
            QStringLiteral("Daily local reminders are not supported on this platform.");
    co_return result;
}

QCoro::Task<> NotificationRegistrationService::cancelLocalReminder() {
    const Lifetime::Watch alive = _lifetime.watch();
    try {
        if (!_localNotificationsInitialized) {
            const QString appUserModelId = kAppUserModelId.toString();
            const QString activatorGuid = kActivatorGuid.toString();
            const QString displayName = QStringLiteral("Vamu");
            co_await _localNotifications.initialize(displayName, appUserModelId, activatorGuid);
            alive.check();
            _localNotificationsInitialized = true;
        }
        co_await _localNotifications.cancel(kDailyReminderNotificationId);
    } catch (const std::exception &error) {
        diag::print(u"Notifications",
                    u"Local reminder cancellation failed: " + describeException(error));
    }
}
