#pragma once

#include <QList>
#include <QString>
#include <cstdint>

// The settings screen's rules that need no widget: which tabs show, the width classes, the
// reminder time text, the typed confirmation and the storage figures.
namespace SettingsRules {

// The tab indices; 2 names no tab.
inline constexpr int kGeneralTab = 0;
inline constexpr int kLearningTab = 1;
inline constexpr int kStorageTab = 3;
inline constexpr int kAdminTab = 4;
inline constexpr int kDeveloperTab = 5;

enum class TabView { general, learning, storage, admin, developer };

// The indices of the tabs a user sees, in the order they are listed.
[[nodiscard]] QList<int> visibleTabs(bool isAdmin, bool isTester);
// The view shown for an index: the general view for every index without a visible tab.
[[nodiscard]] TabView viewForIndex(int index, bool isAdmin, bool isTester);

enum class WidthClass { phone, narrow, standard, desktop };

struct Padding {
    int horizontal;
    int top;
    int bottom;
    bool operator==(const Padding &) const = default;
};

[[nodiscard]] WidthClass widthClassOf(int windowWidth);
[[nodiscard]] Padding paddingOf(WidthClass widthClass);
// The tabs' own layout: compact below 600, side by side from 900.
[[nodiscard]] bool isCompact(int windowWidth);
[[nodiscard]] bool isWide(int windowWidth);

// "8:00 PM" for 1200; the minute is clamped to a day first.
[[nodiscard]] QString reminderTimeText(int minuteOfDay);

// Whether the typed text, trimmed and upper-cased, equals the confirmation word upper-cased.
[[nodiscard]] bool confirmationMatches(const QString &typed, const QString &word);

// The largest unit a byte text uses: 2 is MB, 3 is GB.
inline constexpr int kUnitsUpToMb = 2;
inline constexpr int kUnitsUpToGb = 3;
// "0 B", "512.0 B", "1.5 KB", "500.0 MB": the unit follows the count's bit length.
[[nodiscard]] QString byteText(std::int64_t bytes, int largestUnit);

// The storage bar's parts in whole thousandths (cut, not rounded).
struct BarParts {
    int downloads;
    int cache;
    int track;
    bool operator==(const BarParts &) const = default;
};
[[nodiscard]] BarParts storageBar(std::int64_t downloads, std::int64_t cache, std::int64_t total);

// The daily goal choices in minutes, and the goal shown when none is stored.
[[nodiscard]] const QList<int> &dailyGoalChoices();
inline constexpr int kDefaultDailyGoal = 15;

}  // namespace SettingsRules
