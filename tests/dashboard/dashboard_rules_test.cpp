// The dashboard's rules without widgets, each as a table of cases.
#include "dashboard/dashboard_rules.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include "roadmap/roadmap_state.h"
#include "support/roadmap_builders.h"

namespace dashboard_rules_test {

using namespace Qt::StringLiterals;
using namespace DashboardRules;

namespace {

RoadmapStep titled(const QString &title, const QString &status,
                   std::optional<QList<RoadmapSatelliteStep>> satellites = {}) {
    RoadmapStep s = step(status, std::move(satellites));
    s.title = title;
    return s;
}

RoadmapSatelliteStep titledSatellite(const QString &title, bool mandatory, const QString &status) {
    RoadmapSatelliteStep s = satellite(mandatory, status);
    s.title = title;
    return s;
}

// The id and language are fixed because the cases differ in their steps and in the level fields
// they set afterwards.
Roadmap roadmapOf(QList<RoadmapStep> steps) {
    Roadmap roadmap;
    roadmap.id = u"r1"_s;
    roadmap.targetLanguage = u"es"_s;
    roadmap.steps = std::move(steps);
    return roadmap;
}

}  // namespace

TEST(DashboardRules, WidthClassesFollowTheWindowWidth) {
    // Both limits are tested on each side: 599 is still mobile and 600 is tablet, 1279 is still
    // tablet and 1280 is desktop.
    const struct {
        int width;
        WidthClass expected;
    } cases[] = {{320, WidthClass::mobile},  {599, WidthClass::mobile},
                 {600, WidthClass::tablet},  {900, WidthClass::tablet},
                 {1279, WidthClass::tablet}, {1280, WidthClass::desktop}};
    for (const auto &c : cases) EXPECT_EQ(widthClassFor(c.width), c.expected) << c.width;
}

TEST(DashboardRules, GridAndStatTilesShareTheirWidth) {
    // The numbers start with the column count and the tile width and end with the gap. The width
    // is what the gaps leave, divided by the columns and rounded down: (916 - 2 * 16) / 3 gives
    // 294, (616 - 16) / 2 gives 300 and (352 - 12) / 2 gives 170.
    EXPECT_EQ(learningGridGeometry(WidthClass::desktop, 916), (GridGeometry{3, 294, 220, 16}));
    EXPECT_EQ(learningGridGeometry(WidthClass::tablet, 616), (GridGeometry{2, 300, 220, 16}));
    EXPECT_EQ(learningGridGeometry(WidthClass::mobile, 352), (GridGeometry{2, 170, 100, 12}));
    EXPECT_EQ(statTilesPerRow(559), 2);
    EXPECT_EQ(statTilesPerRow(560), 4);
}

TEST(DashboardRules, ResumeBookmarkPrefersMandatorySatellitesThenAnyUnfinished) {
    const QString done = u"completed"_s;
    const QString open = u"pending"_s;
    const struct {
        const char *name;
        Roadmap roadmap;
        // An empty step means that no bookmark is expected. A step with an empty sat means that
        // the step itself comes next, not one of its satellites. In "mandatory before optional"
        // the open satellite at index 0 is passed over for the mandatory one at index 2. In the
        // case after it no mandatory one is open, so the optional satellite 0 still comes before
        // step 1.
        std::optional<qsizetype> step;
        std::optional<qsizetype> sat;
    } cases[] = {
        {"first unfinished step", roadmapOf({step(done), step(open), step(open)}), 1, {}},
        {"mandatory before optional",
         roadmapOf({step(done, QList{satellite(false, open), satellite(true, done),
                                     satellite(true, open)}),
                    step(open)}),
         0, 2},
        {"optional holds before a later step",
         roadmapOf({step(done, QList{satellite(false, open), satellite(true, done)}), step(open)}),
         0, 0},
        {"everything done",
         roadmapOf({step(done, QList{satellite(false, done)}), step(done)}),
         {},
         {}},
        {"no steps", roadmapOf({}), {}, {}},
    };
    for (const auto &c : cases) {
        const std::optional<NextActivity> bookmark = resumeBookmark(c.roadmap);
        // After this assertion step holds a value whenever bookmark does, so the dereference below
        // is valid.
        ASSERT_EQ(bookmark.has_value(), c.step.has_value()) << c.name;
        if (!bookmark) continue;
        EXPECT_EQ(bookmark->stepIndex, *c.step) << c.name;
        EXPECT_EQ(bookmark->satelliteIndex, c.sat) << c.name;
    }
}

TEST(DashboardRules, NextStepButtonTitlesAndLoading) {
    const QString done = u"completed"_s;
    // A state without a roadmap and one whose roadmap has no steps are separate cases, since the
    // desktop button words them differently.
    RoadmapState none;
    RoadmapState empty;
    empty.roadmap = roadmapOf({});
    RoadmapState finished;
    finished.roadmap = roadmapOf({titled(u"Cafe"_s, done)});
    RoadmapState onStep;
    onStep.roadmap = roadmapOf({titled(u"Cafe"_s, done), titled(u"Market"_s, u"pending"_s)});
    // The step is completed, but its mandatory satellite has the status x, which counts as
    // unfinished, so the satellite comes next. Its title is null, so the button falls back to the
    // title of the step, Cafe.
    RoadmapState onSatellite;
    onSatellite.roadmap =
        roadmapOf({titled(u"Cafe"_s, done, QList{titledSatellite(QString(), true, u"x"_s)})});
    // Index 1 is the Market step, which comes next in onStep. With the mark set, the loading text
    // takes the place of that title.
    RoadmapState starting = onStep;
    starting.loadingStepIndex = 1;  // a start that ended keeps its mark until reset
    const struct {
        const char *name;
        RoadmapState state;
        bool mobile;
        // The first flag is true where the second text is a message key and false where it is a
        // title taken from the roadmap, which must be shown as it stands. The second flag is true
        // while a start is loading.
        NextStepButton expected;
    } cases[] = {
        {"no roadmap desktop",
         none,
         false,
         {u"dashboard.welcome_card.no_active_path"_s, u"dashboard.welcome_card.ready_to_start"_s,
          true, false}},
        {"no roadmap mobile",
         none,
         true,
         {u"dashboard.welcome_card.next_step"_s, u"dashboard.welcome_card.start_journey"_s, true,
          false}},
        {"no steps desktop",
         empty,
         false,
         {u"dashboard.welcome_card.no_active_lesson"_s, u"dashboard.welcome_card.start_journey"_s,
          true, false}},
        {"all done",
         finished,
         true,
         {u"dashboard.welcome_card.next_step"_s, u"dashboard.welcome_card.start_next_level"_s, true,
          false}},
        {"step title",
         onStep,
         false,
         {u"dashboard.welcome_card.no_active_lesson"_s, u"Market"_s, false, false}},
        {"empty satellite title gives the step's",
         onSatellite,
         true,
         {u"dashboard.welcome_card.next_step"_s, u"Cafe"_s, false, false}},
        {"start mark is loading",
         starting,
         true,
         {u"dashboard.welcome_card.next_step"_s, u"dashboard.welcome_card.loading"_s, true, true}},
    };
    for (const auto &c : cases) EXPECT_EQ(nextStepButton(c.state, c.mobile), c.expected) << c.name;
}

TEST(DashboardRules, ProviderNames) {
    // A repeated provider is named once, so two google entries give one Google. Matching is
    // case-sensitive: the capitalised Google in the second row is not recognised, and together
    // with x it yields a single "email & password" at the end.
    const struct {
        QStringList providers;
        QString expected;
    } cases[] = {
        {{u"google"_s, u"google"_s, u"email"_s}, u"Google, email & password"_s},
        {{u"apple"_s, u"facebook"_s, u"Google"_s, u"x"_s}, u"Apple, Facebook, email & password"_s},
        {{}, QString()}};
    for (const auto &c : cases) EXPECT_EQ(providerNames(c.providers), c.expected);
}

TEST(DashboardRules, CoachStopsByLayout) {
    // The id and the part of the text key are separate arguments because they can differ: the stop
    // aiTutor takes its texts from dashboard.coach.tutor, and bottomNav from dashboard.coach.nav.
    const auto stop = [](const char *id, const char *part, bool above, bool last) {
        const QString prefix = u"dashboard.coach."_s + QLatin1StringView(part);
        return CoachStop{QLatin1StringView(id), prefix + u".title"_s, prefix + u".body"_s, above,
                         last};
    };
    const struct {
        const char *name;
        bool mobile;
        QList<CoachStop> expected;
    } cases[] = {
        {"wide layouts end on the memory card, texts above it",
         false,
         {stop("welcome", "welcome", false, false), stop("aiTutor", "tutor", false, false),
          stop("roadmap", "roadmap", false, false),
          stop("flashcardStats", "flashcards", true, true)}},
        {"mobile visits the roadmap before the tutor and ends on the bottom bar",
         true,
         {stop("welcome", "welcome", false, false), stop("roadmap", "roadmap", false, false),
          stop("aiTutor", "tutor", false, false), stop("bottomNav", "nav", true, true)}},
    };
    for (const auto &c : cases) EXPECT_EQ(coachStops(c.mobile), c.expected) << c.name;
}

TEST(DashboardRules, PathOverviewRingAndStepper) {
    Roadmap b2 = roadmapOf({});
    b2.cefrLevel = u"B2"_s;
    b2.totalStepsInLevel = 12;
    // Five of the seven steps are completed, yet the level counts twelve: the total comes from
    // totalStepsInLevel and not from the length of the list.
    for (int i = 0; i < 7; ++i) b2.steps.append(step(i < 5 ? u"completed"_s : u"pending"_s));
    Roadmap overfull = b2;
    // Twenty completed steps in a level of twelve must be capped at twelve, or the ring would pass
    // 1.0.
    overfull.steps.clear();
    for (int i = 0; i < 20; ++i) overfull.steps.append(step(u"completed"_s));
    // The completed count is capped at the total of 0 as well, and the ring is expected at 1.0
    // since 0 / 0 has no usable value.
    Roadmap zero = b2;
    zero.totalStepsInLevel = 0;
    const struct {
        const char *name;
        std::optional<Roadmap> roadmap;
        std::optional<QString> profile;
        // The numbers are the level's index from A1 = 0, the steps in the level, those completed,
        // the steps done over the whole path, the path's length and the ring's fraction. Lower
        // levels count as done and the path has five levels of equal size: B2 with 5 of 12 gives 3
        // * 12 + 5 = 41 of 5 * 12 = 60. Without a roadmap a level has 15 steps, so B1 gives 2 * 15
        // = 30 of 75.
        PathOverview expected;
    } cases[] = {
        {"lower-case profile, no roadmap", {}, u"b1"_s, {2, 15, 0, 30, 75, 0.0}},
        {"B2 with 5 of 12", b2, {}, {3, 12, 5, 41, 60, 5.0 / 12}},
        {"more complete than the level", overfull, {}, {3, 12, 12, 48, 60, 1.0}},
        {"no steps in level draws full", zero, {}, {3, 0, 0, 0, 0, 1.0}},
        {"C2 shown at C1", {}, u"C2"_s, {4, 15, 0, 60, 75, 0.0}},
        {"unknown level is A1", {}, u"Z9"_s, {0, 15, 0, 0, 75, 0.0}},
    };
    for (const auto &c : cases) EXPECT_EQ(pathOverview(c.roadmap, c.profile), c.expected) << c.name;

    // QColor::fromRgb ignores the alpha byte and returns an opaque colour, so six hex digits are
    // enough.
    EXPECT_EQ(levelColor(0), QColor::fromRgb(0x10B981));
    EXPECT_EQ(levelColor(2), QColor::fromRgb(0x3B82F6));
    EXPECT_EQ(levelColor(4), QColor::fromRgb(0xF59E0B));
    // At B1: A1, A2 and B1 reached; the connectors after A1 and A2 coloured.
    const bool reached[] = {true, true, true, false, false};
    // Five nodes have four connectors between them. Connector i follows node i and is coloured
    // only when the node after it is reached too, so the one after B1 stays plain.
    const bool coloured[] = {true, true, false, false};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stepperNodeReached(i, 2), reached[i]) << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(stepperConnectorColoured(i, 2), coloured[i]) << i;
}

