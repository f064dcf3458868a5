#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// The learner's notification wishes.
struct NotificationPreferenceSnapshot {
    bool pushEnabled = false;
    bool localReminderEnabled = false;
    bool emailEnabled = false;
    bool streakAlertsEnabled = false;
    bool reviewDueEnabled = false;
    int reminderMinuteOfDay = 0;
    std::optional<QString> targetLanguage;
    std::optional<QString> email;
};

// One device's notification wishes as the backend keeps them.
struct NotificationDeviceRegistration {
    NotificationPreferenceSnapshot preferences;
    std::optional<QString> token;
    QString platform;
    int timezoneOffsetMinutes = 0;
    // The UTC quarter-hour ("HH:mm") the reminder falls in.
    QString reminderBucket;
};

// The cloud's register of the devices that want notifications.
class INotificationRepository {
public:
    virtual ~INotificationRepository() = default;
    // Raises the backend's errors, an empty answer and every transport failure.
    virtual QCoro::Task<> registerDevice(NotificationDeviceRegistration registration) = 0;
};
