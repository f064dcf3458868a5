/*
 * Starts, caches, stores and clears one guest session. startSession takes a session from the
 * repository, puts it in memory and hands it to persist; getCurrentSession answers from memory
 * while that copy is valid and otherwise rebuilds it from the two stores. Calls can overlap at
 * each co_await, so _generation tells a resumed step whether a newer start or clear has overtaken
 * it. Members are used after a wait once the lifetime watch has been checked. Failures derived
 * from std::exception in the repository or the stores end as log lines and an empty or unsaved
 * session.
 */
#include "account/amplify_guest_session_service.h"

#include "core/diagnostics.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kAmplifyGuestSessionServiceComponent = u"GuestSessionService";

}  // namespace

AmplifyGuestSessionService::AmplifyGuestSessionService(IGuestSessionRepository &sessions,
                                                       LocalStorageService &storage,
                                                       SecureStore &secureStore, const Clock &clock)
    : _sessions(sessions), _storage(storage), _secureStore(secureStore), _clock(clock) {}

namespace {

// The keys as texts, so no awaited call gets a temporary.
const QString &guestIdKey() {
    static const QString key = AmplifyGuestSessionService::kGuestIdKey.toString();
    return key;
}
const QString &guestTokenKey() {
    static const QString key = AmplifyGuestSessionService::kGuestTokenKey.toString();
    return key;
}
const QString &guestExpiresAtKey() {
    static const QString key = AmplifyGuestSessionService::kGuestExpiresAtKey.toString();
    return key;
}

}  // namespace

std::int64_t AmplifyGuestSessionService::nowSeconds() const {
    // Whole seconds, rounded down, to match expiresAt: at 1999 ms this gives 1, so a cached
    // session with expiresAt 1 still counts as valid.
    return _clock.now().millisecondsSinceEpoch() / 1000;
}

QCoro::Task<std::optional<GuestSession>> AmplifyGuestSessionService::startSession() {
    const Lifetime::Watch alive = _lifetime.watch();
    // Bumped before the request, so the latest call wins whatever order the replies come in. If
    // start 1 is waiting when start 2 begins, the reply to 1 is neither cached nor persisted,
    // though its caller still receives it.
    const std::uint64_t generation = ++_generation;
    try {
        const std::optional<GuestSession> started = co_await _sessions.startGuestSession();
        alive.check();
        if (!started) co_return std::nullopt;
        const GuestSession session = *started;
        // Registered before anything is logged about the session; the line below gives the token's
        // length, not its text.
        diag::registerSecret(session.token);
        diag::print(kAmplifyGuestSessionServiceComponent,
                    u"Guest session started (token length "_s +
                        QString::number(session.token.size()) + u')');
        if (generation == _generation) _session = session;
        // A separate try block, so that a failed write costs the stored copy and not the session:
        // the caller still gets it, and the cache keeps it.
        try {
            co_await persist(session, generation);
        } catch (const std::exception &error) {
            diag::print(kAmplifyGuestSessionServiceComponent,
                        u"Could not persist the guest session: "_s + describeException(error));
        }
        co_return session;
    } catch (const std::exception &error) {
        diag::print(kAmplifyGuestSessionServiceComponent,
                    u"Starting a guest session failed: "_s + describeException(error));
        co_return std::nullopt;
    }
}

QCoro::Task<void> AmplifyGuestSessionService::persist(GuestSession session,
                                                      std::uint64_t generation) {
    const Lifetime::Watch alive = _lifetime.watch();
    // Repeated before each write, because a clear or a newer start may have run during the wait
    // before it. Without this, an old session could be written back after clearSession had removed
    // it.
    if (generation != _generation) co_return;
    co_await _storage.setString(guestIdKey(), session.guestId);
    alive.check();
    if (generation != _generation) co_return;
    const bool kept = co_await _secureStore.write(guestTokenKey(), session.token);
    if (!kept)
        diag::print(kAmplifyGuestSessionServiceComponent,
                    u"No secure store: the guest session lasts for this run only"_s);
    alive.check();
    if (generation != _generation) co_return;
    // Written last. On empty stores, a run that ends before this point leaves no expiry, and
    // getCurrentSession then answers nothing instead of using a partial record.
    co_await _storage.setInt(guestExpiresAtKey(), session.expiresAt);
}

