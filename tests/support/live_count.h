#pragma once

#include <memory>
#include <utility>

// Adds one to a shared count while it lives, such as a request in flight or a sleep under way
// inside a coroutine; the count outlives the object that reads it, so a coroutine may outlive
// that object.
class LiveCount final {
public:
    explicit LiveCount(std::shared_ptr<int> count) : _count(std::move(count)) { ++*_count; }
    ~LiveCount() { --*_count; }
    LiveCount(const LiveCount &) = delete;
    LiveCount &operator=(const LiveCount &) = delete;

private:
    std::shared_ptr<int> _count;
};
