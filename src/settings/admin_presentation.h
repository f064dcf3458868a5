#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "domain/credit_request_summary.h"

// What the admin tab writes, as plain functions of the holders' states.
namespace AdminPresentation {

inline constexpr int kLargestShown = 5;
inline constexpr int kGrantTiers[] = {5, 10};

// "$" and the amount in fixed-point notation, no grouping: money(1.5, 2) is "$1.50".
[[nodiscard]] QString money(double amount, int decimals);
// The greatest key compared as text: "2025-06-10" after "2025-06-09", but "9" after "10".
[[nodiscard]] std::optional<QString> latestKey(const QStringList &keys);
// The amount's part of the whole, 0 when the whole is not above 0; may exceed 1.
[[nodiscard]] double share(double amount, double whole);
// "$0.123 (12.3%)".
[[nodiscard]] QString barAmountText(double amount, double whole);
// The `count` largest entries, largest first.
[[nodiscard]] QList<std::pair<QString, double>> largest(const QMap<QString, double> &map,
                                                        int count = kLargestShown);
// A month's cost per user to 3 decimals; a month without users counts one.
[[nodiscard]] QString monthlyAverage(double totalCost, std::int64_t userCount);

enum class ChipKind { granted, closed, other };
[[nodiscard]] ChipKind chipKind(const QString &status);
// Only a request that is exactly "pending" can be granted.
[[nodiscard]] bool isGrantable(const CreditRequestSummary &request);
// The e-mail, or the user id when there is none.
[[nodiscard]] QString requestTitle(const CreditRequestSummary &request);
// "2025-06-14 09:05 • desktop • reason" in local time, empty parts left out.
[[nodiscard]] QString requestSubtitle(const CreditRequestSummary &request);
// "Granted €5 to a@x.com".
[[nodiscard]] QString grantedMessage(int tier, const CreditRequestSummary &request);
inline const QString kGrantFailedMessage = QStringLiteral("Grant failed — try again");

}  // namespace AdminPresentation
