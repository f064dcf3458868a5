#pragma once

#include <optional>
#include <utility>

// One field of a copyWith patch: keep the current value (the default), set a new one, or
// clear an optional field to null. Clearing and leaving out are different requests.
struct ClearTag {
    explicit constexpr ClearTag(int) {}
};
inline constexpr ClearTag clear{0};

template <typename T>
struct SetValue {
    T value;
};

template <typename T>
[[nodiscard]] SetValue<std::decay_t<T>> set(T &&value) {
    return {std::forward<T>(value)};
}

template <typename T>
class Patch final {
public:
    Patch() = default;
    Patch(ClearTag) : _kind(Kind::Clear) {}
    template <typename U>
    Patch(SetValue<U> value) : _kind(Kind::Set), _value(T(std::move(value.value))) {}
    // An optional value sets when present and clears when empty.
    Patch(SetValue<std::optional<T>> value)
        : _kind(value.value ? Kind::Set : Kind::Clear), _value(std::move(value.value)) {}

    [[nodiscard]] bool isKeep() const { return _kind == Kind::Keep; }

    [[nodiscard]] std::optional<T> applyTo(const std::optional<T> &current) const {
        switch (_kind) {
            case Kind::Keep:
                return current;
            case Kind::Set:
                return _value;
            case Kind::Clear:
                return std::nullopt;
        }
        return current;
    }
    // For a field that cannot be null, clearing keeps the current value.
    [[nodiscard]] T applyTo(const T &current) const {
        return _kind == Kind::Set ? *_value : current;
    }

private:
    enum class Kind { Keep, Set, Clear };
    Kind _kind = Kind::Keep;
    std::optional<T> _value;
};
