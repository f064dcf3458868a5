#pragma once

#include "core/current_user.h"

// The identity of the process-wide sign-in client's session, asked at call time: services
// made before the sign-in client is configured (the database, the preferences) bind to it
// lazily, and until it is configured nobody counts as signed in.
class SignInCurrentUser final : public CurrentUser {
public:
    QCoro::Task<QString> sub() override;
    QCoro::Task<std::optional<QString>> findSub() override;
};
