#pragma once

#include <QString>

#include "core/date_time.h"

// One line of a live tutor conversation.
struct TranscriptMessage {
    static constexpr QStringView kUser = u"user";
    static constexpr QStringView kAi = u"ai";

    QString speaker;  // kUser or kAi
    // As the engine delivered it, untrimmed.
    QString text;
    // When the line was added, in local time.
    DateTime timestamp;

    [[nodiscard]] QString toString() const;
    bool operator==(const TranscriptMessage &) const = default;
};

[[nodiscard]] size_t qHash(const TranscriptMessage &value, size_t seed = 0) noexcept;