TEST(DashboardRules, GoalProgress) {
    Roadmap half = roadmapOf({step(u"completed"_s), step(u"pending"_s)});
    half.cefrLevel = u"A2"_s;
    // The goal is the level after the current one. C2 has none above it, so it remains its own
    // goal. In the last check one of two steps is completed at A2, which gives 0.5 and 50 percent
    // towards B1.
    EXPECT_EQ(goalProgress({}, u"C1"_s), (GoalProgress{u"C2"_s, 0, 0}));
    EXPECT_EQ(goalProgress({}, u"C2"_s), (GoalProgress{u"C2"_s, 0, 0}));
    EXPECT_EQ(goalProgress(half, {}), (GoalProgress{u"B1"_s, 0.5, 50}));
}

TEST(DashboardRules, ForecastBarHeights) {
    // Each bar is its count divided by the largest one: with a maximum of 4, a count of 2 gives
    // 0.5 and 1 gives 0.25. A day with no cards gets 0.05. A day with some gets at least 0.1, so 1
    // of 40 is drawn at 0.1 and not at 0.025. Missing days are filled up to seven as empty ones,
    // and an empty list must not lead to a division by zero.
    const struct {
        QList<qint64> forecast;
        std::array<double, 7> expected;
    } cases[] = {
        {{0, 4, 2, 0, 0, 0, 1}, {0.05, 1.0, 0.5, 0.05, 0.05, 0.05, 0.25}},
        {{1, 40}, {0.1, 1.0, 0.05, 0.05, 0.05, 0.05, 0.05}},
        {{}, {0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05}},
    };
    for (const auto &c : cases) {
        const std::array<double, 7> heights = forecastBarHeights(c.forecast);
        for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(heights[i], c.expected[i]) << i;
    }
}

