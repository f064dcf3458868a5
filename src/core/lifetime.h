#pragma once

#include <memory>

#include "core/exceptions.h"

// A member coroutine's object may go away while the coroutine waits (a restart releases the
// whole composition with requests in flight). The coroutine takes a watch before its first
// co_await and checks it after every co_await that is followed by a use of the object.
class Lifetime final {
public:
    class Watch final {
    public:
        [[nodiscard]] bool alive() const { return !_token.expired(); }
        // Throws ReleasedError when the object is gone.
        void check() const;

    private:
        friend class Lifetime;
        explicit Watch(std::weak_ptr<const int> token) : _token(std::move(token)) {}
        std::weak_ptr<const int> _token;
    };

    Lifetime() = default;
    Lifetime(const Lifetime &) = delete;
    Lifetime &operator=(const Lifetime &) = delete;

    [[nodiscard]] Watch watch() const { return Watch(_token); }
    // Ends the lifetime before the object goes: every watch taken, and every one taken later,
    // fails its check from now on.
    void release() { _token.reset(); }

private:
    std::shared_ptr<const int> _token = std::make_shared<const int>(0);
};

// What a coroutine raises when its object was released while it waited.
class ReleasedError final : public StateError {
public:
    ReleasedError() : StateError(QStringLiteral("Released while a call was running")) {}
};

inline void Lifetime::Watch::check() const {
    if (!alive()) throw ReleasedError();
}
