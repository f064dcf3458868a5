#pragma once

#include <QJsonObject>
#include <QString>

#include "core/date_time.h"

// The placement estimate kept in the preferences as JSON: a CEFR band with a confidence
// and the time it was recorded (universal time).
struct StoredLevelEstimate {
    QString cefrBand;
    QString confidence;
    DateTime recordedAt;

    // "cefrBand" and "confidence" are required texts; "recordedAt" a required ISO-8601 text.
    // Anything missing or mistyped raises FormatException.
    [[nodiscard]] static StoredLevelEstimate fromJson(const QJsonObject &json);
    // A band "A1" to "C1" and a confidence "low", "medium" or "high", case counting.
    [[nodiscard]] bool isValid() const;
    [[nodiscard]] QString toString() const;
};
