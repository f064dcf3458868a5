/*
 * Drives the settings cubit against a preferences file in a temporary directory, a listening cache
 * and offline downloads, with fakes for sign-in, account deletion and notification sync. Tests run
 * the cubit's tasks to their end through runTask, then compare the state it shows with what the
 * stores hold, so that a change reaching only one of the two is caught. The fakes are steered
 * through their public fields before a call, and their counters or call lists are read after it.
 */
#include "settings/settings_cubit.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>

#include "data/account/account_repository.h"
#include "data/listening/listening_cache_service.h"
#include "data/notifications/notification_repository.h"
#include "data/storage/local_preferences_service.h"
#include "data/storage/local_storage_service.h"
#include "offline/offline_fixture.h"
#include "settings/notification_registrar.h"
#include "support/frame_fakes.h"
#include "support/state_recorder.h"
#include "support/wait_until.h"

using namespace Qt::StringLiterals;

namespace {

// The backend's account deletion, answering `failure` when the test sets one.
class FakeAccounts final : public IAccountRepository {
public:
    QCoro::Task<std::optional<QStringList>> otherAccountProviders() override {
        co_return std::nullopt;
    }
    QCoro::Task<AccountDeletionResult> requestAccountDeletion() override {
        ++deletions;
        // The hook runs before the failure is looked at, so it sees the moment of the request even
        // when the deletion is about to be refused.
        if (onRequest) onRequest();
        if (failure) std::rethrow_exception(failure);
        co_return AccountDeletionResult{};
    }
    // Null lets the deletion succeed; a test can set it back to null to let a second attempt
    // through.
    std::exception_ptr failure;
    int deletions = 0;
    // Runs when the request reaches the backend, before it answers.
    std::function<void()> onRequest;
};

// Records each sync with the snapshot it got and answers `result`.
class FakeSync final : public NotificationRegistrar {
public:
    // Each call becomes one line of text, so a single list comparison checks the order, the chosen
    // path and the snapshot together. Switches read as 1 or 0, and a missing target or email as a
    // dash.
    QCoro::Task<RegistrationOutcome> syncDevice(NotificationPreferenceSnapshot s) override {
        calls.append(u"device push=" + QString::number(s.pushEnabled) + u" minute=" +
                     QString::number(s.reminderMinuteOfDay) + u" target=" +
                     s.targetLanguage.value_or(u"-"_s) + u" email=" + s.email.value_or(u"-"_s));
        co_return result;
    }
    QCoro::Task<RegistrationOutcome> syncLocalReminder(NotificationPreferenceSnapshot s) override {
        calls.append(u"local reminder=" + QString::number(s.localReminderEnabled) + u" minute=" +
                     QString::number(s.reminderMinuteOfDay) + u" target=" +
                     s.targetLanguage.value_or(u"-"_s));
        co_return result;
    }
    // Success by default. The second field marks a denied permission and the third carries the
    // message that the cubit shows as notificationError.
    RegistrationOutcome result{true, false, std::nullopt};
    QStringList calls;
};

class SettingsCubitTest : public ::testing::Test {
protected:
    SettingsCubitTest() {
        // Members are built before this body runs, so the cubit already exists when the storage
        // loads; tests call initialize themselves once their data is in place. EXPECT is used
        // because the ASSERT macros return, which a constructor does not allow.
        EXPECT_TRUE(runTask(storage.load()).ok());
        auth.user.userId = u"user-1"_s;
        auth.user.username = u"ana@example.com"_s;
        auth.user.email = u"ana@example.com"_s;
        auth.user.fullName = u"Ana Lima"_s;
        auth.user.photoUrl = u"https://example.com/ana.png"_s;
        auth.user.groups = {u"testers"_s};
    }
    // Writes past the cubit and the preferences, so a test can plant raw values that the setters
    // would have normalised, such as "AL" or "big".
    void storeText(const QString &key, const QString &value) {
        ASSERT_TRUE(runTask(storage.setString(key, value)).ok());
    }
    // Leaves one saved download and one cached listening session, so that both storage figures
    // have something to count. A failed ASSERT here ends only this helper, not the test that
    // called it.
    void download() {
        RoadmapStep reading;
        reading.title = u"Letters"_s;
        reading.contentType = u"reading"_s;
        reading.generatedContentId = u"rs-1"_s;
        Roadmap roadmap;
        roadmap.steps = {reading};
        ASSERT_EQ(*runTask(offline.service.downloadCurrentAndNext({}, roadmap)).value,
                  CascadeDownloadResult::success);
        ASSERT_TRUE(runTask(cache.cacheSession(sampleListeningSession())).ok());
    }

