#include "account/account_deletion_service.h"
#include "app/composition/installers.h"
#include "app/notification_registration_service.h"
#include "data/account/amplify_account_repository.h"
#include "data/auth/amplify_auth_repository.h"
#include "data/notifications/amplify_notification_repository.h"
#include "data/quota/amplify_quota_repository.h"
#include "data/storage/local_preferences_service.h"
#include "frame/service_registry.h"
#include "settings/quota/quota_cubit.h"

void installSettings(ServiceRegistry &registry, const AppSeams &seams) {
    // What the settings state holder will stand on; each follows the sign-in state itself.
    registry.keep(std::make_unique<AmplifyAuthRepository>(*seams.userPool, *seams.clock));
    IAccountRepository &accounts =
        registry.keep(std::make_unique<AmplifyAccountRepository>(*seams.graphql));
    registry.keep(std::make_unique<AccountDeletionService>(accounts));
    INotificationRepository &devices =
        registry.keep(std::make_unique<AmplifyNotificationRepository>(*seams.graphql));
    registry.keep(std::make_unique<NotificationRegistrationService>(
        registry.get<LocalPreferencesService>(), *seams.notifications, devices));

    // The one usage quota of the application, made when the frame first asks for it.
    registry.publishLazy<QuotaCubit>([seams](ServiceRegistry &) {
        return std::make_unique<QuotaCubit>(
            std::make_unique<AmplifyQuotaRepository>(*seams.graphql, *seams.clock), *seams.timers);
    });
}
