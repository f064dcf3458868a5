#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "account/auth_bloc.h"
#include "account/user_profile_cubit.h"
#include "account/user_profile_service.h"
#include "data/account/amplify_user_profile_repository.h"
#include "data/storage/local_preferences_service.h"
#include "data/storage/local_storage_service.h"
#include "support/fake_graphql_client.h"
#include "support/fixed_current_user.h"
#include "support/frame_fakes.h"
#include "support/manual_time.h"
#include "support/run_task.h"

// The app-wide sign-in state and learner profile over a temporary preference store, fake
// sign-in, canned cloud answers and hand-moved time.
class FrameFixture : public ::testing::Test {
protected:
    FrameFixture()
        : storage(dir.filePath(QStringLiteral("prefs.json"))),
          currentUser(QString()),
          preferences(storage, currentUser, time),
          profileRecords(graphql),
          profileService(profileRecords, currentUser, time),
          bloc(auth),
          profile(auth, preferences, profileService, roadmaps, time, time) {
        EXPECT_TRUE(runTask(storage.load()).ok());
    }

    // Signs `sub` in and waits for the profile to settle.
    void signIn(const QString &sub = QStringLiteral("learner-1")) {
        currentUser.setSub(sub);
        auth.user.userId = sub;
        auth.user.username = sub + u"@example.com";
        auth.announce(AuthStatus::Authenticated);
        waitForProfile();
    }

    void signOut() {
        currentUser.setSub(QString());
        auth.user = AuthUser::empty();
        auth.announce(AuthStatus::Unauthenticated);
    }

    void waitForProfile() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !profile.state().isLoading; }, 5000));
        // Writes that finish after the state settled (owner stamps) land too.
        EXPECT_TRUE(runTask(storage.flush()).ok());
    }

    template <typename T>
    T await(QCoro::Task<T> task) {
        auto outcome = runTask(std::move(task));
        EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        if constexpr (!std::is_void_v<T>) return outcome.ok() ? std::move(*outcome.value) : T{};
    }

    // Every later preference write fails: the file's place is taken by a folder.
    void breakStorage() {
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QDir().mkpath(path));
    }

    // A finished learner profile in the preference keys.
    void storeFinishedProfile(const QString &target = QStringLiteral("es")) {
        await(preferences.setNativeLanguage(QStringLiteral("en")));
        await(preferences.setTargetLanguage(target));
        await(preferences.setCefrLevel(QStringLiteral("A2")));
        await(preferences.markOnboardingCompleted());
    }

    QTemporaryDir dir;
    ManualTime time;
    LocalStorageService storage;
    FixedCurrentUser currentUser;
    LocalPreferencesService preferences;
    FakeGraphQLClient graphql{FakeGraphQLClient::kEmptyDataForOthers};
    AmplifyUserProfileRepository profileRecords;
    UserProfileService profileService;
    FakeAuthRepository auth;
    ListingRoadmapRepository roadmaps;
    AuthBloc bloc;
    UserProfileCubit profile;
};
