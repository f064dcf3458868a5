#pragma once

#include <QJsonObject>
#include <QString>

#include "core/clock.h"
#include "core/date_time.h"

// The learner's AI usage budget. percentUsed is a fraction: 1.0 means used up.
struct QuotaStatus {
    double spentUsd = 0.0;
    double limitUsd = 0.0;
    double percentUsed = 0.0;
    DateTime resetsAt;
    bool enabled = false;

    // Missing or null keys take the defaults (a missing or unreadable reset time is the
    // decoding moment); a value of the wrong JSON type throws FormatException.
    [[nodiscard]] static QuotaStatus fromJson(const QJsonObject &json,
                                              const Clock &clock = SystemClock::instance());
    // Enforced and used up; a NaN share is never exceeded.
    [[nodiscard]] bool isExceeded() const { return enabled && percentUsed >= 1.0; }
    [[nodiscard]] QString toString() const;
    bool operator==(const QuotaStatus &) const = default;
};

// The answer to a request for more credit.
struct CreditRequestResult {
    bool ok = false;
    bool bonusGranted = false;
    bool alreadyRequestedRecently = false;

    [[nodiscard]] static CreditRequestResult fromJson(const QJsonObject &json);
    [[nodiscard]] QString toString() const;
    bool operator==(const CreditRequestResult &) const = default;
};
