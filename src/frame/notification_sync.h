#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Brings the backend's notification registration and the device's daily reminder in step
// with the learner's target language. The settings state holder provides it; both report
// their outcome in its own state and never raise.
class NotificationSync {
public:
    virtual ~NotificationSync() = default;
    virtual QCoro::Task<> syncNotificationDevice(QString targetLanguage) = 0;
    virtual QCoro::Task<> syncLocalReminder(QString targetLanguage) = 0;
};
