#include "domain/roadmap.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include "core/json_read.h"

using namespace Qt::StringLiterals;

void PrintTo(const Roadmap &value, std::ostream *os) { *os << value.toString().toStdString(); }
void PrintTo(const RoadmapStep &value, std::ostream *os) { *os << value.toString().toStdString(); }

namespace {

QJsonObject parseRoadmap(const char *text) { return JsonRead::parseObject(QByteArray(text)); }

Roadmap sampleRoadmap() {
    Roadmap roadmap;
    roadmap.id = u"rm-1"_s;
    roadmap.userId = u"user-1"_s;
    roadmap.targetLanguage = u"de"_s;
    roadmap.cefrLevel = u"A2"_s;
    roadmap.nextLevel = u"B1"_s;
    roadmap.totalStepsInLevel = 12;
    roadmap.routeVersion = 4;
    roadmap.createdAt = DateTime::utc(2024, 3, 1, 9, 30, 0, 250);
    roadmap.updatedAt = DateTime::local(2024, 3, 2, 10, 0, 0, 0, 17);
    RoadmapStep first;
    first.title = u"At the bakery"_s;
    first.status = u"completed"_s;
    first.fluencyReadiness = 1.0;
    first.accuracy = 88;
    first.completedAt = DateTime::local(2024, 3, 1, 11, 0, 0, 123);
    first.satelliteSteps =
        QList<RoadmapSatelliteStep>{{.type = u"listening"_s,
                                     .title = u"Orders"_s,
                                     .isMandatory = true,
                                     .status = u"completed"_s,
                                     .score = 90},
                                    {.type = u"tutor_bot"_s, .isMandatory = false}};
    RoadmapStep second;
    second.satelliteSteps = QList<RoadmapSatelliteStep>{};
    roadmap.steps = {first, second, RoadmapStep{}};
    return roadmap;
}

}  // namespace

TEST(Roadmap, EmptyObjectsReadWithTheirDefaults) {
    const Roadmap roadmap = Roadmap::fromJson({});
    EXPECT_EQ(roadmap, Roadmap{});
    EXPECT_EQ(roadmap.title, u"My Learning Path");
    EXPECT_EQ(roadmap.description, u"Your personalized journey");
    EXPECT_TRUE(roadmap.steps.isEmpty());
    EXPECT_EQ(roadmap.routeVersion, 1);
    EXPECT_EQ(roadmap.currentNodeIndex, 0);
    EXPECT_FALSE(roadmap.id || roadmap.targetLanguage || roadmap.createdAt ||
                 roadmap.totalStepsInLevel);

    const RoadmapStep step = RoadmapStep::fromJson({});
    EXPECT_EQ(step.title, u"New Step");
    EXPECT_EQ(step.description, u"Step description");
    EXPECT_EQ(step.scenarioContext, u"General context");
    EXPECT_EQ(step.status, u"pending");
    EXPECT_FALSE(step.satelliteSteps.has_value());

    const RoadmapSatelliteStep satellite = RoadmapSatelliteStep::fromJson({});
    EXPECT_EQ(satellite.type, u"activity");
    EXPECT_TRUE(satellite.title.isEmpty() && satellite.description.isEmpty() &&
                satellite.context.isEmpty());
    EXPECT_TRUE(satellite.isMandatory);
    EXPECT_EQ(satellite.status, u"pending");
}

