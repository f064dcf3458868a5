#pragma once

namespace localcloud {

class LocalCloud;

// The user pool (its protocol, the stand-in sign-in page and the token exchange) and the
// GraphQL operations around the account: GetUserProfile, CreateUserProfile,
// UpdateUserProfile, StartGuestSession, CheckOtherAccounts and RequestAccountDeletion.
void registerAccountOperations(LocalCloud &cloud);

}  // namespace localcloud
