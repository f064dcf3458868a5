#pragma once

#include <cstdint>

#include "account/guest_session_service.h"
#include "core/clock.h"
#include "core/lifetime.h"
#include "data/account/guest_session_repository.h"
#include "data/auth/secure_store.h"
#include "data/storage/local_storage_service.h"

// Guest sessions from the backend, kept across runs: the guest id and expiry live in the
// key-value store, the token only in the secure store.
class AmplifyGuestSessionService final : public IGuestSessionService {
public:
    static constexpr QStringView kGuestIdKey = u"vamu_guest_id";
    static constexpr QStringView kGuestTokenKey = u"vamu_guest_token";
    static constexpr QStringView kGuestExpiresAtKey = u"vamu_guest_expires_at";

    AmplifyGuestSessionService(IGuestSessionRepository &sessions, LocalStorageService &storage,
                               SecureStore &secureStore,
                               const Clock &clock = SystemClock::instance());

    QCoro::Task<std::optional<GuestSession>> getCurrentSession() override;
    QCoro::Task<std::optional<GuestSession>> startSession() override;
    QCoro::Task<void> clearSession() override;

private:
    [[nodiscard]] std::int64_t nowSeconds() const;
    QCoro::Task<void> persist(GuestSession session, std::uint64_t generation);
    QCoro::Task<std::optional<QString>> readToken();

    IGuestSessionRepository &_sessions;
    LocalStorageService &_storage;
    SecureStore &_secureStore;
    const Clock &_clock;
    std::optional<GuestSession> _session;
    // Bumped by every start and clear: a persisting step of an older one stops.
    std::uint64_t _generation = 0;
    Lifetime _lifetime;
};
