/*
 * Drives device registration and reminder syncing through a fake GraphQL client, then once against
 * a local cloud whose stored row is read back. The fixture joins preferences stored in a temporary
 * directory, a counting notification client and a device repository into one service. Refusals are
 * expected inside a successful result, as an unregistered outcome with a message, so the tests
 * check both the call and its value.
 */
#include "app/notification_registration_service.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/notifications/amplify_notification_repository.h"
#include "data/storage/local_preferences_service.h"
#include "support/fake_graphql_client.h"
#include "support/fixed_current_user.h"
#include "support/local_cloud_fixture.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

const QString kRegister = u"RegisterNotificationDevice"_s;

// Both coroutines finish without suspending, so the counters are up to date as soon as the awaited
// service call returns.
class CountingNotifications final : public LocalNotificationClient {
public:
    QCoro::Task<> initialize(QString, QString, QString) override {
        ++initializations;
        co_return;
    }
    QCoro::Task<> cancel(int id) override {
        cancelled.push_back(id);
        co_return;
    }
    int initializations = 0;
    std::vector<int> cancelled;
};

class NotificationRegistration : public ::testing::Test {
protected:
    NotificationRegistration() : storage(dir.filePath(u"prefs.json"_s)) {
        // A gtest constructor cannot use ASSERT macros, so a failed load is recorded here and the
        // test body still runs.
        EXPECT_TRUE(runTask(storage.load()).ok());
        // Accepting is the default answer; a test that needs a refusal replaces it before it
        // syncs.
        graphql.answerData(kRegister, u"{\"registerNotificationDevice\":true}"_s);
    }

    NotificationRegistrationService makeService(int offset = 60) {
        // The offset is captured by value because the service calls the lambda after this function
        // has returned.
        return NotificationRegistrationService(preferences, notifications, devices,
                                               [offset] { return offset; });
    }

    // Declaration order matters: storage takes its path from dir, preferences refers to storage
    // and user, and devices refers to graphql.
    QTemporaryDir dir;
    LocalStorageService storage;
    FixedCurrentUser user;
    LocalPreferencesService preferences{storage, user};
    CountingNotifications notifications;
    FakeGraphQLClient graphql;
    AmplifyNotificationRepository devices{graphql};
};

}  // namespace

// The bucket is the local minute minus the offset, wrapped into one day and rounded down to a
// quarter hour. 1200 at offset -300 gives 1500, which wraps to 60, or 01:00. 10 at offset 60 gives
// -50, which wraps to 1390, or 23:10, and rounds down to 23:00.
TEST(NotificationBucket, Table) {
    const struct {
        int minute;
        int offset;
        const char *bucket;
    } cases[] = {{1200, 60, "19:00"}, {1200, -300, "01:00"}, {1207, 0, "20:00"},
                 {30, 120, "22:30"},  {10, 60, "23:00"},     {1439, 0, "23:45"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bucket);
        EXPECT_EQ(NotificationRegistrationService::utcReminderBucket(c.minute, c.offset),
                  QString::fromLatin1(c.bucket));
    }
}

TEST_F(NotificationRegistration, WithoutEmailOrTokenNothingIsSent) {
    auto service = makeService();
    for (const bool push : {true, false}) {
        const auto result =
            runTask(service.syncDevice({.pushEnabled = push, .reminderMinuteOfDay = 1200}));
        ASSERT_TRUE(result.ok());
        EXPECT_FALSE(result.value->registered);
        // Asking for push yields a message, while asking for nothing yields none; both leave the
        // device unregistered.
        EXPECT_EQ(result.value->errorMessage,
                  push ? std::optional(u"Push notifications are not supported on this platform."_s)
                       : std::nullopt);
    }
    EXPECT_TRUE(graphql.sent().isEmpty());
}

