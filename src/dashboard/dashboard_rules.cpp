/*
 * Turns roadmap, profile, quota, badge and progress data into the plain values the dashboard
 * draws. The functions keep no state between calls and store nothing, so the caller must hold the
 * previous progress and the seen badges and pass them in. The resume bookmark decides the
 * next-step button's title, and the path overview and goal card share one level lookup and one
 * count of finished steps. Sizes and fractions are clamped here, so empty or missing data still
 * gives drawable numbers.
 */
#include "dashboard/dashboard_rules.h"

#include <algorithm>
#include <cmath>

#include "roadmap/roadmap_state.h"

using namespace Qt::StringLiterals;

namespace DashboardRules {

namespace {

const QString kCompleted = u"completed"_s;

// Counts by the shared completion predicate, not by the status text alone that the resume bookmark
// compares.
qint64 fullyCompleteSteps(const Roadmap &roadmap) {
    return std::count_if(roadmap.steps.cbegin(), roadmap.steps.cend(),
                         RoadmapStepCompletion::isFullyComplete);
}

}  // namespace

// The bounds are exclusive: 599 is mobile, 600 is already tablet and 1280 is desktop.
WidthClass widthClassFor(int windowWidth) {
    if (windowWidth < 600) return WidthClass::mobile;
    if (windowWidth < 1280) return WidthClass::tablet;
    return WidthClass::desktop;
}

// Tile width is what remains after the gaps, split evenly and rounded down: on desktop 1000 gives
// (1000 - 2 * 16) / 3 = 322. The floor at 0 keeps a width narrower than its gaps from going
// negative.
GridGeometry learningGridGeometry(WidthClass widthClass, int availableWidth) {
    if (widthClass == WidthClass::mobile)
        return {2, std::max(0, (availableWidth - 12) / 2), 100, 12};
    const int columns = widthClass == WidthClass::desktop ? 3 : 2;
    return {columns, std::max(0, (availableWidth - (columns - 1) * 16) / columns), 220, 16};
}

int statTilesPerRow(int rowWidth) { return rowWidth >= 560 ? 4 : 2; }

// Returns the first unfinished item in roadmap order, or nothing when there are no steps or all is
// completed. A step's satellites are looked at only once the step itself is completed, and any
// satellite still open there, even an optional one, comes before the next step.
std::optional<NextActivity> resumeBookmark(const Roadmap &roadmap) {
    for (qsizetype i = 0; i < roadmap.steps.size(); ++i) {
        const RoadmapStep &step = roadmap.steps[i];
        if (step.status != kCompleted) return NextActivity{i, std::nullopt};
        if (!step.satelliteSteps) continue;
        const QList<RoadmapSatelliteStep> &satellites = *step.satelliteSteps;
        for (qsizetype j = 0; j < satellites.size(); ++j)
            if (satellites[j].isMandatory && satellites[j].status != kCompleted)
                return NextActivity{i, j};
        // Reached only when no mandatory satellite is open, so a mandatory one at index 2 wins
        // over an optional one at index 0.
        for (qsizetype j = 0; j < satellites.size(); ++j)
            if (satellites[j].status != kCompleted) return NextActivity{i, j};
    }
    return std::nullopt;
}

// The title is settled in stages, later ones overriding earlier ones, and titleIsKey has to change
// along with it: true for a translation key, false for text taken from the roadmap itself.
NextStepButton nextStepButton(const RoadmapState &state, bool mobile) {
    NextStepButton button;
    button.loading = state.isLoading || state.loadingStepIndex.has_value();
    QString title = u"dashboard.welcome_card.start_journey"_s;
    bool titleIsKey = true;
    if (state.roadmap && !state.roadmap->steps.isEmpty()) {
        const std::optional<NextActivity> bookmark = resumeBookmark(*state.roadmap);
        if (!bookmark) {
            // The roadmap has steps but none is open, so the level is done; a roadmap without
            // steps keeps the start-journey title.
            title = u"dashboard.welcome_card.start_next_level"_s;
        } else {
            const RoadmapStep &step = state.roadmap->steps.at(bookmark->stepIndex);
            titleIsKey = false;
            title = step.title;
            if (bookmark->satelliteIndex) {
                const QString &satellite = step.satelliteSteps->at(*bookmark->satelliteIndex).title;
                // An untitled satellite falls back to its parent step's title, so the button is
                // not left blank.
                if (!satellite.isEmpty()) title = satellite;
            }
        }
    }
    if (mobile) {
        button.captionKey = u"dashboard.welcome_card.next_step"_s;
    } else {
        button.captionKey = state.roadmap ? u"dashboard.welcome_card.no_active_lesson"_s
                                          : u"dashboard.welcome_card.no_active_path"_s;
        if (!state.roadmap) {
            title = u"dashboard.welcome_card.ready_to_start"_s;
            titleIsKey = true;
        }
    }
    // Must stay the last override, so that loading hides whatever title was chosen above.
    if (button.loading) {
        title = u"dashboard.welcome_card.loading"_s;
        titleIsKey = true;
    }
    button.title = title;
    button.titleIsKey = titleIsKey;
    return button;
}

// Any provider not named here counts as email and password, and repeats collapse: google,
// password, google gives "Google, email & password". The order of first appearance is kept, and an
// empty list gives an empty string.
QString providerNames(const QStringList &providers) {
    QStringList names;
    for (const QString &provider : providers) {
        QString name = u"email & password"_s;
        if (provider == u"google") name = u"Google"_s;
        if (provider == u"apple") name = u"Apple"_s;
        if (provider == u"facebook") name = u"Facebook"_s;
        if (!names.contains(name)) names.append(name);
    }
    return names.join(u", "_s);
}

// The stop's id and its translation part are separate and may differ, as with aiTutor and tutor.
// Mobile visits the roadmap before the tutor and ends on the bottom bar, which the wider layouts
// replace with the flashcard figures.
QList<CoachStop> coachStops(bool mobile) {
    const auto stop = [](const QString &id, const QString &part, bool above, bool last) {
        const QString prefix = u"dashboard.coach."_s + part;
        return CoachStop{id, prefix + u".title"_s, prefix + u".body"_s, above, last};
    };
    const CoachStop welcome = stop(u"welcome"_s, u"welcome"_s, false, false);
    const CoachStop tutor = stop(u"aiTutor"_s, u"tutor"_s, false, false);
    const CoachStop roadmap = stop(u"roadmap"_s, u"roadmap"_s, false, false);
    if (mobile) return {welcome, roadmap, tutor, stop(u"bottomNav"_s, u"nav"_s, true, true)};
    return {welcome, tutor, roadmap, stop(u"flashcardStats"_s, u"flashcards"_s, true, true)};
}

QColor levelColor(int levelIndex) {
    static constexpr std::array<QRgb, kPathLevels> colors{0xFF10B981, 0xFF06B6D4, 0xFF3B82F6,
                                                          0xFF8B5CF6, 0xFFF59E0B};
    // The table holds alpha in its top byte, so fromRgba is needed to read it; the clamp keeps an
    // out-of-range level from making at() throw.
    return QColor::fromRgba(colors.at(std::clamp(levelIndex, 0, kPathLevels - 1)));
}

// The roadmap's CEFR level wins over its current level, and both win over the profile's. Only the
// winning label is parsed: if it is not a known level the result is A1, without trying the next
// source.
CefrLevel currentLevel(const std::optional<Roadmap> &roadmap,
                       const std::optional<QString> &profileLevel) {
    std::optional<QString> label = profileLevel;
    if (roadmap && roadmap->cefrLevel)
        label = roadmap->cefrLevel;
    else if (roadmap && roadmap->currentLevel)
        label = roadmap->currentLevel;
    return CefrLevel::tryFromLabel(label).value_or(CefrLevel::a1);
}

// Overall progress counts every level below the current one as finished and gives all five the
// same length: level index 2 with 15 steps, 4 of them complete, gives 2 * 15 + 4 = 34 of 75.
PathOverview pathOverview(const std::optional<Roadmap> &roadmap,
                          const std::optional<QString> &profileLevel) {
    PathOverview overview;
    overview.levelIndex =
        std::clamp(static_cast<int>(currentLevel(roadmap, profileLevel).value()), 0, 4);
    overview.stepsPerLevel = 15;
    if (roadmap && roadmap->totalStepsInLevel)
        overview.stepsPerLevel = *roadmap->totalStepsInLevel;
    else if (roadmap && !roadmap->steps.isEmpty())
        overview.stepsPerLevel = roadmap->steps.size();
    // The upper bound is raised to at least 0 because std::clamp is undefined when its upper bound
    // lies below the lower.
    overview.completedInLevel =
        roadmap ? std::clamp<qint64>(fullyCompleteSteps(*roadmap), 0,
                                     std::max<qint64>(0, overview.stepsPerLevel))
                : 0;
    overview.overallTotal = 5 * overview.stepsPerLevel;
    overview.overallCurrent =
        std::clamp<qint64>(overview.stepsPerLevel * overview.levelIndex + overview.completedInLevel,
                           0, std::max<qint64>(0, overview.overallTotal));
    // A level of zero steps shows a full ring and avoids dividing by zero.
    overview.ringFraction = overview.stepsPerLevel == 0
                                ? 1.0
                                : std::clamp(static_cast<double>(overview.completedInLevel) /
                                                 static_cast<double>(overview.stepsPerLevel),
                                             0.0, 1.0);
    return overview;
}

bool stepperNodeReached(int node, int levelIndex) { return node <= levelIndex; }

// The connector right of the current node stays plain: at level index 2, nodes 0 to 2 are reached
// but only the connectors after 0 and 1 are coloured.
bool stepperConnectorColoured(int leftNode, int levelIndex) { return leftNode < levelIndex; }

// The goal is the level after the current one, capped at the last value, 5. Unlike the path
// overview, a missing or zero step total gives 0, not a default length or a full ring. With 4 of
// 15 steps complete the fraction is 0.267, shown as 27 percent.
GoalProgress goalProgress(const std::optional<Roadmap> &roadmap,
                          const std::optional<QString> &profileLevel) {
    const int level = currentLevel(roadmap, profileLevel).value();
    GoalProgress goal;
    goal.goalLabel = CefrLevel(static_cast<CefrLevel::Value>(std::min(level + 1, 5))).label();
    qint64 total = 0;
    if (roadmap) total = roadmap->totalStepsInLevel.value_or(roadmap->steps.size());
    const qint64 completed = roadmap ? fullyCompleteSteps(*roadmap) : 0;
    goal.fraction =
        total >= 1
            ? std::clamp(static_cast<double>(completed) / static_cast<double>(total), 0.0, 1.0)
            : 0.0;
    goal.percent = static_cast<int>(std::round(goal.fraction * 100));
    return goal;
}

// Heights are relative to the largest value, with a floor of 0.1 for days that have something and
// 0.05 for empty or missing days, so the two stay distinguishable. A forecast of 20, 1, 0 gives
// 1.0, 0.1 (raised from 0.05) and 0.05, and the four missing days get 0.05 too.
std::array<double, 7> forecastBarHeights(const QList<qint64> &forecast) {
    qint64 max = 0;
    for (const qint64 value : forecast) max = std::max(max, value);
    std::array<double, 7> heights{};
    for (int i = 0; i < 7; ++i) {
        const qint64 value = i < forecast.size() ? forecast[i] : 0;
        double fraction = max >= 1 ? static_cast<double>(value) / static_cast<double>(max) : 0.0;
        fraction = std::max(fraction, value > 0 ? 0.1 : 0.05);
        heights[i] = std::min(fraction, 1.0);
    }
    return heights;
}

QuotaUsage quotaUsage(const std::optional<QuotaStatus> &status) {
    QuotaUsage usage;
    // percentUsed is read as a fraction from 0 to 1, so 0.42 becomes 42 percent; no status counts
    // as nothing used.
    usage.fraction = std::clamp(status ? status->percentUsed : 0.0, 0.0, 1.0);
    usage.percent = static_cast<int>(std::round(usage.fraction * 100));
    usage.exceeded = status && status->isExceeded();
    return usage;
}

QColor quotaColor(bool exceeded, bool dark) {
    if (exceeded) return QColor::fromRgb(0xEF4444);
    return QColor::fromRgb(dark ? 0x22D3EE : 0x0891B2);
}

const QList<BadgeSpec> &knownBadges() {
    static const QList<BadgeSpec> badges{
        {u"first_conversation"_s, u"chat"_s, QColor::fromRgb(0x8B5CF6)},
        {u"streak_7"_s, u"fire"_s, QColor::fromRgb(0xF97316)},
        {u"streak_30"_s, u"flame"_s, QColor::fromRgb(0xEF4444)},
        {u"xp_100"_s, u"star"_s, QColor::fromRgb(0xF59E0B)},
        {u"xp_500"_s, u"sparkles"_s, QColor::fromRgb(0x14B8A6)},
        {u"xp_1000"_s, u"award"_s, QColor::fromRgb(0xEAB308)},
    };
    return badges;
}

BadgeSpec badgeSpec(const QString &id) {
    for (const BadgeSpec &spec : knownBadges())
        if (spec.id == id) return spec;
    // An unknown badge keeps its own id and gets a generic look, so new ids need no entry in the
    // table to be drawn.
    return {id, u"trophy"_s, QColor::fromRgb(0x4F46E5)};
}

// Counts distinct ids, so a badge listed twice counts once.
int earnedBadgeCount(const QList<Badge> &badges) {
    QSet<QString> ids;
    for (const Badge &badge : badges) ids.insert(badge.badgeId);
    return static_cast<int>(ids.size());
}

// Splits badges into those to celebrate and those merely to remember. A badge is fresh when it is
// unseen and younger than the limit; an older unseen one is marked seen without a celebration. An
// earning time ahead of the clock gives a negative age and counts as fresh.
BadgeCelebration celebrateBadges(const QList<Badge> &badges, const QSet<QString> &seen,
                                 const DateTime &now) {
    BadgeCelebration result;
    QSet<QString> updated = seen;
    for (const Badge &badge : badges) {
        const qint64 age = now.microsecondsSinceEpoch() - badge.earnedAt.microsecondsSinceEpoch();
        if (!seen.contains(badge.badgeId) && age < kFreshBadgeMicros &&
            !result.fresh.contains(badge.badgeId))
            result.fresh.append(badge.badgeId);
        updated.insert(badge.badgeId);
    }
    // The updated set starts as a copy of the seen one and only grows, so comparing sizes is
    // enough; storeSeen stays empty when there is nothing new to write.
    if (updated.size() > seen.size()) result.storeSeen = updated;
    return result;
}

// The index follows the day of the year, so it holds all day while the pool keeps its size: 1
// February is day 32, and a pool of 10 gives 31 % 10 = 1. The guard also prevents a modulo by
// zero.
std::optional<int> wordOfTheDayIndex(const QDate &localDate, int poolSize) {
    if (poolSize <= 0 || !localDate.isValid()) return std::nullopt;
    return (localDate.dayOfYear() - 1) % poolSize;
}

// Slashes are stripped first so that text arriving with or without them ends up with exactly one
// pair; slashes inside the text are lost too.
QString ipaText(const QString &ipa) {
    QString bare = ipa;
    bare.remove(u'/');
    return u"/"_s + bare + u"/"_s;
}

QColor motivationAccent(Motivation::Type type) {
    return QColor::fromRgb(type == Motivation::Type::streakMilestone ? 0x2563EB : 0x9333EA);
}

// Only the new streak value is tested: 2 to 3 raises a pop-up, 5 to 7 raises none although it
// passes 6. A jump of several levels raises one pop-up naming the last. When both rise, the streak
// comes first.
QList<Motivation> motivationsFor(const LearningProgress &previous, const LearningProgress &next) {
    QList<Motivation> raised;
    if (next.currentStreak > previous.currentStreak && next.currentStreak > 0 &&
        next.currentStreak % 3 == 0)
        raised.append({Motivation::Type::streakMilestone,
                       QString::number(next.currentStreak) + u" Day Streak!"_s,
                       u"You are on fire! Keep it up!"_s});
    if (next.level > previous.level)
        raised.append({Motivation::Type::levelUp, u"Level Up!"_s,
                       u"You are now Level "_s + QString::number(next.level) + u"!"_s});
    return raised;
}

// The floor of 0.01 leaves a sliver visible at zero XP, and going past the goal stays at a full
// bar.
double dailyGoalFraction(qint64 todayXp) {
    return std::clamp(static_cast<double>(todayXp) / static_cast<double>(kDailyGoalXp), 0.01, 1.0);
}

}  // namespace DashboardRules
