#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// What the listening and reading holders share.
namespace SessionRules {

// A session passes from this score, and counts as partly done from the lower one.
inline constexpr qint64 kPassPercent = 70;
inline constexpr qint64 kPartialPercent = 40;

// part of whole as a whole percentage, halves away from zero; 0 when whole is 0.
[[nodiscard]] qint64 wholePercent(qint64 part, qint64 whole);

// "[1, null, 0]": the chosen option per question, for the states' text forms.
[[nodiscard]] QString chosenOptionsText(const QList<std::optional<qint64>> &answers);

// Runs a task that nobody waits for to its end; what escapes it is logged under `component`.
QCoro::Task<> unattended(QStringView component, QCoro::Task<> task);

}  // namespace SessionRules
