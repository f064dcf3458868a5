#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "domain/guest_session.h"

// The backend's sessions for visitors without an account.
class IGuestSessionRepository {
public:
    virtual ~IGuestSessionRepository() = default;
    // A new session, nothing when the backend answers errors, no data, or no session with a
    // whole-number expiry. Raises FormatException on a session of another shape, and every
    // transport failure.
    virtual QCoro::Task<std::optional<GuestSession>> startGuestSession() = 0;
};
