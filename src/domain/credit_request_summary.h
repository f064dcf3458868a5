#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "core/date_time.h"

// One learner's request for more AI credit, as the administrators list it.
struct CreditRequestSummary {
    QString userId;
    DateTime requestedAt = DateTime::utc(1970, 1, 1);
    std::optional<QString> email;
    std::optional<QString> platform;
    std::optional<QString> reason;
    QString status = QStringLiteral("pending");

    // A member of the wrong JSON type raises FormatException; a time that cannot be read is
    // the start of 1970.
    [[nodiscard]] static CreditRequestSummary fromJson(const QJsonObject &json);
    bool operator==(const CreditRequestSummary &) const = default;
};

// At most this many requests are listed: the first page the backend answers.
inline constexpr int kCreditRequestListLimit = 500;

// The list's order: newest first.
void sortNewestFirst(QList<CreditRequestSummary> &requests);
