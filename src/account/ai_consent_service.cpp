/*
 * Stores the consent through the preferences service and turns any exception, even one not derived
 * from std::exception, into a log line, so awaiting callers continue either way.
 */
#include "account/ai_consent_service.h"

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "data/storage/local_preferences_service.h"

QCoro::Task<void> AiConsentService::recordAccepted() {
    LocalPreferencesService *preferences = &_preferences;
    try {
        co_await preferences->markAiDataSharingConsentAccepted();
    } catch (...) {
        diag::print(u"Consent", u"Could not record the AI data consent: " +
                                    describeException(std::current_exception()));
    }
}
