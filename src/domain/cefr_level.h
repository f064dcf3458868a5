#pragma once

#include <QString>
#include <array>
#include <optional>

// The six CEFR levels. Outside this type a level travels as its label ("A1" to "C2").
class CefrLevel final {
public:
    enum Value { a1, a2, b1, b2, c1, c2 };

    constexpr CefrLevel(Value value) : _value(value) {}

    [[nodiscard]] static constexpr std::array<CefrLevel, 6> values() {
        return {CefrLevel(a1), CefrLevel(a2), CefrLevel(b1),
                CefrLevel(b2), CefrLevel(c1), CefrLevel(c2)};
    }
    // Upper-cased and trimmed, then matched against the labels; nothing when none match.
    [[nodiscard]] static std::optional<CefrLevel> tryFromLabel(const std::optional<QString> &label);

    [[nodiscard]] constexpr Value value() const { return _value; }
    // "A1" .. "C2"
    [[nodiscard]] QString label() const;
    // "CefrLevel.b1"
    [[nodiscard]] QString toString() const;

    constexpr bool operator==(const CefrLevel &) const = default;

private:
    Value _value;
};
