#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/date_time.h"
#include "core/ordered_json.h"

// A flashcard made from a vocabulary word, carrying the word's review state.
struct FlashcardItem {
    QString id;
    QString front;
    QString back;
    QStringList details;
    qint64 interval = 0;
    double easeFactor = 2.5;
    qint64 repetitions = 0;
    std::optional<DateTime> nextReview;
    bool isHardWord = false;

    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    // The next review is compared by instant, whatever its kind.
    bool operator==(const FlashcardItem &other) const;
};

[[nodiscard]] size_t qHash(const FlashcardItem &value, size_t seed = 0) noexcept;
