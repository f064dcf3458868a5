/*
 * Checks how a learner's profile is put together on sign-in or `initialize()` from stored
 * preferences, the cloud record, a selection made before sign-in and the roadmaps, and how later
 * changes go back out. A test seeds those sources first, then starts a load and compares the
 * published state with what is left in storage. Changes reach the preferences directly but the
 * cloud only after a delay, which passes when a test advances the manual clock. Where a load must
 * be caught halfway, a gate holds it at the roadmaps.
 */
#include "account/user_profile_cubit.h"

#include "app/frame_fixture.h"
#include "support/state_recorder.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// GoogleTest finds this by argument-dependent lookup in the type's own namespace, so it has to
// stay outside the unnamed one for failures to print readable states.
inline void PrintTo(const UserProfileState &state, std::ostream *out) {
    *out << state.toString().toStdString();
}

namespace {

class UserProfileCubitTest : public FrameFixture {
protected:
    // Loading sends queries too; leaving them out lets a test count cloud updates alone.
    QList<FakeGraphQLClient::Sent> mutations() const {
        QList<FakeGraphQLClient::Sent> found;
        for (const auto &sent : graphql.sent())
            if (sent.asMutation) found.append(sent);
        return found;
    }

    // `record` is spliced in unquoted, so it must itself be valid JSON.
    void answerCloudProfile(const QString &record) {
        graphql.answerData(u"GetUserProfile"_s, u"{\"getUserProfile\":"_s + record + u'}');
    }

    static Roadmap roadmap(const QString &target, const QString &level,
                           std::optional<DateTime> updatedAt,
                           std::optional<DateTime> createdAt = std::nullopt) {
        Roadmap made;
        made.targetLanguage = target;
        made.cefrLevel = level;
        made.updatedAt = updatedAt;
        made.createdAt = createdAt;
        return made;
    }

