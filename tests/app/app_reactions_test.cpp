#include "app/app_reactions.h"

#include <QSignalSpy>

#include "app/frame_fixture.h"
#include "app/frame_listeners.h"
#include "data/quota/quota_signal.h"
#include "frame/router/app_router.h"
#include "frame/state/active_languages_cubit.h"
#include "roadmap/learning/learning_progress_service.h"
#include "settings/quota/quota_cubit.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class AppReactionsTest : public FrameFixture {
protected:
    // The services are members of the fixture and are not owned by the result, so the returned
    // object must go before the fixture does. Tests hold it in a local variable, which ensures
    // that.
    std::unique_ptr<AppReactions> makeReactions(std::optional<QString> boundOwner) {
        auto made = std::make_unique<AppReactions>(
            AppReactions::Services{bloc, profile, progress, learningProgress, currentUser, time,
                                   &notifications, &preferences},
            std::move(boundOwner));
        // Awards are held back until this is set, as the test that switches it off again shows.
        made->setActive(true);
        return made;
    }

    // Flattens each award to "action language date", for example "daily_login es" followed by the
    // day. An award without a date ends in a space, so it cannot equal an expected key.
    QStringList awardKeys() const {
        QStringList keys;
        for (const auto &award : progress.awards)
            keys.append(award.action + u' ' + award.targetLanguage + u' ' +
                        award.clientLocalDate.value_or(QString()));
        return keys;
    }

    void settleReactions() {
        // Reactions can be queued, so events are processed before the flush that waits for
        // storage. Checks made before both steps could look too early.
        QCoreApplication::processEvents();
        EXPECT_TRUE(runTask(storage.flush()).ok());
    }

    RecordingProgressRepository progress;
    // Declared after progress because it is constructed from it, and members are constructed in
    // declaration order.
    LearningProgressService learningProgress{progress};
    RecordingNotificationSync notifications;
};

TEST_F(AppReactionsTest, OneStreakAwardPerTargetLanguageAndLocalDay) {
    // Created before the sign-in, so that it sees the change to signed in rather than finding it
    // already done.
    auto reactions = makeReactions(u"learner-1"_s);
    storeFinishedProfile(u"es"_s);
    signIn();
    settleReactions();
    const QString today = time.now().toLocalDateText();
    EXPECT_EQ(awardKeys(), QStringList{u"daily_login es "_s + today});
    EXPECT_EQ(progress.progressReads, QStringList{u"es"_s});
    // The last key joins language and day. A trigger that would form the same key again sends
    // nothing, while a change in either part allows a new award.
    EXPECT_EQ(reactions->lastStreakKey(), u"es:"_s + today);

    // Returning to the foreground and another profile state on the same day send nothing.
    reactions->tryRecordDailyStreak();
    await(profile.setMotivation(u"travel"_s));
    settleReactions();
    EXPECT_EQ(progress.awards.size(), 1);

    // Awaited before the clock moves, so the French award still carries today's date. The next
    // trigger then adds French for tomorrow, which makes three awards in all.
    await(profile.setTargetLanguage(u"fr"_s));
    time.setNow(time.now().addDays(1));
    reactions->tryRecordDailyStreak();
    settleReactions();
    const QString tomorrow = time.now().toLocalDateText();
    EXPECT_EQ(awardKeys(), (QStringList{u"daily_login es "_s + today, u"daily_login fr "_s + today,
                                        u"daily_login fr "_s + tomorrow}));
}

TEST_F(AppReactionsTest, AFailedAwardIsRetriedByTheNextTrigger) {
    auto reactions = makeReactions(u"learner-1"_s);
    storeFinishedProfile();
    progress.failNextAward = true;
    signIn();
    settleReactions();
    EXPECT_EQ(progress.awards.size(), 1);
    EXPECT_FALSE(reactions->lastStreakKey().has_value());
    reactions->tryRecordDailyStreak();
    settleReactions();
    EXPECT_EQ(progress.awards.size(), 2);
    EXPECT_TRUE(reactions->lastStreakKey().has_value());
}