QCoro::Task<std::optional<QString>> AmplifyGuestSessionService::readToken() {
    const Lifetime::Watch alive = _lifetime.watch();
    std::optional<QString> token = co_await _secureStore.read(guestTokenKey());
    alive.check();
    // The plain store is consulted when the secure store gave no token, and its contents are read
    // directly, so it must be loaded first.
    if (token || !_storage.isLoaded() || !_storage.store()->contains(guestTokenKey()))
        co_return token;
    // Earlier versions kept the token in the plain store: move it, never leave it there.
    std::optional<QString> legacy;
    try {
        legacy = _storage.store()->getString(guestTokenKey());
    } catch (const KeyValueTypeError &) {
        // A value of another type counts as no token, but the entry is still removed below.
        legacy.reset();
    }
    if (legacy) {
        co_await _secureStore.write(guestTokenKey(), *legacy);
        alive.check();
    }
    co_await _storage.remove(guestTokenKey());
    co_return legacy;
}

QCoro::Task<std::optional<GuestSession>> AmplifyGuestSessionService::getCurrentSession() {
    const Lifetime::Watch alive = _lifetime.watch();
    // The cached copy is used up to and including its expiry second, without touching the stores.
    if (_session && _session->expiresAt >= nowSeconds()) co_return GuestSession(*_session);
    try {
        // Taken before the reads, which span several waits. If a start or clear happens meanwhile,
        // the values read may be outdated and must not replace what that call left in _session.
        const std::uint64_t generation = _generation;
        const std::optional<QString> guestId = co_await _storage.getString(guestIdKey());
        alive.check();
        const std::optional<QString> token = co_await readToken();
        alive.check();
        const std::optional<std::int64_t> expiresAt = co_await _storage.getInt(guestExpiresAtKey());
        alive.check();
        // The three parts are stored separately, so one can be missing, for example the token when
        // no secure store kept it. A partial record is not a session.
        if (!guestId || !token || !expiresAt) co_return std::nullopt;
        GuestSession session;
        session.guestId = *guestId;
        session.token = *token;
        session.expiresAt = *expiresAt;
        if (session.isExpiredAt(nowSeconds())) {
            // This also raises _generation, which stops a persist still under way.
            co_await clearSession();
            co_return std::nullopt;
        }
        diag::registerSecret(session.token);
        if (generation == _generation) _session = session;
        co_return session;
    } catch (const std::exception &error) {
        diag::print(kAmplifyGuestSessionServiceComponent,
                    u"Reading the guest session failed: "_s + describeException(error));
        co_return std::nullopt;
    }
}

QCoro::Task<void> AmplifyGuestSessionService::clearSession() {
    const Lifetime::Watch alive = _lifetime.watch();
    // Generation and cache change before the first wait, so a persist in progress stops at its
    // next test and the cached session is gone at once. The three removals below have their own
    // try blocks, so one failing store does not keep the other entries from being removed.
    ++_generation;
    _session.reset();
    try {
        co_await _storage.remove(guestIdKey());
    } catch (const std::exception &error) {
        diag::print(kAmplifyGuestSessionServiceComponent,
                    u"Removing the guest id failed: "_s + describeException(error));
    }
    alive.check();
    try {
        co_await _secureStore.remove(guestTokenKey());
    } catch (const std::exception &error) {
        diag::print(kAmplifyGuestSessionServiceComponent,
                    u"Removing the guest token failed: "_s + describeException(error));
    }
    alive.check();
    try {
        co_await _storage.remove(guestExpiresAtKey());
    } catch (const std::exception &error) {
        diag::print(kAmplifyGuestSessionServiceComponent,
                    u"Removing the guest session's expiry failed: "_s + describeException(error));
    }
}
