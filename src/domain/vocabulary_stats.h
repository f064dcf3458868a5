#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "core/date_time.h"

// The figures of one language's stored words, shown on the dashboard.
struct VocabularyStats {
    qint64 learningCount = 0;
    qint64 masteredCount = 0;
    // 0 to 100
    qint64 retentionPercent = 0;
    // Element i counts the words due on the (i+1)-th calendar day after today.
    std::array<qint64, 7> dueForecast{};

    [[nodiscard]] QString toString() const;
    bool operator==(const VocabularyStats &) const = default;
};

[[nodiscard]] size_t qHash(const VocabularyStats &value, size_t seed = 0) noexcept;

// Counts the figures row by row, so a caller can stream rows without keeping them. The
// calendar days of the forecast are local days, their distance from today counted in whole
// 24-hour spans between local midnights (so a short day of a clock change counts as the
// previous day's distance).
class VocabularyStatsTally final {
public:
    explicit VocabularyStatsTally(const DateTime &now);

    // nextReviewSeconds: whole seconds since the epoch, as the table keeps them.
    void add(qint64 interval, double easeFactor, std::optional<std::int64_t> nextReviewSeconds);
    // Takes back a row added before (a row that changed or went).
    void remove(qint64 interval, double easeFactor, std::optional<std::int64_t> nextReviewSeconds);
    // Whether `now` falls on the local day the tally was made for.
    [[nodiscard]] bool isFor(const DateTime &now) const;
    [[nodiscard]] VocabularyStats result() const;

private:
    void count(qint64 interval, double easeFactor, std::optional<std::int64_t> nextReviewSeconds,
               qint64 step);

    static constexpr int kDays = 10;
    // Local midnights of today and the next kDays days, in seconds since the epoch.
    std::array<std::int64_t, kDays + 1> _midnights{};
    // The forecast slot of each of those days, or -1 when the day is outside the forecast.
    std::array<int, kDays> _slot{};
    qint64 _learning = 0;
    qint64 _mastered = 0;
    qint64 _reviewed = 0;
    qint64 _retained = 0;
    std::array<qint64, 7> _forecast{};
};
