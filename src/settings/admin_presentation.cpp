/*
 * Turns amounts, cost maps and credit requests into the texts, shares and orderings of the admin
 * view. The functions keep no state and depend on their arguments alone, except that a request's
 * time also follows the machine's time zone. barAmountText is built from money and share, and
 * grantedMessage from requestTitle, so a change to one of these shows in the composed text as
 * well.
 */
#include "settings/admin_presentation.h"

#include <QDateTime>
#include <algorithm>

namespace AdminPresentation {

QString money(double amount, int decimals) { return u'$' + QString::number(amount, 'f', decimals); }

std::optional<QString> latestKey(const QStringList &keys) {
    if (keys.isEmpty()) return std::nullopt;
    // The empty case has to return first, because max_element would give end() here and
    // dereferencing that is undefined.
    return *std::max_element(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
}

// The comparison also sends a negative or NaN whole to 0, so no division by zero reaches the
// percentage text.
double share(double amount, double whole) { return whole > 0 ? amount / whole : 0.0; }

QString barAmountText(double amount, double whole) {
    return money(amount, 3) + u" (" + QString::number(share(amount, whole) * 100, 'f', 1) + u"%)";
}

QList<std::pair<QString, double>> largest(const QMap<QString, double> &map, int count) {
    QList<std::pair<QString, double>> entries;
    for (auto it = map.begin(); it != map.end(); ++it) entries.append({it.key(), *it});
    // The map hands over its entries in key order and the sort is stable, so equal amounts stay in
    // ascending key order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    return entries.mid(0, count);
}

QString monthlyAverage(double totalCost, std::int64_t userCount) {
    const double users = userCount > 0 ? static_cast<double>(userCount) : 1.0;
    return QString::number(totalCost / users, 'f', 3);
}

ChipKind chipKind(const QString &status) {
    if (status == u"granted") return ChipKind::granted;
    if (status == u"closed") return ChipKind::closed;
    return ChipKind::other;
}

bool isGrantable(const CreditRequestSummary &request) { return request.status == u"pending"; }

QString requestTitle(const CreditRequestSummary &request) {
    return request.email.value_or(request.userId);
}

QString requestSubtitle(const CreditRequestSummary &request) {
    QStringList parts;
    const QDateTime local = request.requestedAt.toQDateTime().toLocalTime();
    parts.append(QString::number(local.date().year()) + u'-' +
                 local.toString(QStringLiteral("MM-dd HH:mm")));
    if (request.platform && !request.platform->isEmpty()) parts.append(*request.platform);
    if (request.reason && !request.reason->isEmpty()) parts.append(*request.reason);
    return parts.join(u" • ");
}

QString grantedMessage(int tier, const CreditRequestSummary &request) {
    return u"Granted €" + QString::number(tier) + u" to " + requestTitle(request);
}

}  // namespace AdminPresentation
