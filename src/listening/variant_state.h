#pragma once

#include <variant>

// A screen state that is exactly one of its variants, with value equality over the variant held.
template <typename... Kinds>
struct VariantState {
    std::variant<Kinds...> value;

    template <typename Kind>
    [[nodiscard]] const Kind *as() const {
        return std::get_if<Kind>(&value);
    }
    template <typename Kind>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<Kind>(value);
    }

    bool operator==(const VariantState &) const = default;
};
