/*
 * Scores, prints and runs tasks for both session holders without keeping any state.
 */
#include "listening/session_rules.h"

#include <QStringList>
#include <cmath>
#include <exception>

#include "core/slot_guard.h"

using namespace Qt::StringLiterals;

namespace SessionRules {

qint64 wholePercent(qint64 part, qint64 whole) {
    // Also keeps the division below from meeting a zero; 1 of 8 is 12.5 and gives 13.
    if (whole <= 0) return 0;
    return std::lround(static_cast<double>(part) / static_cast<double>(whole) * 100.0);
}

QString chosenOptionsText(const QList<std::optional<qint64>> &answers) {
    QStringList parts;
    for (const std::optional<qint64> &answer : answers)
        parts.append(answer ? QString::number(*answer) : u"null"_s);
    return u'[' + parts.join(u", ") + u']';
}

QCoro::Task<> unattended(QStringView component, QCoro::Task<> task) {
    // Copied before the first wait, as the viewed text may be gone when the task fails.
    const QString name = component.toString();
    try {
        co_await std::move(task);
    } catch (...) {
        reportEscapedException(name, std::current_exception());
    }
}

}  // namespace SessionRules
