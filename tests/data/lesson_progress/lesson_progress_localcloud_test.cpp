/*
 * Tests lesson progress with real local databases and the local cloud together. A device bundles a
 * database of its own with a client for the shared cloud, and its facade saves to the local store
 * and then to the cloud. Since the cloud write is awaited separately, tests call
 * cloudWritesSettled() before they look at the cloud record. Checks read the two stores beneath
 * the facade, and raw GraphQL calls cover what the repositories would not send themselves.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "core/documents_directory.h"
#include "data/database/app_database.h"
#include "data/lesson_progress/amplify_lesson_progress_api.h"
#include "data/lesson_progress/amplify_lesson_progress_repository.h"
#include "data/lesson_progress/lesson_progress_repository.h"
#include "data/lesson_progress/local_lesson_progress_repository.h"
#include "support/local_cloud_fixture.h"
#include "support/run_task.h"
#include "support/test_database.h"

using namespace Qt::StringLiterals;

namespace {

// One installation of the app: its own documents folder and database, the shared cloud.
struct Device {
    // Each member is built from those declared above it: the API from the client, the remote
    // repository from the API, the facade from both repositories. Reordering them would hand out
    // references to objects not built yet. Two devices made from one fixture share the cloud and
    // the user, but not the disk.
    explicit Device(LocalCloudFixture &cloud) : client(cloud.makeClient(u"user-1"_s)) {}

    std::unique_ptr<HttpGraphQLClient> client;
    TestDatabase disk{u"user-1"_s};
    LocalLessonProgressRepository local{disk.database};
    AmplifyLessonProgressApi api{*client};
    AmplifyLessonProgressRepository remote{
        api, AmplifyLessonProgressRepository::defaultUserId(disk.user)};
    LessonProgressRepository facade{local, remote};
};

class LessonProgressLocalCloudTest : public ::testing::Test {
protected:
    // Goes to the local repository and not to the facade, whose read joins the stores and would
    // change what the test wants to see.
    std::optional<LocalLessonProgressTableData> localRow(Device &device, const QString &id) {
        auto outcome = runTask(device.local.getProgress(id));
        EXPECT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        return outcome.value ? *outcome.value : std::nullopt;
    }
    // Reads the cloud record without the facade, for the same reason. Any device can be passed,
    // since they share the cloud.
    std::optional<CloudLessonProgress> cloudRecord(Device &device, const QString &id) {
        auto outcome = runTask(device.remote.getProgress(id));
        EXPECT_TRUE(outcome.ok());
        return outcome.value ? *outcome.value : std::nullopt;
    }
    // A raw call as the fixture's current user; answers {"data", "errors"}.
    QJsonObject call(const QString &document, const QJsonObject &variables) {
        const QByteArray body =
            QJsonDocument(QJsonObject{{u"query"_s, document}, {u"variables"_s, variables}})
                .toJson(QJsonDocument::Compact);
        return _cloud.post(u"/graphql"_s, body, _cloud.tokenHeaders(u"user-1"_s)).json();
    }

    LocalCloudFixture _cloud;
};

}  // namespace

TEST_F(LessonProgressLocalCloudTest, SavesLocallyThenToTheCloudAndCompletesInBoth) {
    Device device(_cloud);
    const StepProgress progress{{u"reading"_s, QVariantMap{{u"score"_s, 9}}}};
    ASSERT_TRUE(runTask(device.facade.saveProgress({u"reading"_s}, u"s1"_s, progress)).ok());
    // The save can answer while the cloud write is still under way, so reading the record without
    // this step would be a race.
    ASSERT_TRUE(runTask(device.facade.cloudWritesSettled()).ok());
    EXPECT_EQ(localRow(device, u"s1"_s)->completedStepsJson, u"[\"reading\"]");
    // The score went out as the integer 9 and comes back as the double 9.0, because it travelled
    // as JSON.
    EXPECT_EQ(cloudRecord(device, u"s1"_s),
              (CloudLessonProgress{
                  {u"reading"_s}, {{u"reading"_s, QVariantMap{{u"score"_s, 9.0}}}}, false}));

    ASSERT_TRUE(runTask(device.facade.markCompleted(u"s1"_s)).ok());
    ASSERT_TRUE(runTask(device.facade.cloudWritesSettled()).ok());
    EXPECT_TRUE(localRow(device, u"s1"_s)->isFullyCompleted);
    EXPECT_TRUE(cloudRecord(device, u"s1"_s)->isFullyCompleted);
    // Marking the lesson complete must leave the saved steps in place.
    EXPECT_EQ(cloudRecord(device, u"s1"_s)->completedSteps, QStringList{u"reading"_s});

    const auto snapshot = runTask(device.facade.getProgress(u"s1"_s));
    ASSERT_TRUE(snapshot.ok() && snapshot.value->has_value());
    EXPECT_TRUE((*snapshot.value)->isFullyCompleted);
    EXPECT_EQ((*snapshot.value)->completedSteps, QStringList{u"reading"_s});
    EXPECT_TRUE(*runTask(device.facade.isCompleted(u"s1"_s)).value);
}

TEST_F(LessonProgressLocalCloudTest, ReadJoinsTwoDevicesProgressAndEveryStoreEndsWithIt) {
    Device phone(_cloud);
    Device laptop(_cloud);
    ASSERT_TRUE(runTask(phone.facade.saveProgress({u"reading"_s}, u"s1"_s, {})).ok());
    ASSERT_TRUE(runTask(phone.facade.cloudWritesSettled()).ok());
    // The laptop's own save reaches only its disk: its cloud write is lost.
    _cloud.inject({.operation = u"UpdateUserLessonProgress"_s,
                   .count = 1,
                   .kind = localcloud::FaultKind::HttpStatus,
                   .status = 503});
    ASSERT_TRUE(runTask(laptop.facade.saveProgress({u"exercises"_s}, u"s1"_s,
                                                   {{u"exercises"_s, QVariantMap{{u"n"_s, 2}}}}))
                    .ok());
    // Ends well although the write got a 503: a lost cloud write is not reported to the caller.
    ASSERT_TRUE(runTask(laptop.facade.cloudWritesSettled()).ok());
    // The cloud still has only the phone's step, so from here on the two stores differ.
    EXPECT_EQ(cloudRecord(laptop, u"s1"_s)->completedSteps, QStringList{u"reading"_s});

    // This read does the joining: it takes both stores, answers with the union and brings each of
    // them up to it.
    const auto snapshot = runTask(laptop.facade.getProgress(u"s1"_s));
    ASSERT_TRUE(snapshot.ok() && snapshot.value->has_value());
    // The order is part of the check: the step from the cloud comes first, then the one known only
    // to the laptop.
    const QStringList joined{u"reading"_s, u"exercises"_s};
    EXPECT_EQ((*snapshot.value)->completedSteps, joined);
    EXPECT_EQ(LocalLessonProgressRepository::parseCompletedSteps(*localRow(laptop, u"s1"_s)),
              joined);
    // The joined progress also goes to the cloud in the background, so it has to settle before the
    // record is read.
    ASSERT_TRUE(runTask(laptop.facade.cloudWritesSettled()).ok());
    EXPECT_EQ(cloudRecord(phone, u"s1"_s)->completedSteps, joined);
    EXPECT_EQ(cloudRecord(phone, u"s1"_s)->stepProgress.value(u"exercises"_s),
              (QVariantMap{{u"n"_s, 2.0}}));
}

TEST_F(LessonProgressLocalCloudTest, CreateThatLosesToAnotherWriterBecomesAnUpdate) {
    Device first(_cloud);
    Device second(_cloud);
    // Uses the remote repository alone, so the cloud gets a completed record without steps and no
    // local row plays a part.
    ASSERT_TRUE(runTask(first.remote.markCompleted(u"s1"_s)).ok());
    // The second device's read misses the record, so it tries to create it.
    _cloud.inject({.operation = u"GetUserLessonProgress"_s,
                   .count = 1,
                   .kind = localcloud::FaultKind::NullData});
    // The null is injected for one read only. The create then meets the existing record, and the
    // save has to go on as an update instead of failing.
    ASSERT_TRUE(runTask(second.remote.saveProgress({u"summary"_s}, u"s1"_s, {})).ok());
    // Holds the work of both: the step from the second device and the completion from the first,
    // which the update must not reset.
    EXPECT_EQ(cloudRecord(first, u"s1"_s), (CloudLessonProgress{{u"summary"_s}, {}, true}));
}

TEST_F(LessonProgressLocalCloudTest, OperationsTakeTheOwnerFromTheTokenOnly) {
    Device device(_cloud);
    ASSERT_TRUE(runTask(device.facade.saveProgress({u"reading"_s}, u"s1"_s, {})).ok());
    ASSERT_TRUE(runTask(device.facade.cloudWritesSettled()).ok());
    const QString create = AmplifyLessonProgressRepository::kCreateDocument;
    const QString update = AmplifyLessonProgressRepository::kUpdateDocument;
    const QString get = AmplifyLessonProgressRepository::kGetDocument;
    // Takes the user and the record id separately so that they can contradict each other; a
    // matching id is the user, a # and the scenario. The completed flag is true, so an input that
    // got through would show in the stored record.
    auto input = [](const QString &userId, const QString &id) {
        return QJsonObject{{u"input"_s, QJsonObject{{u"id"_s, id},
                                                    {u"userId"_s, userId},
                                                    {u"scenarioId"_s, u"s1"_s},
                                                    {u"completedSteps"_s, u"[]"_s},
                                                    {u"stepProgress"_s, u"{}"_s},
                                                    {u"isFullyCompleted"_s, true}}}};
    };
    struct Case {
        const char *why;
        QString document;
        QJsonObject variables;
        QString errorType;
    };
    // The token names user-1 in all these calls, so only the input varies. The existing record is
    // the s1 saved above, and the update aims at s2, which was not created.
    const Case cases[] = {
        {"create for another user", create, input(u"user-2"_s, u"user-2#s1"_s), u"Unauthorized"_s},
        {"create under another user's id", create, input(u"user-1"_s, u"user-2#s1"_s),
         u"Unauthorized"_s},
        {"create of an existing record", create, input(u"user-1"_s, u"user-1#s1"_s),
         u"DynamoDB:ConditionalCheckFailedException"_s},
        {"update of a missing record", update, input(u"user-1"_s, u"user-1#s2"_s),
         u"DynamoDB:ConditionalCheckFailedException"_s},
        {"malformed JSON list", create,
         QJsonObject{{u"input"_s, QJsonObject{{u"id"_s, u"user-1#s3"_s},
                                              {u"userId"_s, u"user-1"_s},
                                              {u"scenarioId"_s, u"s3"_s},
                                              {u"completedSteps"_s, u"[oops"_s}}}},
         u"ValidationError"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QJsonObject answer = call(c.document, c.variables);
        // If there were no error, the chain would give an empty string and fail here, with the
        // whole answer printed.
        EXPECT_EQ(answer.value(u"errors").toArray().at(0).toObject().value(u"errorType").toString(),
                  c.errorType)
            << QJsonDocument(answer).toJson().toStdString();
    }
    // The refused create for s1 carried a true flag; the record still says false, so nothing of it
    // was written.
    EXPECT_FALSE(cloudRecord(device, u"s1"_s)->isFullyCompleted);

    // Another user can neither read nor change the record.
    _cloud.setSub(u"user-2"_s);
    const QByteArray body =
        QJsonDocument(QJsonObject{{u"query"_s, get},
                                  {u"variables"_s, QJsonObject{{u"id"_s, u"user-1#s1"_s}}}})
            .toJson(QJsonDocument::Compact);
    const QJsonObject foreign =
        _cloud.post(u"/graphql"_s, body, _cloud.tokenHeaders(u"user-2"_s)).json();
    EXPECT_EQ(foreign.value(u"errors").toArray().at(0).toObject().value(u"errorType").toString(),
              u"Unauthorized");
}