    // Writes the raw storage keys, with the time as ISO 8601 text, so the tests depend on these
    // key names matching those the preferences read.
    void storePendingSelection(const QString &native, const QString &target, DateTime savedAt) {
        await(storage.setString(u"pendingOnboarding.nativeLanguage"_s, native));
        await(storage.setString(u"pendingOnboarding.targetLanguage"_s, target));
        await(storage.setString(u"pendingOnboarding.savedAt"_s, savedAt.toIso8601()));
    }
};

TEST_F(UserProfileCubitTest, ALocallyConfiguredProfileGetsItsCompletionTime) {
    await(preferences.setNativeLanguage(u"en"_s));
    await(preferences.setTargetLanguage(u"es"_s));
    await(preferences.setCefrLevel(u"b1"_s));
    signIn();
    const UserProfileState &state = profile.state();
    EXPECT_EQ(state.nativeLanguageCode, u"en"_s);
    EXPECT_EQ(state.targetLanguageCode, u"es"_s);
    EXPECT_EQ(state.cefrLevel, u"B1"_s);
    // No completion time was stored; the load supplies it because both languages and the level are
    // there.
    ASSERT_TRUE(state.onboardingCompletedAt.has_value());
    EXPECT_TRUE(state.hasCompletedOnboarding());
    EXPECT_TRUE(roadmaps.listedFor.isEmpty());
}

TEST_F(UserProfileCubitTest, AnEmptyProfileIsRecoveredFromTheLatestRoadmap) {
    // German was updated on 1 January, Italian has no date at all, and French has only its
    // creation date, 1 February. That date stands in for the missing update, so French is the
    // latest.
    roadmaps.roadmaps = {roadmap(u"de"_s, u"A2"_s, DateTime::utc(2026, 1, 1)),
                         roadmap(u"it"_s, u"C1"_s, std::nullopt),
                         roadmap(u"fr"_s, u"b1"_s, std::nullopt, DateTime::utc(2026, 2, 1))};
    signIn();
    EXPECT_EQ(roadmaps.listedFor, QStringList{u"learner-1"_s});
    const UserProfileState &state = profile.state();
    EXPECT_EQ(state.targetLanguageCode, u"fr"_s);
    EXPECT_EQ(state.cefrLevel, u"B1"_s);
    EXPECT_EQ(state.nativeLanguageCode, u"en"_s);
    EXPECT_TRUE(state.hasCompletedOnboarding());
    EXPECT_EQ(await(preferences.getTargetLanguage()), u"fr"_s);
}

TEST_F(UserProfileCubitTest, AFailedRecoveryLeavesTheProfileUnfinished) {
    roadmaps.failure = std::make_exception_ptr(Exception(u"offline"_s));
    signIn();
    // Equality with the empty state also shows that loading has ended and that no half-recovered
    // value stays behind.
    EXPECT_EQ(profile.state(), UserProfileState::empty());
}

TEST_F(UserProfileCubitTest, AWelcomeSelectionIsClaimedOnlyWithinTheHour) {
    struct Case {
        const char *name;
        std::chrono::minutes age;
        bool claimed;
    };
    // The limit is exclusive: 59 minutes is 3540 seconds and still claimed, 60 minutes is 3600 and
    // too old.
    for (const Case &row :
         {Case{"59 minutes old", 59min, true}, Case{"one hour old", 60min, false}}) {
        SCOPED_TRACE(row.name);
        // Without this the "ja" claimed in the first round would count as an existing target, and
        // the second round would no longer test the age.
        await(preferences.clearProfile());
        storePendingSelection(u"de"_s, u"ja"_s, time.now().addSeconds(-60 * row.age.count()));
        await(profile.initialize());
        EXPECT_EQ(profile.state().targetLanguageCode,
                  row.claimed ? std::optional(u"ja"_s) : std::nullopt);
        EXPECT_EQ(profile.state().nativeLanguageCode, row.claimed ? u"de"_s : QString());
        // The selection is removed whether it was claimed or had expired, so a later load cannot
        // meet it again.
        EXPECT_EQ(await(preferences.getPendingTargetLanguage()), std::nullopt);
        EXPECT_EQ(await(preferences.getPendingSavedAt()), std::nullopt);
    }
}

TEST_F(UserProfileCubitTest, AProfileWithATargetLeavesThePendingSelectionAlone) {
    await(preferences.setTargetLanguage(u"es"_s));
    storePendingSelection(u"de"_s, u"ja"_s, time.now());
    signIn();
    EXPECT_EQ(profile.state().targetLanguageCode, u"es"_s);
    // Unlike an expired selection, one that was passed over because a target exists stays stored,
    // however fresh it is.
    EXPECT_EQ(await(preferences.getPendingTargetLanguage()), u"ja"_s);
}

TEST_F(UserProfileCubitTest, TheCloudCopyIsMergedOnlyWhenNewerButAlwaysGivesTheNativeLanguage) {
    const DateTime syncedAt = DateTime::utc(2026, 3, 1, 12);
    await(preferences.setInterests({u"travel_adventure"_s}));
    await(preferences.setMotivation(u"travel"_s));
    await(preferences.setProfileSyncedAt(syncedAt));
    // The record carries exactly the time of the last sync, 12:00:00, which does not count as
    // newer: only the native language is taken from it.
    answerCloudProfile(
        uR"({"id":"learner-1","nativeLanguage":"de","motivation":"career","interests":[],
             "hobbies":["chess"],"updatedAt":"2026-03-01T12:00:00.000Z"})"_s);
    signIn();
    EXPECT_EQ(profile.state().nativeLanguageCode, u"de"_s);
    EXPECT_EQ(profile.state().motivation, u"travel"_s);
    EXPECT_TRUE(profile.state().hobbies.isEmpty());

