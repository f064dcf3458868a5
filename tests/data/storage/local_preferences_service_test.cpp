/*
 * Tests the profile and settings service on top of a real store file, with a settable user and
 * clock. The live profile sits under plain keys beside the id of its owner; when another user
 * signs in, it is moved to keys prefixed with the old owner's id and the new user's archived copy
 * is brought back. The tests write through the service or straight into the store, trigger an
 * owner check, clear or read, and then compare snapshots of typed values. The rest covers how
 * stored text is parsed, limited, expired and removed when unreadable.
 */
#include "data/storage/local_preferences_service.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <map>
#include <vector>

#include "core/composition_lifetime.h"
#include "core/diagnostics.h"
#include "support/fixed_current_user.h"
#include "support/fixed_time.h"
#include "support/run_task.h"

namespace {

using Value = KeyValueStore::Value;
using Snapshot = std::map<QString, Value>;

const QString kUserA = QStringLiteral("sub-a");
const QString kUserB = QStringLiteral("sub-b");
const QString kOwnerKey = QStringLiteral("userProfileOwnerSub");

// Runs a task to its end and unwraps its value. A failure is recorded with its text and a default
// T is returned, so an empty outcome is never dereferenced; for void tasks the return is compiled
// out.
template <typename T>
T await(QCoro::Task<T> task) {
    auto outcome = runTask(std::move(task));
    EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    if constexpr (!std::is_void_v<T>) return outcome.ok() ? std::move(*outcome.value) : T{};
}

class LocalPreferencesServiceTest : public ::testing::Test {
protected:
    // The body runs after all members exist, so _prefs is built before the storage has loaded.
    // Loading here means that store() is usable from the first line of each test.
    LocalPreferencesServiceTest() : _storage(_dir.filePath(QStringLiteral("prefs.json"))) {
        await(_storage.load());
    }

    KeyValueStore &store() { return *_storage.store(); }

    // Writes past the service: no owner is stamped and no value is checked or converted. Tests use
    // it to plant raw or damaged contents.
    void put(const QString &key, Value value) {
        await(store().waitPersisted(store().set(key, value)));
    }

    // Every stored key whose name starts with the prefix, with its typed value.
    Snapshot snapshot(const QString &prefix = {}) {
        Snapshot entries;
        for (const QString &key : store().keys())
            if (key.startsWith(prefix)) entries.emplace(key, *store().value(key));
        return entries;
    }

    // One value for each of the 30 profile keys, through the service's own setters.
    void fillProfile(const QString &tag) {
        auto &p = _prefs;
        await(p.setNativeLanguage(u"de-" + tag));
        await(p.setTargetLanguage(u"es-" + tag));
        await(p.setCefrLevel(QStringLiteral("B1")));
        await(p.setMotivation(u"travel-" + tag));
        await(p.setDailyGoalMinutes(15));
        await(p.setInterests({u"music-" + tag}));
        await(p.setHobbies({u"chess-" + tag}));
        await(p.setProfession(u"nurse-" + tag));
        await(p.setLearningObjectives({u"talk-" + tag}));
        await(p.setPreferredTopics({u"food-" + tag}));
        await(p.setDisplayName(u"name-" + tag));
        await(p.setAvatarId(u"avatar-" + tag));
        await(p.setAgeGroup(u"25-34-" + tag));
        await(p.setGender(u"gender-" + tag));
        await(p.setCorrectionStyle(u"gentle-" + tag));
        await(p.setTutorPersonality(u"calm-" + tag));
        await(p.markOnboardingCompleted());
        // The five switches are set opposite to their defaults. A restore that lost one would read
        // back the default and so be noticed.
        await(p.setPushNotificationsEnabled(true));
        await(p.setLocalReminderEnabled(false));
        await(p.setEmailRemindersEnabled(true));
        await(p.setStreakAlertsEnabled(false));
        await(p.setReviewDueAlertsEnabled(false));
        await(p.setReminderMinuteOfDay(480));
        put(QStringLiteral("notifications.lastRegisteredToken"), u"token-" + tag);
        await(p.setNotificationReminderBucket(u"bucket-" + tag));
        await(p.setProfileSyncedAt(DateTime::utc(2026, 1, 2, 3, 4, 5)));
        await(p.setPlacementPending(true));
        await(p.setPlacementSignals(u"{\"scenarioId\":\"" + tag + u"\"}"));
        await(p.setSeenBadgeIds({u"first-" + tag}));
        await(p.markReminderOptInPrompted());
    }

