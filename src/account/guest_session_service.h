#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "domain/guest_session.h"

// A guest session for visitors without an account. Never raises.
class IGuestSessionService {
public:
    virtual ~IGuestSessionService() = default;
    // The current valid session (memory first, then the persisted one), or nothing.
    virtual QCoro::Task<std::optional<GuestSession>> getCurrentSession() = 0;
    // A new session from the backend, kept and persisted; nothing on any failure.
    virtual QCoro::Task<std::optional<GuestSession>> startSession() = 0;
    // Forgets the session in memory and in both stores.
    virtual QCoro::Task<void> clearSession() = 0;
};
