#include "domain/roadmap_rules.h"

#include <gtest/gtest.h>

#include "core/json_read.h"
#include "domain/content_generation_job.h"
#include "support/roadmap_builders.h"

using namespace Qt::StringLiterals;

namespace {

const QString kDone = u"completed"_s;
const QString kPending = u"pending"_s;

}  // namespace

TEST(RoadmapStepCompletion, Table) {
    const struct {
        const char *name;
        RoadmapStep step;
        bool main;
        bool full;
    } cases[] = {
        {"completed without satellites", step(kDone), true, true},
        {"completed with empty satellites", step(kDone, QList<RoadmapSatelliteStep>{}), true, true},
        {"mandatory done, optional pending",
         step(kDone, {{satellite(true, kDone), satellite(false, kPending)}}), true, true},
        {"mandatory pending", step(kDone, {{satellite(true, kPending)}}), true, false},
        {"only optional satellites", step(kDone, {{satellite(false, kPending)}}), true, true},
        {"main in progress, satellites done", step(u"in_progress"_s, {{satellite(true, kDone)}}),
         false, false},
        {"status differs only in case", step(u"Completed"_s), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RoadmapStepCompletion::mainCompleted(c.step), c.main);
        EXPECT_EQ(RoadmapStepCompletion::isFullyComplete(c.step), c.full);
    }
}

TEST(RoadmapValidation, NextActivityTable) {
    const struct {
        const char *name;
        QList<RoadmapStep> steps;
        std::optional<std::pair<qsizetype, std::optional<qsizetype>>> expected;
    } cases[] = {
        {"no steps", {}, std::nullopt},
        {"all fully complete",
         {step(kDone), step(kDone, {{satellite(true, kDone)}})},
         std::nullopt},
        {"main not done points at main even with done satellites",
         {step(u"in_progress"_s, {{satellite(true, kDone)}})},
         std::make_pair(0, std::nullopt)},
        {"first mandatory unfinished satellite after optional one",
         {step(kDone), step(kDone, {{satellite(false, kPending), satellite(true, kPending)}})},
         std::make_pair(1, std::optional<qsizetype>(1))},
        {"later steps are never looked at",
         {step(kPending), step(kDone)},
         std::make_pair(0, std::nullopt)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Roadmap roadmap;
        roadmap.steps = c.steps;
        const auto next = RoadmapValidation::nextActivity(roadmap);
        ASSERT_EQ(next.has_value(), c.expected.has_value());
        if (!next) continue;
        EXPECT_EQ(next->stepIndex, c.expected->first);
        EXPECT_EQ(next->satelliteIndex, c.expected->second);
    }
}

TEST(RoadmapValidation, RequireTargetLanguage) {
    Roadmap roadmap;
    roadmap.targetLanguage = u"de"_s;
    EXPECT_EQ(RoadmapValidation::requireTargetLanguage(roadmap), u"de");
    for (const auto &language : {std::optional<QString>(u""_s), std::optional<QString>()}) {
        roadmap.targetLanguage = language;
        try {
            (void)RoadmapValidation::requireTargetLanguage(roadmap);
            FAIL() << "expected a failure";
        } catch (const InvalidRoadmapException &error) {
            EXPECT_EQ(error.toString(),
                      u"InvalidRoadmapException: Roadmap is missing required targetLanguage. Data "
                      u"may be corrupted.");
        }
    }
}

TEST(ContentGenerationJob, ReadingAndStatusTests) {
    const auto only = ContentGenerationJob::fromJson(JsonRead::parseObject(R"({"id":"job-1"})"));
    EXPECT_EQ(only.status, u"PENDING");
    EXPECT_FALSE(only.isScenarioReady() || only.isListeningReady() || only.isReadingReady() ||
                 only.isScenarioFailed() || only.isListeningFailed() || only.isReadingFailed());

    const auto mixed = ContentGenerationJob::fromJson(JsonRead::parseObject(
        R"({"id":"job-2","status":null,"scenarioStatus":"ready","listeningStatus":"Failed","readingStatus":"GENERATING"})"));
    EXPECT_EQ(mixed.status, u"PENDING");
    EXPECT_TRUE(mixed.isScenarioReady());
    EXPECT_TRUE(mixed.isListeningFailed());
    EXPECT_FALSE(mixed.isReadingReady() || mixed.isReadingFailed());

    EXPECT_THROW(
        (void)ContentGenerationJob::fromJson(JsonRead::parseObject(R"({"status":"READY"})")),
        FormatException);
    EXPECT_THROW((void)ContentGenerationJob::fromJson(
                     JsonRead::parseObject(R"({"id":"j","scenarioStatus":1})")),
                 FormatException);
}