TEST(DashboardRules, QuotaUsageAndColours) {
    QuotaStatus off;
    // percentUsed holds a fraction, so 1.4 means 140 percent; both results are capped, at 100 and
    // at 1.0, whether or not the quota is enabled.
    off.percentUsed = 1.4;
    QuotaStatus on = off;
    on.enabled = true;
    QuotaStatus third;
    third.enabled = true;
    // 33.5 percent must round up to 34, so cutting off the decimals would fail.
    third.percentUsed = 0.335;
    EXPECT_EQ(quotaUsage({}), (QuotaUsage{0, 0, false}));
    EXPECT_EQ(quotaUsage(off), (QuotaUsage{100, 1.0, false}));
    EXPECT_EQ(quotaUsage(on), (QuotaUsage{100, 1.0, true}));
    EXPECT_EQ(quotaUsage(third).percent, 34);
    // The first flag changes the colour even though the second is set in both calls; with the
    // first off, the second picks between the other two colours.
    EXPECT_EQ(quotaColor(true, true), QColor::fromRgb(0xEF4444));
    EXPECT_EQ(quotaColor(false, true), QColor::fromRgb(0x22D3EE));
    EXPECT_EQ(quotaColor(false, false), QColor::fromRgb(0x0891B2));
}

TEST(DashboardRules, BadgeCountsAndTheTwelveHourRule) {
    const DateTime now = DateTime::utc(2026, 3, 10, 12);
    // A negative minutesAgo puts the badge in the future. The 64-bit parameter keeps the whole
    // product in 64 bits: 30 days are about 2.6 * 10^12 microseconds, far beyond a 32-bit int.
    auto earned = [&](const QString &id, qint64 minutesAgo) {
        Badge badge;
        badge.badgeId = id;
        badge.earnedAt = now.addMicroseconds(-minutesAgo * 60 * 1000 * 1000);
        return badge;
    };
    const QList<Badge> old{earned(u"streak_7"_s, 60 * 24 * 20), earned(u"xp_100"_s, 60 * 24 * 30),
                           earned(u"xp_500"_s, 60 * 24 * 21)};
    const struct {
        const char *name;
        QList<Badge> badges;
        QSet<QString> seen;
        // The first part lists the badges to celebrate, the second holds the seen set to store.
        // That set joins the ids seen before with the new ones, so first_conversation stays in it,
        // and badges too old for a dialog are stored too. It is empty when the badges bring
        // nothing new. The age limit is exclusive: 719 minutes are fresh, 720 are not.
        BadgeCelebration expected;
    } cases[] = {
        {"weeks old are stored without a dialog",
         old,
         {},
         {{}, QSet<QString>{u"streak_7"_s, u"xp_100"_s, u"xp_500"_s}}},
        {"11 h 59 min is fresh",
         {earned(u"xp_100"_s, 11 * 60 + 59)},
         {},
         {{u"xp_100"_s}, QSet<QString>{u"xp_100"_s}}},
        {"exactly 12 h is not",
         {earned(u"xp_100"_s, 12 * 60)},
         {},
         {{}, QSet<QString>{u"xp_100"_s}}},
        {"future counts as fresh, in list order",
         {earned(u"xp_500"_s, -5), earned(u"streak_3"_s, 60)},
         {u"first_conversation"_s},
         {{u"xp_500"_s, u"streak_3"_s},
          QSet<QString>{u"first_conversation"_s, u"xp_500"_s, u"streak_3"_s}}},
        {"already seen", {earned(u"xp_100"_s, 5)}, {u"xp_100"_s}, {{}, {}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(celebrateBadges(c.badges, c.seen, now), c.expected) << c.name;

    // The list ends up with nine entries but eight different ids, since xp_100 comes first and
    // last. Ids such as other_0 count as well.
    QList<Badge> eight{earned(u"xp_100"_s, 1)};
    for (int i = 0; i < 7; ++i) eight.append(earned(u"other_"_s + QString::number(i), 1));
    eight.append(earned(u"xp_100"_s, 2));
    EXPECT_EQ(earnedBadgeCount(eight), 8);
    // streak_3 and streak_7 have different colours, so the whole id decides and not just its
    // prefix.
    EXPECT_EQ(badgeSpec(u"streak_3"_s).color, QColor::fromRgb(0x4F46E5));
    EXPECT_EQ(badgeSpec(u"streak_3"_s).icon, u"trophy"_s);
    EXPECT_EQ(badgeSpec(u"streak_7"_s).color, QColor::fromRgb(0xF97316));
}

TEST(DashboardRules, WordOfTheDayIndexAcrossYearsAndZones) {
    // The index is the number of days since 1 January modulo the pool. 31 January is 30 days in,
    // and 30 % 30 starts over at 0; 10 January with a pool of 7 gives 9 % 7 = 2. 31 December is
    // day 364 in 2025 but 365 in the leap year 2024. A pool of 0 has no index, as a modulo by zero
    // is undefined.
    const struct {
        QDate date;
        int pool;
        std::optional<int> expected;
    } cases[] = {
        {{2026, 1, 1}, 30, 0},    {{2026, 1, 2}, 30, 1},           {{2026, 1, 31}, 30, 0},
        {{2026, 1, 10}, 7, 2},    {{2025, 12, 31}, 30, 364 % 30},  {{2024, 12, 31}, 30, 365 % 30},
        {{2026, 3, 30}, 400, 88}, {{2026, 1, 1}, 0, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wordOfTheDayIndex(c.date, c.pool), c.expected) << c.date.toString().toStdString();

    // One instant is still 31 December in Honolulu and already 1 January in Tokyo: each
    // learner's own calendar day picks the word.
    const QDateTime instant(QDate(2027, 1, 1), QTime(2, 0), QTimeZone::utc());
    // 02:00 UTC is 16:00 of the day before in Honolulu, ten hours behind, and 11:00 of the same
    // day in Tokyo, nine hours ahead.
    const QDate honolulu = instant.toTimeZone(QTimeZone("Pacific/Honolulu")).date();
    const QDate tokyo = instant.toTimeZone(QTimeZone("Asia/Tokyo")).date();
    EXPECT_EQ(wordOfTheDayIndex(honolulu, 30), 364 % 30);
    EXPECT_EQ(wordOfTheDayIndex(tokyo, 30), 0);

    // Slashes are added only where they are missing, so text that already has them is not wrapped
    // twice.
    EXPECT_EQ(ipaText(u"/ˈka.sa/"_s), u"/ˈka.sa/"_s);
    EXPECT_EQ(ipaText(u"ˈka.sa"_s), u"/ˈka.sa/"_s);
}

TEST(DashboardRules, StreakAndLevelTriggers) {
    auto progress = [](qint64 streak, qint64 level) {
        LearningProgress p;
        p.currentStreak = streak;
        p.level = level;
        return p;
    };
    using T = Motivation::Type;
    // A streak is celebrated when it has risen to a multiple of three: 6 and 9 qualify and 7 does
    // not. Staying at 6 or falling from 9 to 3 gives nothing, although both numbers are multiples.
    // A rise over several levels gives one message that names the level reached, so 3 to 5 speaks
    // of level 5 only.
    const struct {
        const char *name;
        LearningProgress before, after;
        QList<Motivation> expected;
    } cases[] = {
        {"5 to 6",
         progress(5, 1),
         progress(6, 1),
         {{T::streakMilestone, u"6 Day Streak!"_s, u"You are on fire! Keep it up!"_s}}},
        {"6 to 7", progress(6, 1), progress(7, 1), {}},
        {"6 again", progress(6, 1), progress(6, 1), {}},
        {"8 to 9",
         progress(8, 1),
         progress(9, 1),
         {{T::streakMilestone, u"9 Day Streak!"_s, u"You are on fire! Keep it up!"_s}}},
        {"broken 9 to 3", progress(9, 1), progress(3, 1), {}},
        {"level 3 to 5",
         progress(1, 3),
         progress(1, 5),
         {{T::levelUp, u"Level Up!"_s, u"You are now Level 5!"_s}}},
        {"both, streak first",
         progress(2, 1),
         progress(3, 2),
         {{T::streakMilestone, u"3 Day Streak!"_s, u"You are on fire! Keep it up!"_s},
          {T::levelUp, u"Level Up!"_s, u"You are now Level 2!"_s}}},
    };
    for (const auto &c : cases) EXPECT_EQ(motivationsFor(c.before, c.after), c.expected) << c.name;
    EXPECT_EQ(motivationAccent(T::levelUp), QColor::fromRgb(0x9333EA));

    // The goal is 50, so 25 gives one half. The result is kept between 0.01 and 1.0: 0 still gives
    // a sliver, and 75 does not overfill the bar.
    EXPECT_DOUBLE_EQ(dailyGoalFraction(0), 0.01);
    EXPECT_DOUBLE_EQ(dailyGoalFraction(25), 0.5);
    EXPECT_DOUBLE_EQ(dailyGoalFraction(75), 1.0);
}

}  // namespace dashboard_rules_test
