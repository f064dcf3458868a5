// The learner profile against the in-process stand-in: what one device pushes, another
// reads back, and a device with nothing stored recovers the learner from their roadmaps.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "account/user_profile_cubit.h"
#include "account/user_profile_service.h"
#include "data/account/amplify_user_profile_repository.h"
#include "data/roadmap/amplify_roadmap_repository.h"
#include "data/storage/local_preferences_service.h"
#include "data/storage/local_storage_service.h"
#include "support/fixed_current_user.h"
#include "support/frame_fakes.h"
#include "support/local_cloud_fixture.h"
#include "support/manual_time.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kLearner = u"learner-cloud-1"_s;

// One installation of the app: its own preference file and clock, the shared cloud account.
class Device {
public:
    // Members initialise in the order they are declared below, so `dir` exists before `storage` is
    // given a path inside it. The preference file is loaded before any test step reads from it,
    // and the auth user gets the same id as `currentUser`, so sign-in and the cloud records
    // concern one learner.
    Device(LocalCloudFixture &cloud, DateTime start)
        : time(start),
          graphql(cloud.makeClient(kLearner)),
          currentUser(kLearner),
          storage(dir.filePath(u"prefs.json"_s)),
          preferences(storage, currentUser, time),
          profileRecords(*graphql),
          profileService(profileRecords, currentUser, time),
          roadmaps(*graphql, currentUser, time),
          profile(auth, preferences, profileService, roadmaps, time, time) {
        EXPECT_TRUE(runTask(storage.load()).ok());
        auth.user.userId = kLearner;
        auth.user.username = u"ada@example.com"_s;
    }

    // qWaitFor tests its condition at once, so this relies on the announcement itself switching
    // `isLoading` on; otherwise the wait would end before the load began.
    void signIn() {
        auth.announce(AuthStatus::Authenticated);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !profile.state().isLoading; }, 10000));
    }

    // Lets the pending cloud push go and waits until it has been recorded.
    void pushToCloud() {
        // A failed ASSERT here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(profile.hasPendingCloudSyncForTesting());
        time.advance(UserProfileCubit::kCloudSyncDelay);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The manual clock stands still during the wait, so the stamp must equal the
                // moment just reached. A stamp from an earlier push lies further back and cannot
                // end the wait.
                return runTask(preferences.getProfileSyncedAt()).value == std::optional(time.now());
            },
            10000));
    }

    // Runs a task to its end. A failure is reported without stopping the test, and a non-void task
    // then yields a default-built T.
    template <typename T>
    T await(QCoro::Task<T> task) {
        auto outcome = runTask(std::move(task));
        EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        if constexpr (!std::is_void_v<T>) return outcome.ok() ? std::move(*outcome.value) : T{};
    }

    // Declaration order matters: destruction runs in reverse, so `profile` goes first, while
    // everything passed to it still exists, and the directory goes last.
    QTemporaryDir dir;
    ManualTime time;
    std::unique_ptr<HttpGraphQLClient> graphql;
    FixedCurrentUser currentUser;
    LocalStorageService storage;
    LocalPreferencesService preferences;
    AmplifyUserProfileRepository profileRecords;
    UserProfileService profileService;
    AmplifyRoadmapRepository roadmaps;
    FakeAuthRepository auth;
    UserProfileCubit profile;
};

class UserProfileCloud : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no records carry over. Devices are locals
    // of the test body and are gone before this member is.
    LocalCloudFixture cloud;
};

