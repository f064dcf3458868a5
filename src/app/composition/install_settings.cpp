/*
 * Sets up the settings holder, notification registration, the usage quota and the administrators'
 * repositories. A sync request enters through NotificationSync, which forwards it to
 * SettingsCubit; the cubit is given a NotificationRegistrar whose adapter, RegistrationSync, calls
 * NotificationRegistrationService and converts its result. LocalPreferencesService must be
 * obtainable when installSettings runs. SettingsCubit also needs LocalStorageService,
 * ListeningCacheService and OfflineContentService when it is made, so the services of
 * installSessions and installOffline have to be published by then.
 */
#include "account/account_deletion_service.h"
#include "app/composition/installers.h"
#include "app/notification_registration_service.h"
#include "data/account/amplify_account_repository.h"
#include "data/auth/amplify_auth_repository.h"
#include "data/listening/listening_cache_service.h"
#include "data/notifications/amplify_notification_repository.h"
#include "data/quota/amplify_quota_repository.h"
#include "data/settings/amplify_cost_repository.h"
#include "data/settings/amplify_credit_request_repository.h"
#include "data/storage/local_preferences_service.h"
#include "data/storage/local_storage_service.h"
#include "frame/notification_sync.h"
#include "frame/service_registry.h"
#include "offline/offline_content_service.h"
#include "settings/admin_holders_factory.h"
#include "settings/notification_registrar.h"
#include "settings/quota/quota_cubit.h"
#include "settings/settings_cubit.h"

namespace {

// The application's notification registration as the settings holder sees it.
class RegistrationSync final : public NotificationRegistrar {
public:
    explicit RegistrationSync(NotificationRegistrationService &service) : _service(service) {}
    QCoro::Task<RegistrationOutcome> syncDevice(NotificationPreferenceSnapshot snapshot) override {
        // The snapshot is a by-value parameter and so lives in the coroutine frame, which makes it
        // fine to move it into the service's call.
        const NotificationRegistrationResult result =
            co_await _service.syncDevice(std::move(snapshot));
        // The values are matched by position, so their order must follow RegistrationOutcome. A
        // refused permission, with registered false and permissionDenied true, becomes an outcome
        // starting {false, true}, followed by the message.
        co_return RegistrationOutcome{result.registered, result.permissionDenied,
                                      result.errorMessage};
    }
    QCoro::Task<RegistrationOutcome> syncLocalReminder(
        NotificationPreferenceSnapshot snapshot) override {
        // Goes through the service's separate reminder call, yet reports in the same outcome type,
        // so the settings holder can treat both syncs alike.
        const NotificationRegistrationResult result =
            co_await _service.syncLocalReminder(std::move(snapshot));
        co_return RegistrationOutcome{result.registered, result.permissionDenied,
                                      result.errorMessage};
    }

private:
    NotificationRegistrationService &_service;
};

// The settings holder's syncs as the app-level reactions and the lesson ask for them.
class SettingsNotificationSync final : public NotificationSync {
public:
    explicit SettingsNotificationSync(SettingsCubit &settings) : _settings(settings) {}
    QCoro::Task<> syncNotificationDevice(QString targetLanguage) override {
        // Returns the cubit's own task without awaiting it, so no second coroutine is created here
        // and the caller awaits the cubit's work directly.
        return _settings.syncNotificationDevice(std::move(targetLanguage));
    }
    QCoro::Task<> syncLocalReminder(QString targetLanguage) override {
        return _settings.syncLocalReminder(std::move(targetLanguage));
    }

private:
    SettingsCubit &_settings;
};

}  // namespace

void installSettings(ServiceRegistry &registry, const AppSeams &seams) {
    // What the settings state holder stands on; the sign-in repository is its own.
    IAuthRepository &auth =
        registry.keep(std::make_unique<AmplifyAuthRepository>(*seams.userPool, *seams.clock));
    // Held as the interface and kept by the registry, because the SettingsCubit factory below
    // captures it by reference. The advisor in installAccount uses another instance on the same
    // GraphQL client.
    IAccountRepository &accounts =
        registry.keep(std::make_unique<AmplifyAccountRepository>(*seams.graphql));
    registry.keep(std::make_unique<AccountDeletionService>(accounts));
    INotificationRepository &devices =
        registry.keep(std::make_unique<AmplifyNotificationRepository>(*seams.graphql));
    // Joins the stored preferences, the local notification client and the cloud device repository.
    // The preferences are fetched right now, not on first use.
    auto &registration = registry.keep(std::make_unique<NotificationRegistrationService>(
        registry.get<LocalPreferencesService>(), *seams.notifications, devices));
    // SettingsCubit sees the registration service through this adapter. It holds a plain
    // reference, so the service is given to the registry before it.
    NotificationRegistrar &registrar =
        registry.keep(std::make_unique<RegistrationSync>(registration));

    // Made at start-up, which starts its loading without waiting for it.
    registry.publishEager<SettingsCubit>(
        [&auth, &accounts, &registrar](ServiceRegistry &r) {
            // The captured references name objects the registry keeps, so they remain good if this
            // runs after installSettings has returned. The other stores are looked up here, at the
            // moment the cubit is made.
            auto cubit = std::make_unique<SettingsCubit>(SettingsCubit::Services{
                auth, r.get<LocalStorageService>(), r.get<LocalPreferencesService>(), accounts,
                r.get<ListeningCacheService>(), r.get<OfflineContentService>(), registrar});
            // Called before the cubit is handed over, so whoever fetches it from the registry gets
            // one whose initialisation has already been started.
            cubit->initialize();
            return cubit;
        },
        [](SettingsCubit &cubit) { cubit.close(); });
    registry.publishLazy<NotificationSync>([](ServiceRegistry &r) {
        // Wraps the one published SettingsCubit, so syncs asked for by a lesson summary reach the
        // same holder that the settings screens use.
        return std::make_unique<SettingsNotificationSync>(r.get<SettingsCubit>());
    });

    // The one usage quota of the application, made when the frame first asks for it.
    registry.publishLazy<QuotaCubit>([seams](ServiceRegistry &) {
        // The cubit takes ownership of its repository, which is therefore not published and cannot
        // be fetched from the registry by other services.
        return std::make_unique<QuotaCubit>(
            std::make_unique<AmplifyQuotaRepository>(*seams.graphql, *seams.clock), *seams.timers);
    });
    // The administrators' repositories; the backend answers them for admins only.
    registry.publishLazy<ICostRepository>([seams](ServiceRegistry &) {
        return std::make_unique<AmplifyCostRepository>(*seams.graphql);
    });
    registry.publishLazy<ICreditRequestAdminRepository>([seams](ServiceRegistry &) {
        return std::make_unique<AmplifyCreditRequestAdminRepository>(*seams.graphql);
    });
    registry.publishLazy<AdminHoldersFactory>([](ServiceRegistry &r) {
        // Asking for this factory also makes both administrator repositories; until something
        // requests one of the three, none of them exists.
        return std::make_unique<AdminHoldersFactory>(r.get<ICostRepository>(),
                                                     r.get<ICreditRequestAdminRepository>());
    });
}