TEST_F(AppReactionsTest, NoAwardOrNotificationSyncWithoutATargetLanguageOrBeforeStartUp) {
    auto reactions = makeReactions(u"learner-1"_s);
    // No profile was stored, so this sign-in has no target language, and neither an award nor a
    // device sync can name one.
    signIn();
    settleReactions();
    EXPECT_TRUE(progress.awards.isEmpty());
    EXPECT_TRUE(notifications.devices.isEmpty());

    reactions->setActive(false);
    await(profile.setTargetLanguage(u"es"_s));
    settleReactions();
    EXPECT_TRUE(progress.awards.isEmpty());
    // Being inactive stops the award but not the device sync, which follows the profile alone.
    EXPECT_EQ(notifications.devices, QStringList{u"es"_s});
}

TEST_F(AppReactionsTest, TheProfileSyncsTheReminderOnlyWhenPromptedAndEnabled) {
    auto reactions = makeReactions(u"learner-1"_s);
    storeFinishedProfile(u"de"_s);
    signIn();
    settleReactions();
    EXPECT_EQ(notifications.devices, QStringList{u"de"_s});
    EXPECT_TRUE(notifications.reminders.isEmpty());

    await(preferences.markReminderOptInPrompted());
    // The motivation itself does not matter: a new profile state is the trigger, and the
    // preference is read when it arrives.
    await(profile.setMotivation(u"work"_s));
    settleReactions();
    EXPECT_EQ(notifications.reminders, QStringList{u"de"_s});

    await(preferences.setLocalReminderEnabled(false));
    await(profile.setMotivation(u"fun"_s));
    settleReactions();
    EXPECT_EQ(notifications.reminders, QStringList{u"de"_s});
    // The device sync ignores the reminder settings: one for the sign-in and one for each of the
    // two motivation changes.
    EXPECT_EQ(notifications.devices.size(), 3);
}

TEST_F(AppReactionsTest, TheOwnerIsTheIdentityTheLocalDataWasBoundTo) {
    struct Case {
        const char *name;
        QString boundOwner;
        QStringList signIns;
        int restarts;
    };
    const Case cases[] = {
        {"signed in at start, same identity", u"learner-1"_s, {u"learner-1"_s, u"learner-1"_s}, 0},
        {"signed in at start, then another", u"learner-1"_s, {u"learner-1"_s, u"learner-2"_s}, 1},
        {"signed out at start, then signed in", u"guest"_s, {u"learner-1"_s}, 1},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        signOut();
        auto reactions = makeReactions(row.boundOwner);
        QSignalSpy restarts(reactions.get(), &AppReactions::restartRequested);
        for (const QString &sub : row.signIns) {
            // Signing out in between makes the second sign-in a real change even when it is the
            // same learner. Row one therefore shows that an equal identity asks for no restart.
            signOut();
            signIn(sub);
            settleReactions();
        }
        EXPECT_EQ(restarts.count(), row.restarts);
    }
}

class FrameListenersTest : public FrameFixture {
protected:
    FrameListenersTest()
        : activeLanguages(auth, roadmaps, profile),
          quota(makeRepository(repository), time),
          router(bloc, profile, locationOf(RoutePaths::kDashboard)),
          listeners(bloc, activeLanguages, quota, router) {}

    // The quota holder takes ownership, while the handle keeps a plain pointer for the test to
    // steer. That pointer is valid as long as quota lives.
    static std::unique_ptr<IQuotaRepository> makeRepository(SettableQuotaRepository *&handle) {
        auto made = std::make_unique<SettableQuotaRepository>();
        handle = made.get();
        return made;
    }

    void answerQuota(double percentUsed, bool enabled = true) {
        QuotaStatus status;
        status.percentUsed = percentUsed;
        status.enabled = enabled;
        repository->status = status;
        // Awaiting the refresh means that the new status has been read by the time the caller
        // looks at the router.
        await(quota.refresh());
    }

    QString top() const { return AppLocation::text(router.location()); }

    // Must stay above quota. Its null initializer runs first and makeRepository then fills it in
    // while quota is constructed; declared later, it would be reset to null.
    SettableQuotaRepository *repository = nullptr;
    ActiveLanguagesCubit activeLanguages;
    QuotaCubit quota;
    AppRouter router;
    // Last, because it is built from the three members above and is destroyed before them.
    FrameListeners listeners;
};

