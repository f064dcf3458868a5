// The roadmap generation job as the cloud answers it: its JSON scalars travel as JSON text.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "support/local_cloud_fixture.h"

using namespace Qt::StringLiterals;

namespace {

// startAndPoll sends both calls through call as learner-1 and copes with either answer form, so
// the test can switch the form with a hook and run the same steps again.
class RoadmapGenerationOperationsTest : public ::testing::Test {
protected:
    // The root field of a call that must succeed, as it came.
    QJsonValue call(const QString &operation, const QString &document,
                    const QJsonObject &variables) {
        const QJsonObject body{
            {u"query"_s, document}, {u"operationName"_s, operation}, {u"variables"_s, variables}};
        const RawHttpAnswer answer =
            lc.post(u"/graphql"_s, QJsonDocument(body).toJson(), lc.tokenHeaders(u"learner-1"_s));
        EXPECT_EQ(answer.status, 200);
        EXPECT_FALSE(answer.json().contains(u"errors")) << answer.body.toStdString();
        const QJsonObject data = answer.json().value(u"data").toObject();
        // Each document here asks for one root field, so the first member of data is the answer.
        // Missing or empty data gives a null value, which fails the callers' isString and isObject
        // checks.
        return data.isEmpty() ? QJsonValue() : *data.constBegin();
    }

    // The job as started, then as its first poll sees it (completed at once).
    std::pair<QJsonValue, QJsonValue> startAndPoll() {
        const QJsonValue started =
            call(u"StartRoadmapGeneration"_s,
                 u"mutation StartRoadmapGeneration($contextData: AWSJSON!) { "
                 u"startRoadmapGeneration(contextData: $contextData) }"_s,
                 {{u"contextData"_s, uR"({"targetLang":"Spanish","cefrLevel":"A1"})"_s}});
        // The poll needs jobId in either form: text is decoded first, an object is used as it is.
        const QJsonValue job = started.isString() ? decoded(started) : started;
        const QJsonValue status =
            call(u"GetRoadmapStatus"_s,
                 u"query GetRoadmapStatus($jobId: String!) { getRoadmapStatus(jobId: $jobId) }"_s,
                 {{u"jobId"_s, job[u"jobId"]}});
        return {started, status};
    }

    // Text that does not parse gives an empty object, so a bad answer shows up as failed field
    // checks.
    static QJsonValue decoded(const QJsonValue &text) {
        return QJsonDocument::fromJson(text.toString().toUtf8()).object();
    }

    LocalCloudFixture lc;
};

TEST_F(RoadmapGenerationOperationsTest, AnswersJsonTextUnlessATestAsksForObjects) {
    lc.hook(u"roadmapGeneration"_s, {{u"pollsUntilDone"_s, 0}});
    const auto [started, status] = startAndPoll();
    ASSERT_TRUE(started.isString()) << started.toVariant().toString().toStdString();
    EXPECT_TRUE(decoded(started)[u"jobId"].toString().startsWith(u"roadmap-job-"));
    EXPECT_EQ(decoded(started)[u"status"], u"PENDING"_s);
    ASSERT_TRUE(status.isString());
    const QJsonValue job = decoded(status);
    EXPECT_EQ(job[u"status"], u"COMPLETED"_s);
    // The roadmap is JSON text inside the job's own JSON text, so it is decoded a second time.
    ASSERT_TRUE(job[u"roadmap"].isString());
    EXPECT_FALSE(decoded(job[u"roadmap"])[u"title"].toString().isEmpty());

    // This hook does not repeat pollsUntilDone, yet the first poll is still expected to see
    // COMPLETED.
    lc.hook(u"roadmapGeneration"_s, {{u"jsonText"_s, false}});
    const auto [startedObject, statusObject] = startAndPoll();
    EXPECT_TRUE(startedObject.isObject());
    ASSERT_TRUE(statusObject.isObject());
    EXPECT_EQ(statusObject[u"status"], u"COMPLETED"_s);
    EXPECT_TRUE(statusObject[u"roadmap"].isObject());
}

}  // namespace