TEST_F(NotificationRegistration, EmailRemindersRegisterOncePerDistinctSnapshot) {
    auto service = makeService();
    NotificationPreferenceSnapshot snapshot{
        .emailEnabled = true, .reminderMinuteOfDay = 1200, .targetLanguage = u"es"_s};
    const auto first = runTask(service.syncDevice(snapshot));
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(*first.value, (NotificationRegistrationResult{true, false, std::nullopt, u"19:00"_s,
                                                            std::nullopt}));
    ASSERT_EQ(graphql.sent().size(), 1);
    EXPECT_EQ(graphql.sent()[0].operationName(), kRegister);
    // The whole text is compared, so a new, renamed or reordered variable fails here. Switches the
    // snapshot leaves unset are still sent, as false.
    EXPECT_EQ(
        graphql.sent()[0].variablesText(),
        uR"({"platform":"windows","targetLanguage":"es","pushEnabled":false,"localReminderEnabled":false,)"
        uR"("emailEnabled":true,"streakAlertsEnabled":false,"reviewDueEnabled":false,"reminderMinuteOfDay":1200,)"
        uR"("timezoneOffsetMinutes":60,"reminderBucket":"19:00"})"_s);

    ASSERT_TRUE(runTask(service.syncDevice(snapshot)).ok());
    EXPECT_EQ(graphql.sent().size(), 1) << "same snapshot, same zone: nothing sent";

    // 1201 minus 60 is 1141, which still falls in bucket 19:00, so the comparison has to cover the
    // exact minute and not just the bucket.
    snapshot.reminderMinuteOfDay = 1201;  // same quarter hour, still a change
    ASSERT_TRUE(runTask(service.syncDevice(snapshot)).ok());
    EXPECT_EQ(graphql.sent().size(), 2);
}

TEST_F(NotificationRegistration, BackendRefusalsBecomeErrorMessagesAndAreRetried) {
    auto service = makeService();
    const NotificationPreferenceSnapshot snapshot{.emailEnabled = true};
    // A null answer without GraphQL errors must also count as a refusal.
    graphql.answerData(kRegister, u"{\"registerNotificationDevice\":null}"_s);
    auto result = runTask(service.syncDevice(snapshot));
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(result.value->registered);
    EXPECT_TRUE(result.value->errorMessage->endsWith(
        u"registerNotificationDevice returned empty response"));

    graphql.answerErrors(kRegister, {u"denied"_s});
    result = runTask(service.syncDevice(snapshot));
    EXPECT_EQ(result.value->errorMessage,
              u"Exception: registerNotificationDevice errors: [denied]"_s);
    // The snapshot did not change between the two calls, so the second request shows that a
    // refused registration is not remembered as sent.
    EXPECT_EQ(graphql.sent().size(), 2);
}

TEST_F(NotificationRegistration, LocalRemindersAreCancelledAndUnsupported) {
    auto service = makeService();
    for (const bool wanted : {true, false}) {
        const auto result = runTask(service.syncLocalReminder({.localReminderEnabled = wanted}));
        ASSERT_TRUE(result.ok());
        EXPECT_FALSE(result.value->registered);
        EXPECT_EQ(
            result.value->errorMessage,
            wanted ? std::optional(u"Daily local reminders are not supported on this platform."_s)
                   : std::nullopt);
    }
    // The reminder is cancelled on both calls, whether it was wanted or not, and under the same
    // id.
    EXPECT_EQ(notifications.cancelled, (std::vector<int>{45001, 45001}));
    // Two syncs on one service share a single initialization.
    EXPECT_EQ(notifications.initializations, 1);
}

TEST_F(NotificationRegistration, RegistersWithTheLocalCloud) {
    LocalCloudFixture cloud;
    auto client = cloud.makeClient(u"learner-7"_s);
    // The fixture's repository is bound to the fake client, so this test builds its own on the
    // cloud client. Both are declared before the service that uses them and are therefore
    // destroyed after it.
    AmplifyNotificationRepository cloudDevices(*client);
    NotificationRegistrationService service(preferences, notifications, cloudDevices,
                                            [] { return 0; });
    const auto result = runTask(service.syncDevice(
        {.emailEnabled = true, .reminderMinuteOfDay = 480, .email = u"learner@example.com"_s}));
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.value->registered)
        << result.value->errorMessage.value_or(QString()).toStdString();
    EXPECT_EQ(result.value->reminderBucket, u"08:00"_s);
    // Reading the table directly proves that the bucket was stored for this owner, not merely
    // computed and returned by the service. With offset 0, minute 480 is 08:00.
    auto row = cloud.cloud().store().database().prepare(
        "SELECT preferences FROM notification_devices WHERE owner = ?");
    row.bind(1, u"learner-7"_s);
    ASSERT_TRUE(row.step());
    EXPECT_TRUE(row.text(0).contains(uR"("reminderBucket":"08:00")"_s));
}
