#include "core/composition_lifetime.h"

#include <utility>

CompositionLifetime::Subscription::Subscription(CompositionLifetime *owner, std::uint64_t id)
    : _owner(owner), _alive(owner->watch()), _id(id) {}

CompositionLifetime::Subscription::Subscription(Subscription &&other) noexcept
    : _owner(std::exchange(other._owner, nullptr)), _alive(other._alive), _id(other._id) {}

CompositionLifetime::Subscription &CompositionLifetime::Subscription::operator=(
    Subscription &&other) noexcept {
    if (this != &other) {
        reset();
        _owner = std::exchange(other._owner, nullptr);
        _alive = other._alive;
        _id = other._id;
    }
    return *this;
}

void CompositionLifetime::Subscription::reset() {
    // A released composition has dropped its hooks already, and may be gone.
    if (_owner != nullptr && _alive && _alive->alive()) _owner->_hooks.erase(_id);
    _owner = nullptr;
}

CompositionLifetime::Subscription CompositionLifetime::onRelease(std::function<void()> hook) {
    if (_released) return {};
    const std::uint64_t id = ++_next;
    _hooks.emplace(id, std::move(hook));
    return {this, id};
}

void CompositionLifetime::release() {
    if (_released) return;
    _released = true;
    _lifetime.release();
    // A hook may end other subscriptions; they find the composition released and leave the
    // taken list alone.
    const auto hooks = std::exchange(_hooks, {});
    for (const auto &[id, hook] : hooks) hook();
}