    // One second later than the last sync, so this time the record is merged.
    answerCloudProfile(
        uR"({"id":"learner-1","nativeLanguage":"de","motivation":"career","interests":[],
             "hobbies":["chess"],"updatedAt":"2026-03-01T12:00:01.000Z"})"_s);
    await(profile.initialize());
    EXPECT_EQ(profile.state().motivation, u"career"_s);
    // An empty list in the cloud does not erase the interests held on the device.
    EXPECT_EQ(profile.state().interests, QStringList{u"travel_adventure"_s});
    EXPECT_EQ(profile.state().hobbies, QStringList{u"chess"_s});
    // The sync time moves to the record's own `updatedAt`, not to the device's clock.
    EXPECT_EQ(await(preferences.getProfileSyncedAt()), DateTime::utc(2026, 3, 1, 12, 0, 1));
    EXPECT_EQ(await(preferences.getHobbies()), QStringList{u"chess"_s});
}

TEST_F(UserProfileCubitTest, APlacementEstimateIsClaimedOnceWhileOnboardingIsUnfinished) {
    const QString estimate =
        uR"({"cefrBand":"B1","confidence":"high","recordedAt":"2026-03-07T08:00:00.000Z"})"_s;
    await(storage.setString(u"pendingOnboarding.placementEstimate"_s, estimate));
    signIn();
    ASSERT_NE(profile.state().placementEstimate, nullptr);
    EXPECT_EQ(profile.state().placementEstimate->cefrBand, u"B1"_s);
    // Claiming takes the estimate out of storage, which is why it can happen only once.
    EXPECT_EQ(await(storage.getString(u"pendingOnboarding.placementEstimate"_s)), std::nullopt);

    storeFinishedProfile();
    await(storage.setString(u"pendingOnboarding.placementEstimate"_s, estimate));
    await(profile.initialize());
    // With onboarding finished the new estimate stays in storage, and the one claimed earlier is
    // not carried over by the reload.
    EXPECT_EQ(profile.state().placementEstimate, nullptr);
    EXPECT_EQ(await(storage.getString(u"pendingOnboarding.placementEstimate"_s)), estimate);
}

TEST_F(UserProfileCubitTest, AFailingLoadKeepsThePreviousProfileNoLongerLoading) {
    storeFinishedProfile();
    signIn();
    const UserProfileState before = profile.state();
    // A number under a key that is read as text makes the next load fail.
    await(storage.setInt(u"targetLanguageCode"_s, 7));
    StateRecorder<UserProfileState> recorder(profile, &UserProfileCubit::stateChanged);
    await(profile.initialize());
    UserProfileState loading = before;
    loading.isLoading = true;
    // Exactly two states are published: the old profile marked as loading, then the same profile
    // unmarked.
    EXPECT_EQ(recorder.states(), (QList<UserProfileState>{loading, before}));
}

TEST_F(UserProfileCubitTest, SigningOutShowsTheEmptyProfileAndSigningInReloadsIt) {
    storeFinishedProfile(u"it"_s);
    signIn();
    const UserProfileState signedIn = profile.state();
    signOut();
    EXPECT_EQ(profile.state(), UserProfileState::empty());
    signIn();
    // Signing out empties only what is shown; the preferences remain, so the same profile can be
    // rebuilt from them.
    EXPECT_EQ(profile.state(), signedIn);
}

TEST_F(UserProfileCubitTest, SettersWriteThePreferenceAndPublishNormalisedValues) {
    signIn();
    // A language name is accepted and reduced to its code, both in the state and in the
    // preference.
    await(profile.setTargetLanguage(u"German"_s));
    await(profile.setCefrLevel(u"c1"_s));
    await(profile.markPlacementPending());
    EXPECT_EQ(profile.state().targetLanguageCode, u"de"_s);
    EXPECT_EQ(profile.state().cefrLevel, u"C1"_s);
    EXPECT_TRUE(profile.state().placementPending);
    EXPECT_EQ(await(preferences.getTargetLanguage()), u"de"_s);
    EXPECT_EQ(await(preferences.getCefrLevel()), u"C1"_s);
    EXPECT_TRUE(await(preferences.isPlacementPending()));
}

