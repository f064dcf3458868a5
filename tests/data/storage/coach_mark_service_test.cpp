/*
 * Checks the per-user "already seen" flags of guided tours against a real key-value store in a
 * temporary folder. The fixture's helpers switch the current user, build a fresh service on the
 * shared store and run one operation to its end. Because no service outlives a helper call, what
 * one call records can reach the next only through the store.
 */
#include "data/storage/coach_mark_service.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/storage/key_value_store.h"
#include "support/fixed_current_user.h"
#include "support/run_task.h"

namespace {

const QStringList kTours = {QStringLiteral("dashboard_v1"), QStringLiteral("tutor_v1"),
                            QStringLiteral("reading_v1"), QStringLiteral("practice_v1"),
                            QStringLiteral("focus_drill_v1")};

class CoachMarkServiceTest : public ::testing::Test {
protected:
    // The store is opened once per test, and the temporary folder is new each time, so no flags
    // leak from one test into another.
    CoachMarkServiceTest() {
        auto opened = runTask(KeyValueStore::open(_dir.filePath(QStringLiteral("prefs.json"))));
        _store = std::move(*opened.value);
    }

    // Asks about each tour in kTours and returns the seen ones in that order, which lets tests
    // compare whole lists. It also leaves the given user signed in.
    QStringList seen(const QString &sub) {
        _user.setSub(sub);
        CoachMarkService service(_user, *_store);
        QStringList tours;
        for (const QString &tour : kTours)
            if (*runTask(service.hasSeen(tour)).value) tours.append(tour);
        return tours;
    }

    // The temporary service lives until the full expression ends, so it still exists while runTask
    // drives its task.
    void markSeen(const QString &sub, const QString &tour) {
        _user.setSub(sub);
        ASSERT_TRUE(runTask(CoachMarkService(_user, *_store).markSeen(tour)).ok());
    }

    void resetAll(const QString &sub, const QStringList &tours) {
        _user.setSub(sub);
        ASSERT_TRUE(runTask(CoachMarkService(_user, *_store).resetAll(tours)).ok());
    }

    // Members are destroyed in reverse order: the store closes before its folder is deleted.
    QTemporaryDir _dir;
    std::unique_ptr<KeyValueStore> _store;
    FixedCurrentUser _user;
};

TEST_F(CoachMarkServiceTest, FlagsArePerUserAndTour) {
    EXPECT_EQ(seen(QStringLiteral("a")), QStringList());
    markSeen(QStringLiteral("a"), QStringLiteral("tutor_v1"));
    EXPECT_EQ(seen(QStringLiteral("a")), QStringList(QStringLiteral("tutor_v1")));
    EXPECT_EQ(seen(QStringLiteral("b")), QStringList());
    // The raw key pins the stored layout, user id then tour id after the prefix. Changing it would
    // make flags already on disk unreadable.
    EXPECT_EQ(_store->getBool(QStringLiteral("coach_mark_seen_a_tutor_v1")), true);
}

TEST_F(CoachMarkServiceTest, WithoutASignedInUserTheGuestFlagsAreUsed) {
    markSeen(QString(), QStringLiteral("dashboard_v1"));
    // An empty user id is stored under the word "guest", and comparing the full key list shows
    // that nothing else is written.
    EXPECT_EQ(_store->keys(), QStringList(QStringLiteral("coach_mark_seen_guest_dashboard_v1")));
    EXPECT_EQ(seen(QString()), QStringList(QStringLiteral("dashboard_v1")));
}

TEST_F(CoachMarkServiceTest, ResetForgetsOnlyTheCurrentOwnersListedTours) {
    for (const QString &tour : {QStringLiteral("tutor_v1"), QStringLiteral("reading_v1")}) {
        markSeen(QStringLiteral("a"), tour);
        markSeen(QStringLiteral("b"), tour);
    }
    // An empty list resets nothing; it is not shorthand for every tour.
    resetAll(QStringLiteral("a"), {});
    EXPECT_EQ(seen(QStringLiteral("a")).size(), 2);

    // practice_v1 was never seen, so listing it must be harmless. Only tutor_v1 goes, leaving
    // reading_v1 for this user and both tours for the other.
    resetAll(QStringLiteral("a"), {QStringLiteral("tutor_v1"), QStringLiteral("practice_v1")});
    EXPECT_EQ(seen(QStringLiteral("a")), QStringList(QStringLiteral("reading_v1")));
    EXPECT_EQ(seen(QStringLiteral("b")).size(), 2);

    resetAll(QStringLiteral("a"), kTours);
    EXPECT_EQ(seen(QStringLiteral("a")), QStringList());
    EXPECT_EQ(seen(QStringLiteral("b")).size(), 2);
}

TEST_F(CoachMarkServiceTest, FlagsSurviveARestart) {
    markSeen(QStringLiteral("a"), QStringLiteral("practice_v1"));
    // The old store must be gone before the file is opened again. Otherwise the new one could read
    // the file while the old one still existed, and the test would not resemble a restart.
    _store.reset();
    auto reopened = runTask(KeyValueStore::open(_dir.filePath(QStringLiteral("prefs.json"))));
    _store = std::move(*reopened.value);
    EXPECT_EQ(seen(QStringLiteral("a")), QStringList(QStringLiteral("practice_v1")));
}

}  // namespace