TEST(Roadmap, ReadingRules) {
    EXPECT_EQ(Roadmap::fromJson(parseRoadmap(R"({"routeVersion":2.7})")).routeVersion, 2);
    EXPECT_EQ(RoadmapStep::fromJson(parseRoadmap(R"({"fluencyReadiness":1})")).fluencyReadiness,
              1.0);
    EXPECT_EQ(RoadmapStep::fromJson(parseRoadmap(R"({"scenario_context":"Cafe"})")).scenarioContext,
              u"Cafe");
    EXPECT_TRUE(
        RoadmapSatelliteStep::fromJson(parseRoadmap(R"({"isMandatory":null})")).isMandatory);
    const RoadmapStep empty = RoadmapStep::fromJson(parseRoadmap(R"({"satelliteSteps":[]})"));
    ASSERT_TRUE(empty.satelliteSteps.has_value());
    EXPECT_TRUE(empty.satelliteSteps->isEmpty());
    EXPECT_NE(empty, RoadmapStep{});

    const struct {
        const char *name;
        const char *json;
    } failures[] = {
        {"title holds a number", R"({"title":5})"},
        {"createdAt is not ISO-8601", R"({"createdAt":"last tuesday"})"},
        {"routeVersion holds text", R"({"routeVersion":"2"})"},
        {"steps is not a list", R"({"steps":{}})"},
        {"a step is not an object", R"({"steps":[3]})"},
        {"isMandatory holds text", R"({"steps":[{"satelliteSteps":[{"isMandatory":"yes"}]}]})"},
    };
    for (const auto &c : failures) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW((void)Roadmap::fromJson(parseRoadmap(c.json)), FormatException);
    }
}

TEST(Roadmap, WritesEveryKeyInFieldOrderWithNulls) {
    const QByteArray text = RoadmapStep{}.toJson().toJsonText();
    EXPECT_EQ(
        text,
        R"({"title":"New Step","description":"Step description","scenario_context":"General context",)"
        R"("contentType":null,"icon":null,"status":"pending","recallLatencyMs":null,"accuracy":null,)"
        R"("fluencyReadiness":null,"generatedContentId":null,"completedAt":null,"satelliteSteps":null})");
    const QByteArray roadmapText = Roadmap{}.toJson().toJsonText();
    EXPECT_TRUE(roadmapText.startsWith(
        R"({"id":null,"title":"My Learning Path","description":"Your personalized journey","steps":[],)"));
    EXPECT_TRUE(
        roadmapText.endsWith(R"("totalNodesCompleted":0,"createdAt":null,"updatedAt":null})"));
}

TEST(Roadmap, CacheTextRoundTripsToAnEqualValue) {
    const Roadmap original = sampleRoadmap();
    const QByteArray text = original.toJson().toJsonText();
    const Roadmap back = Roadmap::fromJson(QJsonDocument::fromJson(text).object());
    EXPECT_EQ(back, original);
    EXPECT_EQ(qHash(back), qHash(original));
    EXPECT_EQ(back.toJson().toJsonText(), text);
    EXPECT_TRUE(text.contains(R"("fluencyReadiness":1.0)"));
}

TEST(Roadmap, EqualityRespectsStepOrderAndDateTimeKind) {
    Roadmap reordered = sampleRoadmap();
    std::swap(reordered.steps[0], reordered.steps[1]);
    EXPECT_NE(reordered, sampleRoadmap());

    Roadmap otherKind = sampleRoadmap();
    otherKind.createdAt = otherKind.createdAt->toLocal();
    EXPECT_NE(otherKind, sampleRoadmap());
}

TEST(Roadmap, CopyWithKeepsSetsAndClears) {
    const RoadmapStep step = sampleRoadmap().steps[0];
    const RoadmapStep reopened =
        step.copyWith({.completedAt = clear, .status = set(u"in_progress"_s)});
    EXPECT_FALSE(reopened.completedAt.has_value());
    EXPECT_EQ(reopened.status, u"in_progress");
    EXPECT_EQ(reopened.accuracy, step.accuracy);
    EXPECT_EQ(step.copyWith({}), step);

    const Roadmap moved = sampleRoadmap().copyWith({.currentNodeIndex = set(2), .userId = clear});
    EXPECT_EQ(moved.currentNodeIndex, 2);
    EXPECT_FALSE(moved.userId.has_value());
    EXPECT_EQ(moved.steps, sampleRoadmap().steps);
}

TEST(Roadmap, TextFormNamesRecordsAndFields) {
    EXPECT_TRUE(Roadmap{}.toString().startsWith(u"Roadmap(id: "));
    EXPECT_TRUE(RoadmapStep{}.toString().startsWith(u"RoadmapStep(title: "));
    EXPECT_TRUE(RoadmapStep{}.toString().contains(u"scenarioContext: General context"));
}
