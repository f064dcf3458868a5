/*
 * Works out what the settings screen shows from plain numbers and flags: tabs, layout sizes, time
 * text and storage figures. The functions keep no changing state and can be called in any order.
 * Out-of-range input is mostly clamped or given a fallback.
 */
#include "settings/settings_page_rules.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace SettingsRules {

// A tester sees 0, 1, 3 and 5; an admin also sees 4.
QList<int> visibleTabs(bool isAdmin, bool isTester) {
    QList<int> tabs{kGeneralTab, kLearningTab, kStorageTab};
    if (isAdmin) tabs.append(kAdminTab);
    if (isAdmin || isTester) tabs.append(kDeveloperTab);
    return tabs;
}

TabView viewForIndex(int index, bool isAdmin, bool isTester) {
    switch (index) {
        case kLearningTab:
            return TabView::learning;
        case kStorageTab:
            return TabView::storage;
        case kAdminTab:
            // The role is tested again, so an index kept from before a role was lost falls back to
            // the general view.
            return isAdmin ? TabView::admin : TabView::general;
        case kDeveloperTab:
            return isAdmin || isTester ? TabView::developer : TabView::general;
        default:
            return TabView::general;
    }
}

WidthClass widthClassOf(int windowWidth) {
    // Upper limits are exclusive and tested in rising order: 479 is phone, 480 is narrow.
    if (windowWidth < 480) return WidthClass::phone;
    if (windowWidth < 768) return WidthClass::narrow;
    if (windowWidth < 900) return WidthClass::standard;
    return WidthClass::desktop;
}

Padding paddingOf(WidthClass widthClass) {
    switch (widthClass) {
        case WidthClass::phone:
            // The floating bottom bar covers the last 52 points.
            return {8, 8, 52};
        case WidthClass::narrow:
            return {12, 16, 16};
        case WidthClass::standard:
        case WidthClass::desktop:
            break;
    }
    return {16, 16, 16};
}

bool isCompact(int windowWidth) { return windowWidth < 600; }
bool isWide(int windowWidth) { return windowWidth >= 900; }

QString reminderTimeText(int minuteOfDay) {
    const int minute = std::clamp(minuteOfDay, 0, 1439);
    const int hour = minute / 60;
    // Minute 0 is hour 0 and shows as 12:00 AM; minute 780 is hour 13 and shows as 1:00 PM.
    const int shownHour = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(shownHour)
        .arg(minute % 60, 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

bool confirmationMatches(const QString &typed, const QString &word) {
    return typed.trimmed().toUpper() == word.toUpper();
}

QString byteText(std::int64_t bytes, int largestUnit) {
    if (bytes <= 0) return QStringLiteral("0 B");
    static const char *const kUnits[] = {"B", "KB", "MB", "GB"};
    const int bitLength = std::bit_width(static_cast<std::uint64_t>(bytes));
    // Ten bits make one unit step: 1023 has 10 bits and stays in B, while 1536 has 11 and gives
    // 1.5 KB. The cap keeps larger counts in the largest unit allowed.
    const int unit = std::clamp((bitLength - 1) / 10, 0, std::clamp(largestUnit, 0, 3));
    const double value = static_cast<double>(bytes) / std::ldexp(1.0, 10 * unit);
    return QString::number(value, 'f', 1) + u' ' + QLatin1String(kUnits[unit]);
}

BarParts storageBar(std::int64_t downloads, std::int64_t cache, std::int64_t total) {
    const auto thousandths = [total](std::int64_t part) {
        if (total < 1 || part <= 0) return 0;
        return static_cast<int>(part * 1000 / total);
    };
    const int downloadParts = thousandths(downloads);
    const int cacheParts = thousandths(cache);
    // Cut remainders go to the track: two thirds of 333 leave 334. With 700 and 500 of 1000 the
    // rest is -200, so the track becomes 0.
    return {downloadParts, cacheParts, std::clamp(1000 - downloadParts - cacheParts, 0, 1000)};
}

const QList<int> &dailyGoalChoices() {
    static const QList<int> choices{5, 10, 15, 20, 30, 45, 60};
    return choices;
}

}  // namespace SettingsRules