TEST_F(FrameListenersTest, ExhaustionOpensTheLimitPageExceptOnItAndOnTheTutor) {
    struct Case {
        QString location;
        double percentUsed;
        bool enabled;
        bool opens;
    };
    // The limit counts as reached from exactly 1.0: 0.99 opens nothing, and neither does 1.5 while
    // the quota is disabled.
    const Case cases[] = {
        {u"/dashboard"_s, 1.0, true, true},
        {u"/tutor?guest=1"_s, 1.0, true, false},
        {u"/tutor?guest=1&intent=welcome"_s, 1.3, true, false},
        {u"/limit-reached"_s, 1.0, true, false},
        {u"/dashboard"_s, 1.5, false, false},
        {u"/dashboard"_s, 0.99, true, false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.location.toStdString() + " at " + std::to_string(row.percentUsed));
        // Drops below the limit first, so that each row crosses it anew and is not swallowed by
        // the exhaustion of the row before.
        answerQuota(0.95);
        router.go(AppLocation::fromText(row.location));
        answerQuota(row.percentUsed, row.enabled);
        EXPECT_EQ(router.stack().size(), row.opens ? 2 : 1);
        EXPECT_EQ(top(), row.opens ? u"/limit-reached"_s : row.location);
    }
}

TEST_F(FrameListenersTest, TheLimitPageOpensOncePerExhaustion) {
    answerQuota(0.95);
    answerQuota(1.0);
    // Still the same exhaustion, so the stack stays at the start page plus one limit page.
    answerQuota(1.2);
    EXPECT_EQ(router.stack().size(), 2);
    router.pop();
    // Falling below the limit arms the listener again, so the next 1.0 opens a second limit page
    // after the first was popped.
    answerQuota(0.5);
    answerQuota(1.0);
    EXPECT_EQ(router.stack().size(), 2);
    EXPECT_EQ(top(), u"/limit-reached"_s);

    // Reached while the tutor was shown: nothing later while it stays exhausted.
    answerQuota(0.2);
    router.go(AppLocation::fromText(u"/tutor?guest=1"_s));
    answerQuota(1.0);
    router.go(locationOf(RoutePaths::kDashboard));
    answerQuota(1.1);
    EXPECT_EQ(router.stack().size(), 1);
}

TEST_F(FrameListenersTest, SigningInReloadsTheLanguagesAndTheQuotaOnce) {
    repository->status = QuotaStatus{};
    signIn();
    QCoreApplication::processEvents();
    EXPECT_EQ(roadmaps.listedFor.count(u"learner-1"_s), 2);  // recovery, then languages
    EXPECT_EQ(repository->reads, 1);

    auth.user.username = u"renamed@example.com"_s;
    // Announces the same learner with a changed name. The identity is unchanged, so the quota is
    // not read again.
    auth.announce(AuthStatus::Authenticated);
    waitForProfile();
    EXPECT_EQ(repository->reads, 1);

    signOut();
    signIn();
    QCoreApplication::processEvents();
    EXPECT_EQ(repository->reads, 2);
}

TEST_F(FrameListenersTest, TheQuotaHolderReadsEveryMinuteAndOnEveryRefusal) {
    EXPECT_EQ(quota.state(), std::nullopt);
    EXPECT_EQ(repository->reads, 0);
    // No status was given to the repository, so these reads fail, yet they are counted and the
    // minute timer carries on.
    time.advance(60s);
    EXPECT_EQ(repository->reads, 1);
    EXPECT_EQ(quota.state(), std::nullopt);  // the read failed: nothing known yet
    time.advance(60s);
    EXPECT_EQ(repository->reads, 2);
    QuotaSignal::instance().signalIfExceeded(u"Monthly AI quota exceeded"_s);
    // The refusal reaches the quota holder through the event loop, not within the call above.
    QCoreApplication::processEvents();
    EXPECT_EQ(repository->reads, 3);
    quota.close();
    // Two more intervals pass, which would have raised the count to 5 had closing not stopped the
    // timer.
    time.advance(120s);
    EXPECT_EQ(repository->reads, 3);
}

}  // namespace
