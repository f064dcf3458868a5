#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The learner's motivation pick: "travel", "work", "family" or "fun", and what the learner
// works as (used only with "work").
struct MotivationSelection {
    std::optional<QString> code;
    std::optional<QString> profession;

    [[nodiscard]] static const QStringList &codes();

    // A code is set, and "work" comes with a profession that is not blank.
    [[nodiscard]] bool isCommittable() const;
    // A value given replaces the field; one left out (or none) keeps it, so nothing is cleared.
    struct Changes {
        std::optional<QString> code;
        std::optional<QString> profession;
    };
    [[nodiscard]] MotivationSelection copyWith(const Changes &changes) const;

    bool operator==(const MotivationSelection &) const = default;
};
