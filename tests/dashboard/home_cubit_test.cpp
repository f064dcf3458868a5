// The landing page's holder without widgets: the hero's shuffle and turns, and where each
// way in leads for visitors and signed-in learners.
#include "dashboard/home_cubit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/frame_fixture.h"
#include "frame/router/app_router.h"
#include "frame/state/theme_cubit.h"
#include "support/account_fakes.h"

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

namespace {

// Picks by a rule of the bound instead of by chance.
class RuledRandom final : public RandomSource {
public:
    explicit RuledRandom(std::function<std::uint32_t(std::uint32_t)> rule)
        : _rule(std::move(rule)) {}
    // A rule has to return a number below bound, as the shuffle uses the result as a position in
    // the list.
    std::uint32_t nextInt(std::uint32_t bound) override { return _rule(bound); }
    double nextDouble() override { return 0; }

private:
    std::function<std::uint32_t(std::uint32_t)> _rule;
};

// Holds the clearing of the guest session until the test opens the gate.
class HeldGuestSessions final : public IGuestSessionService {
public:
    QCoro::Task<std::optional<GuestSession>> getCurrentSession() override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<GuestSession>> startSession() override { co_return std::nullopt; }
    QCoro::Task<void> clearSession() override {
        // Set before the wait, so that a test can tell when the start has got as far as the
        // clearing and hangs at the gate.
        reached = true;
        co_await gate.pass();
    }
    TestGate gate;
    bool reached = false;
};

// Joins the codes in list order, so that one string comparison checks both the content and the
// order.
QString codes(const QList<HeroLanguage> &languages) {
    QStringList list;
    for (const HeroLanguage &language : languages) list.append(language.code);
    return list.join(u' ');
}

class HomeHolder : public FrameFixture {
protected:
    // The FrameFixture base is constructed before these members, so its bloc, profile and storage
    // already exist when the router and the theme take them.
    HomeHolder() : router(bloc, profile), theme(storage) {}

    // guestSessions may be null, which stands for an app without guest sessions.
    std::unique_ptr<HomeCubit> holder(RandomSource &random, IGuestSessionService *guestSessions) {
        const HomeCubit::Services services{&bloc, &profile, &theme, guestSessions};
        return std::make_unique<HomeCubit>(services, router, time, random);
    }

    AppRouter router;
    ThemeCubit theme;
    FakeGuestSessions guests;
    // Leaves the shuffled list in its base order, for tests in which the order must not depend on
    // chance.
    RuledRandom keep{[](std::uint32_t bound) { return bound - 1; }};
};

TEST_F(HomeHolder, TheHeroShufflesItsLanguagesOnceWhenFirstShown) {
    const QString base = u"es fr de it ja zh pt ar sq ru el"_s;
    // The shuffle walks from the last item to the second and swaps each with the one at the random
    // position. A result of bound - 1 is the item's own place, so nothing moves. A result of 0
    // swaps each with the front: el and es trade places first, then ru and el, and so on, until es
    // is last and the others have moved up by one.
    const struct {
        const char *name;
        std::function<std::uint32_t(std::uint32_t)> rule;
        QString order;
    } rows[] = {
        {"every item keeps its place", [](std::uint32_t bound) { return bound - 1; }, base},
        {"every item swaps with the first", [](std::uint32_t) { return 0u; },
         u"fr de it ja zh pt ar sq ru el es"_s},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RuledRandom random(row.rule);
        auto cubit = holder(random, &guests);
        EXPECT_EQ(codes(cubit->state().heroItems), base) << "the base order until shown";
        cubit->heroShown();
        EXPECT_EQ(codes(cubit->state().heroItems), row.order);
        EXPECT_EQ(cubit->state().heroIndex, 0);
        // Only the second row can reveal a repeated shuffle here, because its rule would move the
        // items again.
        cubit->heroHidden();
        cubit->heroShown();
        EXPECT_EQ(codes(cubit->state().heroItems), row.order) << "shuffled only once";
    }

    // Two heroes made with the process's chance rarely agree; each holds all eleven.
    SystemRandomSource chance;
    auto first = holder(chance, &guests);
    first->heroShown();
    // Sorting both sides removes the random order, so the check fails only if a language was lost,
    // doubled or changed.
    QStringList sorted = codes(first->state().heroItems).split(u' ');
    sorted.sort();
    QStringList expected = base.split(u' ');
    expected.sort();
    EXPECT_EQ(sorted, expected);
}

TEST_F(HomeHolder, TheHeroTakesTurnsEveryFourSecondsWhileShown) {
    auto cubit = holder(keep, &guests);
    EXPECT_FALSE(cubit->isRotating()) << "nothing runs before the hero shows";
    cubit->heroShown();
    // The times count from the moment the hero shows, and the index is the time divided by 4000,
    // modulo the eleven languages: 43,999 ms gives 10, 44,000 ms gives 11 % 11 = 0 and 48,000 ms
    // gives 1.
    const struct {
        int atMs;
        int index;
    } rows[] = {{0, 0},       {3999, 0},    {4000, 1},   {8000, 2},
                {40'000, 10}, {43'999, 10}, {44'000, 0}, {48'000, 1}};
    int now = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.atMs);
        // advance takes a duration while the rows hold points in time, so only the difference is
        // passed: from 3999 to 4000 it is a single millisecond.
        time.advance(milliseconds(row.atMs - now));
        now = row.atMs;
        EXPECT_EQ(cubit->state().heroIndex, row.index);
    }

    // Over 44 s each language shows once.
    auto fresh = holder(keep, &guests);
    fresh->heroShown();
    QSet<QString> seen;
    // The language is read before the clock moves, so the readings cover the indexes 0 to 10, and
    // the eleventh advance wraps the index back to 0.
    for (int turn = 0; turn < 11; ++turn) {
        seen.insert(fresh->state().shownLanguage().code);
        time.advance(HomeCubit::kRotation);
    }
    EXPECT_EQ(seen.size(), 11);
    EXPECT_EQ(fresh->state().heroIndex, 0);
}