    // Collects the live values under the service's own list of profile keys, skipping absent ones.
    // A size of 30 after fillProfile thus proves that each of those keys was written.
    [[nodiscard]] Snapshot profileSnapshot() {
        Snapshot entries;
        for (const QString &key : LocalPreferencesService::profileKeys())
            if (auto value = store().value(key)) entries.emplace(key, *value);
        return entries;
    }

    // Computes the archive expected for an owner: nativeLanguageCode of sub-a becomes
    // sub-a::nativeLanguageCode, with value and type unchanged.
    [[nodiscard]] static Snapshot archived(const QString &owner, const Snapshot &profile) {
        Snapshot entries;
        for (const auto &[key, value] : profile) entries.emplace(owner + u"::" + key, value);
        return entries;
    }

    // Changing the user and checking the owner are separate steps. Tests about the gap between
    // them call setSub alone.
    void signIn(const QString &sub) {
        _user.setSub(sub);
        await(_prefs.ensureOwnerIsCurrentUser());
    }

    // The order matters: _prefs is built from the storage, user and clock, so it comes last and is
    // destroyed first, and the folder outlives the storage that writes into it.
    QTemporaryDir _dir;
    LocalStorageService _storage;
    FixedCurrentUser _user{kUserA};
    FixedClock _clock{DateTime::utc(2026, 3, 10, 12, 0, 0)};
    LocalPreferencesService _prefs{_storage, _user, _clock};
};

TEST_F(LocalPreferencesServiceTest, AnotherUsersSignInArchivesTheProfileAndRestoresItOnReturn) {
    fillProfile(QStringLiteral("a"));
    const Snapshot profileA = profileSnapshot();
    ASSERT_EQ(profileA.size(), 30u);
    // No owner check has run yet; the setters themselves recorded the signed-in user as owner.
    EXPECT_EQ(store().getString(kOwnerKey), kUserA);

    signIn(kUserB);
    EXPECT_EQ(snapshot(kUserA + u"::"), archived(kUserA, profileA)) << "types are kept";
    // B has no archive, so B starts with an empty profile instead of inheriting A's values.
    EXPECT_TRUE(profileSnapshot().empty());
    EXPECT_EQ(store().getString(kOwnerKey), kUserB);

    // Two values are enough to give B a profile of its own, which must be archived when A returns
    // and come back when B does.
    await(_prefs.setNativeLanguage(QStringLiteral("fr")));
    await(_prefs.setPushNotificationsEnabled(false));
    const Snapshot profileB = profileSnapshot();

    signIn(kUserA);
    EXPECT_EQ(profileSnapshot(), profileA);
    EXPECT_EQ(snapshot(kUserB + u"::"), archived(kUserB, profileB));
    EXPECT_EQ(store().getString(kOwnerKey), kUserA);
    // Both values differ from the defaults, false for push and true for the local reminder, so
    // they can only come from the restored archive.
    EXPECT_TRUE(await(_prefs.getPushNotificationsEnabled()));
    EXPECT_FALSE(await(_prefs.getLocalReminderEnabled()));

    signIn(kUserB);
    EXPECT_EQ(profileSnapshot(), profileB);
}

TEST_F(LocalPreferencesServiceTest, OwnerSwitchIsSavedInOnePieceAndRunsOnce) {
    fillProfile(QStringLiteral("a"));
    const Snapshot profileA = profileSnapshot();
    const int savesBefore = store().savesForTesting();
    _user.setSub(kUserB);
    // Two owner checks at once (two screens starting) switch once.
    auto first = _prefs.ensureOwnerIsCurrentUser();
    auto second = _prefs.ensureOwnerIsCurrentUser();
    await(std::move(first));
    await(std::move(second));
    // The copies, removals and new owner id must share one save. With several, an interruption
    // between them could leave the profile under both users or under neither.
    EXPECT_EQ(store().savesForTesting() - savesBefore, 1) << "a crash cannot leave half of it";
    EXPECT_EQ(snapshot(kUserA + u"::"), archived(kUserA, profileA));
    EXPECT_TRUE(snapshot(kUserB + u"::").empty());
    EXPECT_TRUE(profileSnapshot().empty());
}

TEST_F(LocalPreferencesServiceTest, OwnerCheckWithoutAChangeOfUserChangesNothing) {
    struct Case {
        const char *why;
        QString storedOwner;  // empty: none stored
        QString signedIn;     // empty: nobody signed in
    };
    // An owner switch needs both a stored owner and a different signed-in user. A profile without
    // an owner is left in place and not stamped by the check, and signing out does not archive
    // anything.
    const QList<Case> cases = {
        {"no stored owner", {}, kUserB},
        {"same owner", kUserA, kUserA},
        {"nobody signed in", kUserA, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The rows share one store, so it is emptied first; otherwise the owner id of one row
        // would still be there in the next.
        for (const QString &key : store().keys()) store().remove(key);
        put(QStringLiteral("nativeLanguageCode"), QStringLiteral("de"));
        if (!c.storedOwner.isEmpty()) put(kOwnerKey, c.storedOwner);
        const Snapshot before = snapshot();
        signIn(c.signedIn);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(LocalPreferencesServiceTest, ValuesRemovedSinceTheLastArchiveDoNotComeBack) {
    await(_prefs.setPlacementPending(true));
    await(_prefs.setProfession(QStringLiteral("nurse")));
    // This round trip leaves an archive of A holding the pending flag, because restoring does not
    // delete the archive.
    signIn(kUserB);
    signIn(kUserA);
    ASSERT_TRUE(await(_prefs.isPlacementPending()));

    // Setting false removes the live key instead of storing false. The next archive must therefore
    // also drop the older archived copy; merely overwriting the keys that exist would let the old
    // true come back on the next return.
    await(_prefs.setPlacementPending(false));
    signIn(kUserB);
    signIn(kUserA);
    EXPECT_FALSE(await(_prefs.isPlacementPending()));
    EXPECT_EQ(await(_prefs.getProfession()), QStringLiteral("nurse"));
}

TEST_F(LocalPreferencesServiceTest, DeletingAnAccountRemovesItsArchivedCopiesToo) {
    fillProfile(QStringLiteral("a"));
    signIn(kUserB);
    fillProfile(QStringLiteral("b"));
    signIn(kUserA);  // A's archive stays behind after the restore
    ASSERT_FALSE(snapshot(kUserA + u"::").empty());
    const Snapshot archiveB = snapshot(kUserB + u"::");
    // Consent is stored outside the profile keys, and the last check shows that deleting the
    // account leaves it alone.
    await(_prefs.markAiDataSharingConsentAccepted());

    await(_prefs.clearDeletedAccountProfile());
    EXPECT_TRUE(snapshot(kUserA + u"::").empty());
    EXPECT_TRUE(profileSnapshot().empty());
    // The owner id goes too. If it stayed, the next user's sign-in would be treated as a switch
    // away from the deleted account.
    EXPECT_FALSE(store().contains(kOwnerKey));
    EXPECT_EQ(snapshot(kUserB + u"::"), archiveB) << "another user's profile stays";
    EXPECT_TRUE(store().contains(QStringLiteral("privacy.aiDataSharingConsentVersion")));
}

TEST_F(LocalPreferencesServiceTest, DeletingAnAccountSparesAPreviousOwnersLiveProfile) {
    fillProfile(QStringLiteral("a"));
    const Snapshot profileA = profileSnapshot();
    // The live values still belong to A although B is the current user. Clearing by current user
    // alone would destroy A's profile while deleting B's account.
    _user.setSub(kUserB);  // B signs in; the owner check has not run yet

    await(_prefs.clearDeletedAccountProfile());
    // A's live values are moved into A's archive before the clearing, so the profile can still be
    // restored when A signs in again.
    EXPECT_EQ(snapshot(kUserA + u"::"), archived(kUserA, profileA));
    EXPECT_TRUE(snapshot(kUserB + u"::").empty());
    EXPECT_TRUE(profileSnapshot().empty());
}

TEST_F(LocalPreferencesServiceTest, ClearProfileKeepsArchivesConsentAndPlacementEstimate) {
    fillProfile(QStringLiteral("a"));
    signIn(kUserB);
    fillProfile(QStringLiteral("b"));
    await(_prefs.setPendingOnboardingSelection(QStringLiteral("de"), QStringLiteral("es")));
    await(_prefs.markAiDataSharingConsentAccepted());
    put(QStringLiteral("pendingOnboarding.placementEstimate"), QStringLiteral("{}"));
    put(QStringLiteral("unrelated"), true);
    // Lists what may remain: A's archive plus four keys outside the profile. The owner id and the
    // pending language selection are left out on purpose, so the comparison below also demands
    // that they are removed.
    Snapshot kept = snapshot(kUserA + u"::");
    for (const QString &key :
         {QStringLiteral("privacy.aiDataSharingConsentAcceptedAt"),
          QStringLiteral("privacy.aiDataSharingConsentVersion"),
          QStringLiteral("pendingOnboarding.placementEstimate"), QStringLiteral("unrelated")})
        kept.emplace(key, *store().value(key));

    await(_prefs.clearProfile());
    // Comparing the whole store catches both a key removed by mistake and one left behind.
    EXPECT_EQ(snapshot(), kept);
}

TEST_F(LocalPreferencesServiceTest, WritesStampTheSignedInOwnerOnly) {
    _user.setSub({});
    await(_prefs.setMotivation(QStringLiteral("work")));
    EXPECT_FALSE(store().contains(kOwnerKey)) << "a guest stamps nothing";

    _user.setSub(kUserA);
    // The sync time, the pending selection, the consent and the removal of a flag do not claim the
    // live profile for the signed-in user, so the owner key must still be missing afterwards.
    await(_prefs.setProfileSyncedAt(DateTime::utc(2026, 1, 1)));
    await(_prefs.setPendingOnboardingSelection(QStringLiteral("de"), QStringLiteral("es")));
    await(_prefs.markAiDataSharingConsentAccepted());
    await(_prefs.setPlacementPending(false));
    EXPECT_FALSE(store().contains(kOwnerKey)) << "these writes are not owner-stamped";

    // The same setter stamps or not depending on its argument: true stores the text "true", not a
    // boolean, and records the owner, while false only removes the key.
    await(_prefs.setPlacementPending(true));
    EXPECT_EQ(store().getString(kOwnerKey), kUserA);
    EXPECT_EQ(store().getString(QStringLiteral("profile.placementPending")),
              QStringLiteral("true"));

    // With A recorded as owner, B's removal must not put B's name on the values A still has there.
    _user.setSub(kUserB);
    await(_prefs.setPlacementPending(false));
    EXPECT_FALSE(store().contains(QStringLiteral("profile.placementPending")));
    EXPECT_FALSE(await(_prefs.isPlacementPending()));
    EXPECT_EQ(store().getString(kOwnerKey), kUserA) << "removal leaves the owner";
}

TEST_F(LocalPreferencesServiceTest, ReminderMinuteIsClampedToTheDay) {
    // A day has 24 * 60 = 1440 minutes, so valid values run from 0 to 1439: -5 becomes 0 and 2000
    // becomes 1439. The raw value is checked as well, showing that the limit is applied before
    // storing.
    const QList<std::pair<std::int64_t, std::int64_t>> cases = {
        {-5, 0}, {0, 0}, {600, 600}, {1439, 1439}, {2000, 1439}};
    for (const auto &[given, stored] : cases) {
        SCOPED_TRACE(given);
        await(_prefs.setReminderMinuteOfDay(given));
        EXPECT_EQ(store().getInt(QStringLiteral("notifications.reminderMinuteOfDay")), stored);
        EXPECT_EQ(await(_prefs.getReminderMinuteOfDay()), stored);
    }
}

TEST_F(LocalPreferencesServiceTest, ListsAreCompactJsonAndForgivingOnRead) {
    const QString key = QStringLiteral("userProfile.interests");
    await(_prefs.setInterests({QStringLiteral("a b"), QStringLiteral("c\"d")}));
    // Lists are held as JSON text in a single string value, without spaces between items. This
    // pins the exact form, including the escaped quote.
    EXPECT_EQ(store().getString(key), QStringLiteral(R"(["a b","c\"d"])"));
    EXPECT_EQ(await(_prefs.getInterests()),
              (QStringList{QStringLiteral("a b"), QStringLiteral("c\"d")}));

    struct Case {
        const char *why;
        std::optional<QString> stored;
        QStringList read;
        bool keyKept;
    };
    // Valid JSON of the wrong shape reads as an empty list but stays stored, and in an array the
    // items that are not text are skipped. Only text that doesn't parse is removed; empty text
    // counts as an empty list and stays.
    const QList<Case> cases = {
        {"array with a number",
         QStringLiteral(R"(["x",3,"y"])"),
         {QStringLiteral("x"), QStringLiteral("y")},
         true},
        {"object", QStringLiteral(R"({"x":1})"), {}, true},
        {"a JSON text", QStringLiteral(R"("x")"), {}, true},
        {"not JSON", QStringLiteral("[x"), {}, false},
        {"empty text", QString(), {}, true},
        {"absent", std::nullopt, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        store().remove(key);
        if (c.stored) put(key, *c.stored);
        // The read has to come before the key check, because it is the read that removes
        // unparsable text.
        EXPECT_EQ(await(_prefs.getInterests()), c.read);
        EXPECT_EQ(store().contains(key), c.keyKept);
    }
}

TEST_F(LocalPreferencesServiceTest, SeenBadgesAreAnOrderedSetOfIds) {
    // Absence and emptiness differ: no key gives nullopt, meaning nothing was ever recorded, while
    // stored empty text gives an empty list.
    EXPECT_EQ(await(_prefs.getSeenBadgeIds()), std::nullopt);
    put(QStringLiteral("profile.seenBadges"), QString());
    EXPECT_EQ(await(_prefs.getSeenBadgeIds()), QStringList());
    // Empty pieces between, before and after the commas are dropped on reading.
    put(QStringLiteral("profile.seenBadges"), QStringLiteral(",a,,b,"));
    EXPECT_EQ(await(_prefs.getSeenBadgeIds()),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    // Duplicates are dropped on writing and the first position is kept, so b, a, b is stored as
    // "b,a".
    await(_prefs.setSeenBadgeIds({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(store().getString(QStringLiteral("profile.seenBadges")), QStringLiteral("b,a"));
}

TEST_F(LocalPreferencesServiceTest, PlacementEstimateIsGivenOnlyWhileValidAndFresh) {
    const QString key = QStringLiteral("pendingOnboarding.placementEstimate");
    // Builds an estimate that is valid apart from the band and time passed in, so a rejected row
    // that uses it fails for one of those two.
    const auto estimateAt = [](const QString &band, const DateTime &at) -> QString {
        return u"{\"cefrBand\":\"" + band + u"\",\"confidence\":\"medium\",\"recordedAt\":\"" +
               at.toIso8601() + u"\"}";
    };
    const DateTime now = _clock.now();
    struct Case {
        const char *why;
        QString stored;
        bool given;
    };
    // The clock stands at 12:00 UTC. An age of exactly 24 hours is still accepted and one
    // microsecond more is not, while a time in the future passes. The offset row, 13:00+02:00, is
    // 11:00 UTC and so one hour old. C2 and the lower-case b1 are refused even when fresh.
    const QList<Case> cases = {
        {"23 hours old", estimateAt(QStringLiteral("B1"), now.addSeconds(-23 * 3600)), true},
        {"exactly 24 hours old", estimateAt(QStringLiteral("B1"), now.addSeconds(-24 * 3600)),
         true},
        {"a microsecond past 24 hours",
         estimateAt(QStringLiteral("B1"), now.addSeconds(-24 * 3600).addMicroseconds(-1)), false},
        {"25 hours old", estimateAt(QStringLiteral("B1"), now.addSeconds(-25 * 3600)), false},
        {"recorded in the future", estimateAt(QStringLiteral("A2"), now.addSeconds(3600)), true},
        {"band C2", estimateAt(QStringLiteral("C2"), now), false},
        {"lower-case band", estimateAt(QStringLiteral("b1"), now), false},
        {"offset time",
         QStringLiteral(R"({"cefrBand":"B2","confidence":"high",)"
                        R"("recordedAt":"2026-03-10T13:00:00+02:00"})"),
         true},
        {"missing time", QStringLiteral(R"({"cefrBand":"B2","confidence":"high"})"), false},
        {"a JSON array", QStringLiteral("[]"), false},
        {"not JSON", QStringLiteral("{cefrBand"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        put(key, c.stored);
        const auto estimate = await(_prefs.getPlacementEstimate());
        EXPECT_EQ(estimate.has_value(), c.given);
        // A refused estimate is also erased by the read, whether it was stale, incomplete or
        // unparsable, so it is not examined again.
        EXPECT_EQ(store().contains(key), c.given);
    }

    // The table's reads erased their stale values, so one is stored again. The capture has to
    // exist before the read to catch the message it logs.
    put(key, estimateAt(QStringLiteral("B1"), now.addSeconds(-25 * 3600)));
    diag::ScopedCapture capture;
    EXPECT_EQ(await(_prefs.getPlacementEstimate()), std::nullopt);
#ifndef VAMU_RELEASE_BUILD
    // The age is given in whole hours, here 25. The check is left out when VAMU_RELEASE_BUILD is
    // defined.
    EXPECT_EQ(capture.lines(),
              QStringList(QStringLiteral(
                  "[LocalPreferences] Placement estimate is stale (25h) — clearing.")));
#endif

    put(key, QStringLiteral(R"({"cefrBand":"B2","confidence":"high",)"
                            R"("recordedAt":"2026-03-10T13:00:00+02:00"})"));
    const auto estimate = await(_prefs.getPlacementEstimate());
    ASSERT_TRUE(estimate.has_value());
    // The parsed time is compared as UTC: 13:00 at +02:00 is 11:00.
    EXPECT_EQ(estimate->recordedAt, DateTime::utc(2026, 3, 10, 11, 0, 0));
    EXPECT_EQ(estimate->cefrBand, QStringLiteral("B2"));
}

TEST_F(LocalPreferencesServiceTest, SwitchesFallBackToTheirDefaults) {
    // Nothing has been stored, so these are the built-in answers. Local reminders, streak alerts
    // and review alerts start on, push and email start off, and the daily goal has no default at
    // all.
    EXPECT_FALSE(await(_prefs.getPushNotificationsEnabled()));
    EXPECT_TRUE(await(_prefs.getLocalReminderEnabled()));
    EXPECT_FALSE(await(_prefs.getEmailRemindersEnabled()));
    EXPECT_TRUE(await(_prefs.getStreakAlertsEnabled()));
    EXPECT_TRUE(await(_prefs.getReviewDueAlertsEnabled()));
    EXPECT_FALSE(await(_prefs.isPlacementPending()));
    EXPECT_FALSE(await(_prefs.hasPromptedReminderOptIn()));
    EXPECT_EQ(await(_prefs.getDailyGoalMinutes()), std::nullopt);
    EXPECT_EQ(await(_prefs.getInterests()), QStringList());
}

TEST_F(LocalPreferencesServiceTest, TimeStampsAreUniversalIsoTextAndReadLeniently) {
    // The clock is given the instant with a false flag, yet the stored text must end in Z. The 5
    // milliseconds and 7 microseconds have to appear as .005007, so no precision is cut off.
    _clock.set(DateTime::fromMicrosecondsSinceEpoch(
        DateTime::utc(2026, 3, 10, 12, 0, 0, 5, 7).microsecondsSinceEpoch(), false));
    await(_prefs.markOnboardingCompleted());
    EXPECT_EQ(store().getString(QStringLiteral("userProfile.onboardingCompletedAt")),
              QStringLiteral("2026-03-10T12:00:00.005007Z"));
    EXPECT_EQ(await(_prefs.getOnboardingCompletedAt()), DateTime::utc(2026, 3, 10, 12, 0, 0, 5, 7));

    await(_prefs.setPendingOnboardingSelection(QStringLiteral("de"), QStringLiteral("es")));
    EXPECT_EQ(await(_prefs.getPendingSavedAt()), DateTime::utc(2026, 3, 10, 12, 0, 0, 5, 7));
    await(_prefs.clearPendingOnboardingSelection());
    // The prefix check shows that the saved time is removed along with the two languages.
    EXPECT_TRUE(snapshot(QStringLiteral("pendingOnboarding.")).empty());

    const QString key = QStringLiteral("userProfile.syncedAt");
    // An offset is converted, so 14:00:00.250+02:00 is 12:00:00.250 UTC. Empty or meaningless text
    // gives no value instead of an error.
    const QList<std::pair<QString, std::optional<DateTime>>> cases = {
        {QStringLiteral("2026-03-10T12:00:00Z"), DateTime::utc(2026, 3, 10, 12)},
        {QStringLiteral("2026-03-10T14:00:00.250+02:00"),
         DateTime::utc(2026, 3, 10, 12, 0, 0, 250)},
        {QString(), std::nullopt},
        {QStringLiteral("yesterday"), std::nullopt},
    };
    for (const auto &[stored, read] : cases) {
        SCOPED_TRACE(stored.toStdString());
        put(key, stored);
        const auto parsed = await(_prefs.getProfileSyncedAt());
        ASSERT_EQ(parsed.has_value(), read.has_value());
        if (read) {
            // Comparing microseconds since the epoch tests the instant alone, apart from how each
            // DateTime represents its zone.
            EXPECT_EQ(parsed->microsecondsSinceEpoch(), read->microsecondsSinceEpoch());
        }
    }
}

// The store outlives a released composition: what a write of it would leave there belongs to
// nobody, so the write raises and the store stays as it was.
TEST_F(LocalPreferencesServiceTest, AReleasedCompositionWritesNothing) {
    fillProfile(QStringLiteral("a"));
    CompositionLifetime composition;
    // A second service on the same storage, this one tied to a composition. The fixture's _prefs
    // is built without one, so it can fill the profile first.
    LocalPreferencesService prefs{_storage, _user, _clock, &composition};
    composition.release();
    const Snapshot before = snapshot();
    // The writes are wrapped in functions because a QCoro task runs as soon as it is created. Each
    // one therefore starts inside the loop, after the snapshot has been taken. The rows cover a
    // broad clear, a write of several keys and a single removal.
    const std::vector<std::pair<const char *, std::function<QCoro::Task<void>()>>> writes = {
        {"clear the profile", [&] { return prefs.clearProfile(); }},
        {"several keys together",
         [&] {
             return prefs.setPendingOnboardingSelection(QStringLiteral("fr"), QStringLiteral("it"));
         }},
        {"one key removed", [&] { return prefs.clearPlacementSignals(); }},
    };
    for (const auto &[name, write] : writes) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(runTask(write()).failedWith<ReleasedError>());
        // Raising is not enough: the full comparison also rules out a write that changed some keys
        // before it noticed the release.
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(LocalPreferencesServiceTest, PurgeRemovesOnlyTheLegacyKeys) {
    // nativeLanguageCode is a live profile key planted beside three legacy ones. It must be the
    // sole survivor, which guards against a purge that matches too much.
    for (const char16_t *key : {u"vamu_onboarding_state", u"vamu_onboarding_state_owner",
                                u"learningPrefsOwnerUserId", u"nativeLanguageCode"})
        put(QString::fromUtf16(key), QStringLiteral("x"));
    await(_prefs.purgeLegacyKeys());
    EXPECT_EQ(store().keys(), QStringList(QStringLiteral("nativeLanguageCode")));
}

}  // namespace
