#pragma once

#include <QCoro/QCoroTask>

class LocalPreferencesService;

// Records the visitor's consent to AI data processing on this device, before any account
// call of the sign-up screens. Never raises: a consent that cannot be stored blocks nothing.
class AiConsentService final {
public:
    explicit AiConsentService(LocalPreferencesService &preferences) : _preferences(preferences) {}
    QCoro::Task<void> recordAccepted();

private:
    LocalPreferencesService &_preferences;
};