TEST_F(UserProfileCloud, WhatOneDevicePushesAnotherReadsBack) {
    Device laptop(cloud, DateTime::utc(2026, 3, 7, 9, 0, 0));
    laptop.signIn();
    laptop.await(laptop.profile.setNativeLanguage(u"fr"_s));
    laptop.await(laptop.profile.setMotivation(u"career"_s));
    laptop.await(laptop.profile.setInterests({u"cooking_gastronomy"_s, u"travel_adventure"_s}));
    laptop.await(laptop.profile.setDailyGoalMinutes(20));
    laptop.await(laptop.profile.setProfession(u"  nurse  "_s));
    // The clock has not moved since sign-in, so the changes above are still waiting and leave
    // together here.
    laptop.pushToCloud();

    Device phone(cloud, DateTime::utc(2026, 3, 7, 10, 0, 0));
    phone.signIn();
    const UserProfileState &read = phone.profile.state();
    EXPECT_EQ(read.nativeLanguageCode, u"fr"_s);
    EXPECT_EQ(read.motivation, u"career"_s);
    EXPECT_EQ(read.interests, (QStringList{u"cooking_gastronomy"_s, u"travel_adventure"_s}));
    EXPECT_EQ(read.dailyGoalMinutes, 20);
    EXPECT_EQ(read.profession, u"nurse"_s);
    // Nobody set objectives or topics: they follow from the motivation and the interests.
    EXPECT_EQ(read.learningObjectives, QStringList{u"career"_s});
    EXPECT_EQ(read.preferredTopics, read.interests);
    // The language being learned and the level never travel with the cloud profile.
    EXPECT_EQ(read.targetLanguageCode, std::nullopt);

    // A later change on the laptop updates the same record, and the phone takes it.
    laptop.time.advance(30min);
    laptop.await(laptop.profile.setMotivation(u"family"_s));
    laptop.pushToCloud();
    // The laptop reloads first, to show that reading back its own push does not undo the change.
    laptop.await(laptop.profile.initialize());
    EXPECT_EQ(laptop.profile.state().motivation, u"family"_s);
    phone.await(phone.profile.initialize());
    EXPECT_EQ(phone.profile.state().motivation, u"family"_s);
    // The second push changed only the motivation; the goal from the first must survive it.
    EXPECT_EQ(phone.profile.state().dailyGoalMinutes, 20);
}

TEST_F(UserProfileCloud, ADeviceWithNothingStoredRecoversTheLearnerFromTheirRoadmaps) {
    Device first(cloud, DateTime::utc(2026, 3, 7, 9, 0, 0));
    for (const auto &[language, level] :
         {std::pair{u"de"_s, u"A2"_s}, std::pair{u"it"_s, u"B1"_s}}) {
        Roadmap roadmap;
        roadmap.userId = kLearner;
        roadmap.targetLanguage = language;
        roadmap.cefrLevel = level;
        roadmap.steps = {RoadmapStep{}};
        first.await(first.roadmaps.saveRoadmap(roadmap));
        // The hour sets the two apart: German is saved at 09:00 and Italian at 10:00, which makes
        // Italian the latest.
        first.time.advance(1h);
    }

    Device fresh(cloud, DateTime::utc(2026, 3, 8, 9, 0, 0));
    fresh.signIn();
    const UserProfileState &recovered = fresh.profile.state();
    EXPECT_EQ(recovered.targetLanguageCode, u"it"_s);
    EXPECT_EQ(recovered.cefrLevel, u"B1"_s);
    EXPECT_EQ(recovered.nativeLanguageCode, u"en"_s);
    EXPECT_TRUE(recovered.hasCompletedOnboarding());
    EXPECT_EQ(fresh.await(fresh.preferences.getTargetLanguage()), u"it"_s);

    // The settled profile goes to the cloud, marked as onboarded.
    fresh.pushToCloud();
    Device another(cloud, DateTime::utc(2026, 3, 9, 9, 0, 0));
    // Stored before sign-in so that the load finds it. The cloud's "en" must still win over this
    // "es", while the target comes from the roadmaps again.
    another.await(another.storage.setString(u"nativeLanguageCode"_s, u"es"_s));
    another.signIn();
    EXPECT_EQ(another.profile.state().nativeLanguageCode, u"en"_s);
    EXPECT_EQ(another.profile.state().targetLanguageCode, u"it"_s);
}

}  // namespace
