#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "core/lifetime.h"
#include "data/notifications/notification_repository.h"

class LocalPreferencesService;

struct NotificationRegistrationResult {
    bool registered = false;
    bool permissionDenied = false;
    std::optional<QString> token;
    std::optional<QString> reminderBucket;
    std::optional<QString> errorMessage;

    bool operator==(const NotificationRegistrationResult &) const = default;
};

// The desktop notification centre: set-up once, and cancellation by identifier.
class LocalNotificationClient {
public:
    virtual ~LocalNotificationClient() = default;
    virtual QCoro::Task<> initialize(QString displayName, QString appUserModelId,
                                     QString activatorGuid) = 0;
    virtual QCoro::Task<> cancel(int id) = 0;
};

// This build has no notification centre to talk to: set-up and cancel succeed and do nothing.
class DesktopNotificationClient final : public LocalNotificationClient {
public:
    QCoro::Task<> initialize(QString, QString, QString) override { co_return; }
    QCoro::Task<> cancel(int) override { co_return; }
    [[nodiscard]] static DesktopNotificationClient &instance();
};

// Registers the learner's notification preferences with the backend. On the desktop build
// only e-mail reminders reach it: push and on-device reminders answer that they are not
// supported on this platform.
class NotificationRegistrationService final {
public:
    static constexpr int kDailyReminderNotificationId = 45001;
    static constexpr QStringView kAppUserModelId = u"Vamu.Desktop";
    static constexpr QStringView kActivatorGuid = u"7c3f1f0e-5b8e-4d6a-9a51-3e2b8f4c1d20";

    using OffsetSource = std::function<int()>;

    NotificationRegistrationService(LocalPreferencesService &preferences,
                                    LocalNotificationClient &localNotifications,
                                    INotificationRepository &devices,
                                    OffsetSource utcOffsetMinutes = {});

    QCoro::Task<NotificationRegistrationResult> syncDevice(NotificationPreferenceSnapshot snapshot);
    QCoro::Task<NotificationRegistrationResult> syncLocalReminder(
        NotificationPreferenceSnapshot snapshot);
    QCoro::Task<> cancelLocalReminder();

    // The UTC quarter-hour ("HH:mm") of a local minute of the day at an offset east of UTC.
    [[nodiscard]] static QString utcReminderBucket(int minuteOfDay, int offsetMinutes);

private:
    QCoro::Task<> registerWithBackend(NotificationPreferenceSnapshot snapshot,
                                      std::optional<QString> token, int offsetMinutes,
                                      QString bucket);

    LocalPreferencesService &_preferences;
    LocalNotificationClient &_localNotifications;
    INotificationRepository &_devices;
    OffsetSource _utcOffsetMinutes;
    bool _localNotificationsInitialized = false;
    std::optional<QString> _lastRegistrationSignature;
    Lifetime _lifetime;
};