TEST_F(HomeHolder, TheTurnsStopWhileTheHeroIsHiddenAndWhenClosed) {
    auto cubit = holder(keep, &guests);
    cubit->heroShown();
    time.advance(HomeCubit::kRotation);
    ASSERT_EQ(cubit->state().heroIndex, 1);
    cubit->heroHidden();
    EXPECT_FALSE(cubit->isRotating());
    // This would be five turns if the rotation still ran.
    time.advance(milliseconds(20'000));
    EXPECT_EQ(cubit->state().heroIndex, 1);
    // Showing the hero again goes on from index 1 instead of starting over at 0.
    cubit->heroShown();
    time.advance(HomeCubit::kRotation);
    EXPECT_EQ(cubit->state().heroIndex, 2);
    cubit->close();
    EXPECT_FALSE(cubit->isRotating());
    // No timer may be left that could still fire into a closed cubit.
    EXPECT_EQ(time.pendingCount(), 0);
}

TEST_F(HomeHolder, EveryWayInLeadsVisitorsToTheWelcomeAndLearnersHome) {
    // A newcomer is signed in but has no finished profile, which is why the start leads to adding
    // a language and not to the dashboard.
    enum class Who { Visitor, Learner, Newcomer };
    const struct {
        const char *name;
        Who who;
        bool card;  // a language card rather than a start button
        std::optional<QString> target;
        bool guestService;
        QString location;
    } rows[] = {
        {"visitor, start button", Who::Visitor, false, std::nullopt, true, u"/welcome"_s},
        {"visitor, empty target", Who::Visitor, false, u""_s, true, u"/welcome"_s},
        {"visitor, Spanish card", Who::Visitor, true, u"es"_s, true, u"/welcome?target=es"_s},
        {"visitor without guest sessions", Who::Visitor, false, std::nullopt, false, u"/welcome"_s},
        {"learner without onboarding", Who::Newcomer, false, std::nullopt, true,
         u"/add-language"_s},
        {"finished learner, start button", Who::Learner, false, std::nullopt, true,
         u"/dashboard"_s},
        {"finished learner, card", Who::Learner, true, u"es"_s, true, u"/add-language"_s},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one fixture, so each begins by undoing what the last one left: the
        // sign-in, the theme, the guest session and the count of clears.
        signOut();
        waitForProfile();
        // Starting from dark makes the visitor's switch to light visible, and shows that a
        // learner's theme is left alone.
        await(theme.setTheme(ThemeMode::Dark));
        guests.session = GuestSession{u"guest-9"_s, u"token"_s, 0};
        guests.clears = 0;
        // The profile is stored before the sign-in, so that it is in place once the learner is
        // signed in.
        if (row.who == Who::Learner) storeFinishedProfile();
        if (row.who != Who::Visitor)
            signIn(row.who == Who::Learner ? u"learner-1"_s : u"newcomer-1"_s);
        // Gives the start something to clear; without it the check for an empty native language
        // below could pass although nothing was done.
        if (row.who == Who::Visitor) await(profile.setNativeLanguage(u"de"_s));
        router.go(locationOf(RoutePaths::kHome));

        auto cubit = holder(keep, row.guestService ? &guests : nullptr);
        // Rows with card set must have a target, since it is dereferenced here without a check.
        if (row.card)
            runTask(cubit->openLanguage(*row.target));
        else
            runTask(cubit->startWelcomeOnboarding(row.target));

        EXPECT_EQ(AppLocation::text(router.location()), row.location);
        const bool visitor = row.who == Who::Visitor;
        EXPECT_EQ(theme.state().themeMode, visitor ? ThemeMode::Light : ThemeMode::Dark);
        // The && binds tighter than the ?:, so one clear is expected only for a visitor with a
        // guest service.
        EXPECT_EQ(guests.clears, visitor && row.guestService ? 1 : 0);
        if (visitor) {
            EXPECT_TRUE(profile.state().nativeLanguageCode.isEmpty()) << "the profile is cleared";
            EXPECT_FALSE(cubit->state().starting);
        }
    }
}

TEST_F(HomeHolder, AStartThatOutlivesItsPageNavigatesNowhere) {
    signOut();
    router.go(locationOf(RoutePaths::kHome));
    HeldGuestSessions held;
    auto cubit = holder(keep, &held);
    // The start runs until it waits at the gate inside clearSession. The cubit is destroyed while
    // the task is suspended there, and only then does the gate open, so the rest of the start runs
    // without its cubit. It must still finish, and the location must remain /home. held is
    // declared before the cubit and outlives it, so the suspended clearing keeps its gate.
    auto started = startTask(cubit->startWelcomeOnboarding(std::nullopt));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.reached; }, 5000));
    cubit.reset();
    held.gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.finished(); }, 5000));
    EXPECT_EQ(AppLocation::text(router.location()), u"/home"_s);
}

TEST_F(HomeHolder, TheSignInButtonOpensTheSignIn) {
    auto cubit = holder(keep, &guests);
    cubit->openSignIn();
    EXPECT_EQ(AppLocation::text(router.location()), u"/login"_s);
}

}  // namespace
