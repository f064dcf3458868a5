#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

struct NotificationPreferenceSnapshot;

// What one notification sync came to.
struct RegistrationOutcome {
    bool registered = false;
    bool permissionDenied = false;
    std::optional<QString> errorMessage;
};

// The registration of the learner's notification wishes, as the settings holder uses it; the
// application's notification registration stands behind it.
class NotificationRegistrar {
public:
    virtual ~NotificationRegistrar() = default;
    virtual QCoro::Task<RegistrationOutcome> syncDevice(
        NotificationPreferenceSnapshot snapshot) = 0;
    virtual QCoro::Task<RegistrationOutcome> syncLocalReminder(
        NotificationPreferenceSnapshot snapshot) = 0;
};