    // The order of these members matters: the directory must exist before the storage file in it,
    // and the cubit comes last because it is built from the services above. Destruction runs the
    // other way, so the cubit goes first.
    QTemporaryDir dir;
    LocalStorageService storage{dir.filePath(u"prefs.json"_s)};
    OfflineDevice offline{u"user-1"_s};
    LocalPreferencesService preferences{storage, offline.device.user};
    FakeAuthRepository auth;
    FakeAccounts accounts;
    ListeningCacheService cache{offline.documents};
    FakeSync sync;
    SettingsCubit cubit{{auth, storage, preferences, accounts, cache, offline.service, sync}};
};

TEST_F(SettingsCubitTest, AFirstStartLoadsTheUserTheDefaultsAndTheStorage) {
    download();
    // The recorder is attached before initialize, otherwise the first, loading state would be
    // missed.
    StateRecorder<SettingsState> states(cubit, &SettingsCubit::stateChanged);
    ASSERT_TRUE(runTask(cubit.initialize()).ok());
    EXPECT_TRUE(states.states().first().isLoading);
    SettingsState expected;
    expected.userId = u"user-1"_s;
    expected.userName = u"Ana Lima"_s;
    expected.userEmail = u"ana@example.com"_s;
    expected.userAvatarUrl = u"https://example.com/ana.png"_s;
    expected.isTester = true;
    // The sizes are asked from the services instead of being written down, so the test does not
    // depend on how content is stored. The check for more than zero below keeps an empty cache
    // from passing.
    expected.temporaryCacheBytes = *runTask(cache.getTotalCacheSize()).value;
    expected.offlineContentBytes = *runTask(offline.service.getTotalStorageUsed()).value;
    expected.storageUsedBytes = expected.temporaryCacheBytes + expected.offlineContentBytes;
    // 500 * 1024 * 1024 bytes.
    expected.storageTotalBytes = 524'288'000;
    expected.savedItemsCount = 1;
    EXPECT_GT(expected.temporaryCacheBytes, 0);
    EXPECT_EQ(cubit.state(), expected) << cubit.state().toString().toStdString();
}

TEST_F(SettingsCubitTest, ASignedOutStartKeepsTheInitialValuesAndTellsTheFailure) {
    auth.userError = std::make_exception_ptr(Exception(u"nobody"_s));
    // A language is stored to show that the failed user lookup keeps it from being applied: the
    // expected state has the initial language. The task itself still ends well, and the failure is
    // told only in errorMessage.
    storeText(u"uiLanguageCode"_s, u"de"_s);
    ASSERT_TRUE(runTask(cubit.initialize()).ok());
    SettingsState expected;
    expected.errorMessage = u"Failed to load settings: Exception: nobody"_s;
    EXPECT_EQ(cubit.state(), expected);
}

TEST_F(SettingsCubitTest, StoredLanguageAndSizeAreReadLeniently) {
    struct Case {
        QString language;
        QString size;
        QString expectedLanguage;
        double expectedSize;
    };
    // "AL" and "gr" are mapped to the language codes sq and el whatever their case, and an empty
    // code gives en. A size that is no number falls back to 18, while spaces around 21.5 are
    // ignored.
    const QList<Case> cases{{u"AL"_s, u"40.0"_s, u"sq"_s, 40.0},
                            {u"gr"_s, u"big"_s, u"el"_s, 18.0},
                            {u""_s, u" 21.5 "_s, u"en"_s, 21.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        storeText(u"uiLanguageCode"_s, c.language);
        storeText(u"readingFontSize"_s, c.size);
        // initialize may run again on the same cubit; each run replaces the values left by the
        // case before.
        ASSERT_TRUE(runTask(cubit.initialize()).ok());
        EXPECT_EQ(cubit.state().uiLanguageCode, c.expectedLanguage);
        EXPECT_EQ(cubit.state().readingFontSize, c.expectedSize);
    }
}

TEST_F(SettingsCubitTest, SettersStoreClampAndSyncTheRightWay) {
    ASSERT_TRUE(runTask(cubit.initialize()).ok());
    ASSERT_TRUE(runTask(cubit.setReadingFontSize(18)).ok());
    // A whole size keeps its decimal in storage: 18 is written as "18.0".
    EXPECT_EQ(*runTask(storage.getString(u"readingFontSize"_s)).value, u"18.0"_s);
    ASSERT_TRUE(runTask(cubit.setUiLanguage(u"GR"_s)).ok());
    EXPECT_EQ(*runTask(storage.getString(u"uiLanguageCode"_s)).value, u"el"_s);
    EXPECT_EQ(cubit.state().uiLanguageCode, u"el"_s);

    // The minute is held within one day: -5 becomes 0 and 1500 becomes 1439, which is 24 * 60 - 1.
    ASSERT_TRUE(runTask(cubit.setReminderMinuteOfDay(-5)).ok());
    EXPECT_EQ(*runTask(preferences.getReminderMinuteOfDay()).value, 0);
    ASSERT_TRUE(runTask(cubit.setReminderMinuteOfDay(1500)).ok());
    EXPECT_EQ(cubit.state().reminderMinuteOfDay, 1439);
    ASSERT_TRUE(runTask(cubit.setLocalReminderEnabled(true, u"es"_s)).ok());
    ASSERT_TRUE(runTask(cubit.setPushNotificationsEnabled(true)).ok());
    EXPECT_TRUE(*runTask(preferences.getPushNotificationsEnabled()).value);
    ASSERT_TRUE(runTask(cubit.setLocalReminderEnabled(false, u"fr"_s)).ok());
    ASSERT_TRUE(runTask(cubit.setStreakAlertsEnabled(false)).ok());
    // Until push is turned on, changes go to the local reminder; afterwards even the local switch
    // and the streak alerts go through the device sync. The size and language setters sync
    // nothing, so the list starts with the first reminder minute. A target counts only for the
    // call it came with: "es" and "fr" are gone again in the next line.
    EXPECT_EQ(sync.calls,
              (QStringList{u"local reminder=1 minute=0 target=-"_s,
                           u"local reminder=1 minute=1439 target=-"_s,
                           u"local reminder=1 minute=1439 target=es"_s,
                           u"device push=1 minute=1439 target=- email=ana@example.com"_s,
                           u"device push=1 minute=1439 target=fr email=ana@example.com"_s,
                           u"device push=1 minute=1439 target=- email=ana@example.com"_s}));
    EXPECT_FALSE(*runTask(preferences.getStreakAlertsEnabled()).value);
    EXPECT_FALSE(cubit.state().isSyncingNotifications);

    StateRecorder<SettingsState> states(cubit, &SettingsCubit::stateChanged);
    // Choosing the tab that is already active must not emit a state.
    cubit.setActiveTab(0);
    EXPECT_TRUE(states.isEmpty());
}

TEST_F(SettingsCubitTest, ADeniedSyncTurnsItsSwitchOffAndTheNextChangeClearsTheDenial) {
    sync.result = {false, true, u"Notifications are blocked."_s};
    ASSERT_TRUE(runTask(cubit.setPushNotificationsEnabled(true)).ok());
    // The denial has to undo the switch in the state and in the preferences, or the next start
    // would show it on again.
    EXPECT_FALSE(cubit.state().pushNotificationsEnabled);
    EXPECT_FALSE(*runTask(preferences.getPushNotificationsEnabled()).value);
    EXPECT_TRUE(cubit.state().notificationPermissionDenied);
    EXPECT_EQ(cubit.state().notificationError, u"Notifications are blocked."_s);

    sync.result = {false, false, u"Push notifications are not supported on this platform."_s};
    StateRecorder<SettingsState> states(cubit, &SettingsCubit::stateChanged);
    ASSERT_TRUE(runTask(cubit.setPushNotificationsEnabled(true)).ok());
    // The first state of the new change has already dropped the old denial and message, before the
    // sync's answer brings its own.
    EXPECT_FALSE(states.states().first().notificationPermissionDenied);
    EXPECT_FALSE(states.states().first().notificationError);
    EXPECT_EQ(cubit.state().notificationError,
              u"Push notifications are not supported on this platform."_s);

    sync.result = {true, false, std::nullopt};
    ASSERT_TRUE(runTask(cubit.setPushNotificationsEnabled(false)).ok());
    EXPECT_FALSE(cubit.state().notificationError);

    // With push off again, this denial reaches the local reminder, whose switch is undone the same
    // way.
    sync.result = {false, true, u"Blocked."_s};
    ASSERT_TRUE(runTask(cubit.setLocalReminderEnabled(true)).ok());
    EXPECT_FALSE(cubit.state().localReminderEnabled);
    EXPECT_FALSE(*runTask(preferences.getLocalReminderEnabled()).value);
}

TEST_F(SettingsCubitTest, ARefusedDeletionLeavesEverythingLocalInPlace) {
    download();
    ASSERT_TRUE(runTask(preferences.setTargetLanguage(u"es"_s)).ok());
    ASSERT_TRUE(runTask(cubit.initialize()).ok());
    accounts.failure = std::make_exception_ptr(Exception(u"refused"_s));
    const auto refused = runTask(cubit.deleteAccount());
    // A refusal comes back as the value false, not as a failed task, and isDeletingAccount is
    // lowered again so that another attempt can start.
    EXPECT_FALSE(*refused.value);
    EXPECT_EQ(cubit.state().accountDeletionError, u"Account deletion failed: Exception: refused"_s);
    EXPECT_FALSE(cubit.state().isDeletingAccount);
    EXPECT_EQ(offline.items().size(), 1);
    EXPECT_GT(*runTask(cache.getTotalCacheSize()).value, 0);
    EXPECT_EQ(*runTask(preferences.getTargetLanguage()).value, u"es"_s);
    EXPECT_EQ(auth.signOuts, 0);
    EXPECT_EQ(cubit.state().userId, u"user-1"_s);

    accounts.failure = nullptr;
    // The backend is asked first: nothing local is touched and nobody signed out until then.
    bool untouchedWhenAsked = false;
    // The findings go into one flag that is checked after the call. It starts as false, so the
    // test also fails if the hook never runs.
    accounts.onRequest = [&] {
        untouchedWhenAsked = cubit.state().isDeletingAccount && offline.items().size() == 1 &&
                             *runTask(cache.getTotalCacheSize()).value > 0 &&
                             *runTask(preferences.getTargetLanguage()).value == u"es"_s &&
                             auth.signOuts == 0;
    };
    StateRecorder<SettingsState> states(cubit, &SettingsCubit::stateChanged);
    const auto deleted = runTask(cubit.deleteAccount());
    EXPECT_TRUE(*deleted.value);
    EXPECT_TRUE(untouchedWhenAsked);
    EXPECT_TRUE(states.states().first().isDeletingAccount);
    EXPECT_FALSE(states.states().first().accountDeletionError);
    EXPECT_TRUE(offline.items().isEmpty());
    EXPECT_EQ(*runTask(offline.service.getTotalStorageUsed()).value, 0);
    EXPECT_EQ(*runTask(cache.getTotalCacheSize()).value, 0);
    EXPECT_FALSE(*runTask(preferences.getTargetLanguage()).value);
    // One sign-out over both attempts: the refused one added none.
    EXPECT_EQ(auth.signOuts, 1);
    EXPECT_FALSE(cubit.state().userId);
    EXPECT_FALSE(cubit.state().isTester);
    EXPECT_FALSE(cubit.state().isDeletingAccount);
}

TEST_F(SettingsCubitTest, TheSignInStreamLoadsOrForgetsTheUser) {
    ASSERT_TRUE(runTask(cubit.setReminderMinuteOfDay(600)).ok());
    auth.announce(AuthStatus::Authenticated);
    // The user is loaded after announce has returned, so this has to be waited for. Signing out
    // takes effect at once, which is why the last comparison needs no wait.
    ASSERT_TRUE(waitUntil([&] { return cubit.state().userId.has_value(); }));
    // Unknown is no sign-out: the loaded user stays until Unauthenticated arrives.
    auth.announce(AuthStatus::Unknown);
    EXPECT_TRUE(cubit.state().isTester);
    auth.announce(AuthStatus::Unauthenticated);
    SettingsState expected;
    // Signing out resets the user's fields but keeps the reminder minute set before the sign-in.
    expected.reminderMinuteOfDay = 600;
    EXPECT_EQ(cubit.state(), expected);
}

TEST_F(SettingsCubitTest, ClearingStorageKeepsOrRemovesTheDownloads) {
    download();
    ASSERT_TRUE(runTask(cubit.initialize()).ok());
    // Taken before clearing, so the later check proves that the downloads kept their exact size
    // and were not just left above zero.
    const qint64 downloads = cubit.state().offlineContentBytes;
    QSignalSpy cleared(&cubit, &SettingsCubit::storageCleared);
    ASSERT_TRUE(runTask(cubit.clearStorage(false)).ok());
    // The outcome is told once the figures are measured again, not before.
    ASSERT_EQ(cleared.size(), 1);
    // The signal repeats the flag given to clearStorage, then an optional text that is empty when
    // clearing succeeded.
    EXPECT_EQ(cleared.at(0).at(0).toBool(), false);
    EXPECT_FALSE(cleared.at(0).at(1).value<std::optional<QString>>());
    EXPECT_EQ(cubit.state().temporaryCacheBytes, 0);
    EXPECT_EQ(cubit.state().offlineContentBytes, downloads);
    EXPECT_EQ(cubit.state().savedItemsCount, 1);
    ASSERT_TRUE(runTask(cubit.clearStorage(true)).ok());
    ASSERT_EQ(cleared.size(), 2);
    EXPECT_EQ(cleared.at(1).at(0).toBool(), true);
    EXPECT_EQ(cubit.state().offlineContentBytes, 0);
    EXPECT_EQ(cubit.state().savedItemsCount, 0);
    EXPECT_FALSE(cubit.state().isLoading);
}

}  // namespace
