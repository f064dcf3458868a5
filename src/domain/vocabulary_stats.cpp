/*
 * Keeps running vocabulary figures from which a snapshot can be taken at any time. Adding and
 * removing share one counting routine with a step of 1 or -1, so a row must be removed with the
 * same values it was added with. The day limits are fixed at construction; when isFor turns false,
 * a new tally is needed.
 */
#include "domain/vocabulary_stats.h"

#include <QDate>
#include <QDateTime>
#include <QHashFunctions>
#include <QStringList>

#include "core/ordered_json.h"
#include "domain/record_text.h"

namespace {

constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

}  // namespace

QString VocabularyStats::toString() const {
    QStringList forecast;
    for (const qint64 count : dueForecast) forecast.append(QString::number(count));
    return RecordText(u"VocabularyStats")
        .field(u"learningCount", learningCount)
        .field(u"masteredCount", masteredCount)
        .field(u"retentionPercent", retentionPercent)
        .field(u"dueForecast", forecast)
        .toString();
}

size_t qHash(const VocabularyStats &v, size_t seed) noexcept {
    seed = qHashMulti(seed, v.learningCount, v.masteredCount, v.retentionPercent);
    return qHashRange(v.dueForecast.begin(), v.dueForecast.end(), seed);
}

VocabularyStatsTally::VocabularyStatsTally(const DateTime &now) {
    const QDate today = now.toLocal().date();
    for (int day = 0; day <= kDays; ++day)
        _midnights[static_cast<size_t>(day)] = today.addDays(day).startOfDay().toSecsSinceEpoch();
    for (int day = 0; day < kDays; ++day) {
        // Normally day 1 gets slot 0 and day 7 slot 6, while today and days 8 and 9 get -1. If day
        // 3 has 23 hours, day 4 starts after 95 hours, and 95 / 24 gives 3, so both share slot 2
        // and day 8 moves into slot 6.
        const std::int64_t distance =
            (_midnights[static_cast<size_t>(day)] - _midnights[0]) / kSecondsPerDay;
        _slot[static_cast<size_t>(day)] =
            distance >= 1 && distance <= 7 ? static_cast<int>(distance - 1) : -1;
    }
}

void VocabularyStatsTally::add(qint64 interval, double easeFactor,
                               std::optional<std::int64_t> nextReviewSeconds) {
    count(interval, easeFactor, nextReviewSeconds, 1);
}

void VocabularyStatsTally::remove(qint64 interval, double easeFactor,
                                  std::optional<std::int64_t> nextReviewSeconds) {
    count(interval, easeFactor, nextReviewSeconds, -1);
}

bool VocabularyStatsTally::isFor(const DateTime &now) const {
    return now.toLocal().date().startOfDay().toSecsSinceEpoch() == _midnights[0];
}

void VocabularyStatsTally::count(qint64 interval, double easeFactor,
                                 std::optional<std::int64_t> nextReviewSeconds, qint64 step) {
    // Intervals 1 to 21 are learning, 22 and up mastered. Interval 0 enters neither, nor the
    // retention base, but can still count in the forecast below.
    if (interval >= 1) {
        if (interval >= 22)
            _mastered += step;
        else
            _learning += step;
        _reviewed += step;
        if (easeFactor > 2.5) _retained += step;
    }
    if (!nextReviewSeconds) return;
    const std::int64_t at = *nextReviewSeconds;
    if (at < _midnights[0] || at >= _midnights[kDays]) return;
    for (size_t day = 0; day < static_cast<size_t>(kDays); ++day) {
        // The first midnight after the instant ends its day, so a review exactly at midnight
        // belongs to the day that starts then.
        if (at < _midnights[day + 1]) {
            if (_slot[day] >= 0) _forecast[static_cast<size_t>(_slot[day])] += step;
            return;
        }
    }
}

// With 2 of 3 reviewed words retained, (400 + 3) / 6 gives 67. The zero case avoids a division by
// zero.
VocabularyStats VocabularyStatsTally::result() const {
    VocabularyStats stats;
    stats.learningCount = _learning;
    stats.masteredCount = _mastered;
    // Rounded half away from zero, in integers so 12.5 is exactly 13.
    stats.retentionPercent = _reviewed == 0 ? 0 : (200 * _retained + _reviewed) / (2 * _reviewed);
    stats.dueForecast = _forecast;
    return stats;
}
