#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "core/date_time.h"
#include "domain/cefr_level.h"
#include "domain/learning_progress.h"
#include "domain/quota_status.h"
#include "domain/roadmap.h"
#include "domain/roadmap_rules.h"

struct RoadmapState;

// The dashboard's decisions that need no screen: layouts, the next step, the path figures,
// the badges' celebrations, the word of the day and the pop-up triggers.
namespace DashboardRules {

// From the window's logical width, never the space beside the shell's sidebar.
enum class WidthClass { mobile, tablet, desktop };
[[nodiscard]] WidthClass widthClassFor(int windowWidth);

// The learning grid's cells: columns, the cell size and the gap, for the width it receives.
struct GridGeometry {
    int columns = 2;
    int cellWidth = 0;
    int cellHeight = 0;
    int gap = 0;
    bool operator==(const GridGeometry &) const = default;
};
[[nodiscard]] GridGeometry learningGridGeometry(WidthClass widthClass, int availableWidth);
// The welcome card's stat tiles: 4 in a row from 560 on, else 2.
[[nodiscard]] int statTilesPerRow(int rowWidth);

// Where the learner resumes: the first unfinished step, or, in a completed step, its first
// unfinished mandatory satellite, else its first unfinished satellite of any kind.
[[nodiscard]] std::optional<NextActivity> resumeBookmark(const Roadmap &roadmap);

// What the next-step button shows. A text is a translation key unless `titleIsKey` is false.
struct NextStepButton {
    QString captionKey;
    QString title;
    bool titleIsKey = true;
    bool loading = false;
    bool operator==(const NextStepButton &) const = default;
};
[[nodiscard]] NextStepButton nextStepButton(const RoadmapState &state, bool mobile);

// The other providers as names: "Google", "Apple", "Facebook", anything else
// "email & password"; repeats dropped, first appearance kept, joined by ", ".
[[nodiscard]] QString providerNames(const QStringList &providers);

// One stop of the dashboard's tour: the card it focuses, its texts and where they stand.
struct CoachStop {
    QString id;
    QString titleKey;
    QString bodyKey;
    bool above = false;
    bool last = false;
    bool operator==(const CoachStop &) const = default;
};
inline constexpr int kCoachStopRadius = 24;
// The tour's stops in order: the wide layouts end on the memory card, the mobile one visits
// the roadmap before the tutor and ends on the bottom bar.
[[nodiscard]] QList<CoachStop> coachStops(bool mobile);

// The path's five levels A1 to C1 and their colours.
inline constexpr int kPathLevels = 5;
[[nodiscard]] QColor levelColor(int levelIndex);
// The roadmap's level, else its current level, else the profile's; A1 when none reads.
[[nodiscard]] CefrLevel currentLevel(const std::optional<Roadmap> &roadmap,
                                     const std::optional<QString> &profileLevel);

struct PathOverview {
    int levelIndex = 0;
    qint64 stepsPerLevel = 15;
    qint64 completedInLevel = 0;
    qint64 overallCurrent = 0;
    qint64 overallTotal = 75;
    // The ring's fill, 1 when the level has no steps.
    double ringFraction = 0;
    bool operator==(const PathOverview &) const = default;
};
[[nodiscard]] PathOverview pathOverview(const std::optional<Roadmap> &roadmap,
                                        const std::optional<QString> &profileLevel);
// A stepper node at or before the current level is reached; the connector after node i is
// coloured when i is below the current level.
[[nodiscard]] bool stepperNodeReached(int node, int levelIndex);
[[nodiscard]] bool stepperConnectorColoured(int leftNode, int levelIndex);

struct GoalProgress {
    QString goalLabel;
    double fraction = 0;
    int percent = 0;
    bool operator==(const GoalProgress &) const = default;
};
[[nodiscard]] GoalProgress goalProgress(const std::optional<Roadmap> &roadmap,
                                        const std::optional<QString> &profileLevel);

// Seven bar heights as fractions of the chart: an empty day keeps a 5 % stub, a day with
// reviews at least 10 %.
[[nodiscard]] std::array<double, 7> forecastBarHeights(const QList<qint64> &forecast);

struct QuotaUsage {
    int percent = 0;
    double fraction = 0;
    bool exceeded = false;
    bool operator==(const QuotaUsage &) const = default;
};
[[nodiscard]] QuotaUsage quotaUsage(const std::optional<QuotaStatus> &status);
// Red when exceeded, else cyan for the theme.
[[nodiscard]] QColor quotaColor(bool exceeded, bool dark);

// The six known badges in display order, and their look.
struct BadgeSpec {
    QString id;
    QString icon;
    QColor color;
};
[[nodiscard]] const QList<BadgeSpec> &knownBadges();
// A known badge's spec, else the trophy in indigo.
[[nodiscard]] BadgeSpec badgeSpec(const QString &id);
// Every distinct earned id counts, known or not.
[[nodiscard]] int earnedBadgeCount(const QList<Badge> &badges);

// What a look at the badges decides: which to celebrate, in list order, and the seen set to
// store first (none when nothing new was seen).
struct BadgeCelebration {
    QStringList fresh;
    std::optional<QSet<QString>> storeSeen;
    bool operator==(const BadgeCelebration &) const = default;
};
inline constexpr qint64 kFreshBadgeMicros = 12LL * 3600 * 1000 * 1000;
[[nodiscard]] BadgeCelebration celebrateBadges(const QList<Badge> &badges,
                                               const QSet<QString> &seen, const DateTime &now);

// The pool's entry for a local calendar day: the days since 1 January of that year, modulo
// the pool's size; none for an empty pool.
[[nodiscard]] std::optional<int> wordOfTheDayIndex(const QDate &localDate, int poolSize);
// The word's IPA between exactly one pair of slashes.
[[nodiscard]] QString ipaText(const QString &ipa);

// A congratulation the dashboard shows over itself.
struct Motivation {
    enum class Type { streakMilestone, levelUp };
    Type type = Type::streakMilestone;
    QString title;
    QString message;
    bool operator==(const Motivation &) const = default;
};
[[nodiscard]] QColor motivationAccent(Motivation::Type type);
// What a new progress value raises against the previous one: a streak that rose to a new
// multiple of three, then a rise of level.
[[nodiscard]] QList<Motivation> motivationsFor(const LearningProgress &previous,
                                               const LearningProgress &next);

// The mobile daily goal bar: today's XP over 50, kept between a 1 % sliver and full.
inline constexpr qint64 kDailyGoalXp = 50;
[[nodiscard]] double dailyGoalFraction(qint64 todayXp);

}  // namespace DashboardRules
