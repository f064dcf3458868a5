#include "core/composition_lifetime.h"

#include <utility>

CompositionLifetime::Subscription::Subscription(CompositionLifetime *owner, std::uint64_t id)
    : _owner(owner), _ownerExists(owner->_exists.watch()), _id(id) {}

CompositionLifetime::Subscription::Subscription(Subscription &&other) noexcept
    : _owner(std::exchange(other._owner, nullptr)),
      _ownerExists(other._ownerExists),
      _id(other._id) {}

CompositionLifetime::Subscription &CompositionLifetime::Subscription::operator=(
    Subscription &&other) noexcept {
    if (this != &other) {
        reset();
        _owner = std::exchange(other._owner, nullptr);
        _ownerExists = other._ownerExists;
        _id = other._id;
    }
    return *this;
}

void CompositionLifetime::Subscription::reset() {
    // The composition may be gone; a hook that already ran is no longer in the map.
    if (_owner != nullptr && _ownerExists && _ownerExists->alive()) _owner->_hooks.erase(_id);
    _owner = nullptr;
}

CompositionLifetime::Subscription CompositionLifetime::onRelease(std::function<void()> hook) {
    if (isReleased()) return {};
    const std::uint64_t id = ++_next;
    _hooks.emplace(id, std::move(hook));
    return {this, id};
}

void CompositionLifetime::release() {
    if (isReleased()) return;
    _lifetime.release();
    // One hook at a time leaves the map before it runs: a hook that ends another
    // subscription erases that one's hook, which then never runs on a freed object.
    while (!_hooks.empty()) {
        auto node = _hooks.extract(_hooks.begin());
        node.mapped()();
    }
}
