/*
 * Turns a snapshot of notification preferences into a backend registration or an answer that the
 * feature is unsupported. A sync works out the UTC reminder bucket and the stored token first, and
 * contacts the backend only when there is a token or e-mail is enabled. A signature of the last
 * successful registration, kept in memory, suppresses identical repeats. After waits that are
 * followed by use of members, a lifetime watch is checked, because the service may have gone while
 * the coroutine was suspended.
 */
#include "app/notification_registration_service.h"

#include <QDateTime>
#include <QStringList>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/storage/local_preferences_service.h"

namespace {

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Qt reports the offset in seconds, positive east of UTC; the bucket arithmetic works in minutes.
int systemUtcOffsetMinutes() { return QDateTime::currentDateTime().offsetFromUtc() / 60; }

}  // namespace

DesktopNotificationClient &DesktopNotificationClient::instance() {
    static DesktopNotificationClient client;
    return client;
}

// An empty offset source selects the system clock's offset. The three collaborators are held by
// reference, so they must outlive the service.
NotificationRegistrationService::NotificationRegistrationService(
    LocalPreferencesService &preferences, LocalNotificationClient &localNotifications,
    INotificationRepository &devices, OffsetSource utcOffsetMinutes)
    : _preferences(preferences),
      _localNotifications(localNotifications),
      _devices(devices),
      _utcOffsetMinutes(utcOffsetMinutes ? std::move(utcOffsetMinutes) : systemUtcOffsetMinutes) {}

QString NotificationRegistrationService::utcReminderBucket(int minuteOfDay, int offsetMinutes) {
    // The remainder of a negative number is negative in C++, so a day is added before the second
    // modulo. For example, minute 60 at offset 120 gives -60, then 1380, which is "23:00" of the
    // previous UTC day.
    int utc = ((minuteOfDay - offsetMinutes) % 1440 + 1440) % 1440;
    // Rounds down to the quarter hour: minute 1210 at offset 60 is 1150 in UTC, which becomes
    // 1140, or "19:00".
    utc -= utc % 15;
    return QStringLiteral("%1:%2")
        .arg(utc / 60, 2, 10, QLatin1Char('0'))
        .arg(utc % 60, 2, 10, QLatin1Char('0'));
}

// Failures of the token read, the registration and the bucket save are turned into a result or a
// log line. The snapshot is taken by value so that it lives in the coroutine frame across the
// waits.
QCoro::Task<NotificationRegistrationResult> NotificationRegistrationService::syncDevice(
    NotificationPreferenceSnapshot snapshot) {
    const Lifetime::Watch alive = _lifetime.watch();
    const int offset = _utcOffsetMinutes();
    const QString bucket = utcReminderBucket(snapshot.reminderMinuteOfDay, offset);
    std::optional<QString> token;
    try {
        token = co_await _preferences.getNotificationToken();
    } catch (...) {
        // An unreadable token counts as no token, so e-mail reminders can still be registered.
        token.reset();
    }
    if (token && token->isEmpty()) token.reset();
    alive.check();

    if (token || snapshot.emailEnabled) {
        try {
            co_await registerWithBackend(snapshot, token, offset, bucket);
            alive.check();
            // The bucket is saved after the backend has accepted the registration; if that throws,
            // the saved bucket stays as it was.
            co_await _preferences.setNotificationReminderBucket(bucket);
            co_return NotificationRegistrationResult{true, false, token, bucket, std::nullopt};
        } catch (const std::exception &error) {
            const QString text = describeException(error);
            diag::print(u"Notifications", u"Preference sync failed: " + text);
            co_return NotificationRegistrationResult{false, false, std::nullopt, std::nullopt,
                                                     text};
        }
    }
    // With neither token nor e-mail the backend is not called, but the bucket is still stored
    // locally. A failed save is only logged and does not change the result.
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
    // Joins every value that is sent, so a change in one of them calls for a new registration. A
    // clock change that moves the offset from 60 to 120 is enough, even with the same preferences.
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

    NotificationDeviceRegistration registration;
    registration.preferences = snapshot;
    registration.token = token;
    registration.platform = QStringLiteral("windows");
    registration.timezoneOffsetMinutes = offsetMinutes;
    registration.reminderBucket = bucket;
    const Lifetime::Watch alive = _lifetime.watch();
    co_await _devices.registerDevice(std::move(registration));
    alive.check();
    // Recorded only once the backend call has succeeded, so a failed registration is tried again
    // at the next sync.
    _lastRegistrationSignature = signature;
}

QCoro::Task<NotificationRegistrationResult> NotificationRegistrationService::syncLocalReminder(
    NotificationPreferenceSnapshot snapshot) {
    // The cancellation runs whether or not reminders are enabled. It logs its own standard
    // exceptions, so those do not keep the result from being returned.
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
        // The client is set up on the first cancellation. The flag is set only after set-up
        // succeeds, so a failure leaves it to be repeated by the next call.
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
