#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "core/lifetime.h"

// The lifetime of one composition. Every wait of the composition (a sleep, a request, a
// preference save, a database job) watches it, and once it is released each of those waits
// ends by raising ReleasedError - pending ones on the next turn of the event loop, later ones
// at once - so no chain resumes into the services the composition frees after that.
class CompositionLifetime final {
public:
    // What a pending wait does when the composition is released: wake its caller. Dropping
    // the subscription (the wait ended by itself) forgets the hook; it may outlive the
    // composition.
    class Subscription final {
    public:
        Subscription() = default;
        Subscription(Subscription &&other) noexcept;
        Subscription &operator=(Subscription &&other) noexcept;
        Subscription(const Subscription &) = delete;
        Subscription &operator=(const Subscription &) = delete;
        ~Subscription() { reset(); }
        void reset();

    private:
        friend class CompositionLifetime;
        Subscription(CompositionLifetime *owner, std::uint64_t id);
        CompositionLifetime *_owner = nullptr;
        std::optional<Lifetime::Watch> _ownerExists;
        std::uint64_t _id = 0;
    };

    CompositionLifetime() = default;
    CompositionLifetime(const CompositionLifetime &) = delete;
    CompositionLifetime &operator=(const CompositionLifetime &) = delete;
    ~CompositionLifetime() { release(); }

    [[nodiscard]] Lifetime::Watch watch() const { return _lifetime.watch(); }
    [[nodiscard]] bool isReleased() const { return !_lifetime.watch().alive(); }
    // After a release the hook is not kept and the subscription is empty.
    [[nodiscard]] Subscription onRelease(std::function<void()> hook);
    // Runs every hook once; later calls do nothing. A hook that drops another subscription
    // takes that one's hook out before it runs.
    void release();

private:
    Lifetime _lifetime;
    // Ends with the object, not with the release: subscriptions dropped while the hooks run
    // still remove theirs.
    Lifetime _exists;
    std::uint64_t _next = 0;
    std::map<std::uint64_t, std::function<void()>> _hooks;
};