TEST_F(UserProfileCubitTest, ThreeQuickChangesSendOneCloudUpdateWithTheLastValue) {
    signIn();
    await(profile.setMotivation(u"travel"_s));
    await(profile.setMotivation(u"career"_s));
    await(profile.setMotivation(u"family"_s));
    // The delay is 1500 ms: nothing may leave at 1499, and the next millisecond sends a single
    // update holding the last of the three values.
    time.advance(1499ms);
    EXPECT_TRUE(mutations().isEmpty());
    time.advance(1ms);
    ASSERT_EQ(mutations().size(), 1);
    const QJsonObject input = mutations().first().json().value(u"input").toObject();
    EXPECT_EQ(input.value(u"id").toString(), u"learner-1"_s);
    EXPECT_EQ(input.value(u"motivation").toString(), u"family"_s);
    // The sync time is written only some time after the update is sent, so it has to be waited
    // for.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return await(preferences.getProfileSyncedAt()) == time.now().toUtc(); }, 2000));
}

TEST_F(UserProfileCubitTest, APendingCloudUpdateNeverReachesTheNextLearner) {
    signIn(u"learner-1"_s);
    await(profile.setMotivation(u"first-learner"_s));
    ASSERT_TRUE(profile.hasPendingCloudSyncForTesting());

    // The closed gate holds the second learner's load at the roadmaps, leaving time to see whether
    // the first learner's update still fires.
    TestGate gate;
    roadmaps.gate = &gate;
    signOut();
    EXPECT_FALSE(profile.hasPendingCloudSyncForTesting());
    // The ids change before the announcement, because the load it starts reads them.
    currentUser.setSub(u"learner-2"_s);
    auth.user.userId = u"learner-2"_s;
    auth.announce(AuthStatus::Authenticated);
    ASSERT_TRUE(profile.state().isLoading);
    // Five seconds is well past the 1500 ms delay, so a surviving timer would have sent its update
    // by now.
    time.advance(5s);
    EXPECT_TRUE(mutations().isEmpty());

    gate.open();
    waitForProfile();
    time.advance(1500ms);
    ASSERT_EQ(mutations().size(), 1);
    const QJsonObject input = mutations().first().json().value(u"input").toObject();
    EXPECT_EQ(input.value(u"id").toString(), u"learner-2"_s);
    // The second learner's load leads to an update of its own, which must not contain the first
    // learner's motivation.
    EXPECT_FALSE(input.contains(u"motivation"));
}

TEST_F(UserProfileCubitTest, InitializeDropsThePendingUpdateOfTheProfileItReplaces) {
    signIn();
    await(profile.setMotivation(u"travel"_s));
    ASSERT_TRUE(profile.hasPendingCloudSyncForTesting());
    TestGate gate;
    roadmaps.gate = &gate;
    // Started without waiting for it: the load stops at the closed gate while the clock moves past
    // the old update's delay.
    auto running = profile.initialize();
    time.advance(5s);
    EXPECT_TRUE(mutations().isEmpty());
    gate.open();
    await(std::move(running));
    // Once finished, the load has an update of its own waiting; only the earlier one was dropped.
    EXPECT_TRUE(profile.hasPendingCloudSyncForTesting());
}

TEST_F(UserProfileCubitTest, AClosedHolderPublishesNothing) {
    signIn();
    StateRecorder<UserProfileState> recorder(profile, &UserProfileCubit::stateChanged);
    profile.close();
    // The setter may still be called and finishes normally after closing, but it neither publishes
    // a state nor schedules a cloud update.
    await(profile.setMotivation(u"travel"_s));
    EXPECT_TRUE(recorder.states().isEmpty());
    EXPECT_FALSE(profile.hasPendingCloudSyncForTesting());
}

}  // namespace
