/*
 * Converts a three-level tree, a roadmap with its steps and their satellite steps, between JSON
 * and records, and also copies, prints and hashes it. Each level handles its own keys and passes
 * nested lists to the level below. Absent optional values stay absent through reading, writing and
 * hashing. A new field therefore has to be added in each of these functions by hand, and in
 * copyWith if callers may change it.
 */
#include "domain/roadmap.h"

#include <QHashFunctions>

#include "core/json_read.h"
#include "domain/record_text.h"

namespace {

// An absent value leaves the seed untouched here, unlike in the template below. Equal values still
// hash alike, which is all a hash has to guarantee.
size_t hashOptionalDouble(const std::optional<double> &value, size_t seed) {
    return value ? qHash(*value, seed) : seed;
}

// An absent value still alters the seed, so leaving out one field and leaving out another at a
// different position in the chain tend to give different results.
template <typename T>
size_t hashOptionalRoadmap(const std::optional<T> &value, size_t seed) {
    return value ? qHash(*value, seed) : seed ^ 0x9e3779b9U;
}

}  // namespace

// --- RoadmapSatelliteStep ----------------------------------------------------------------

RoadmapSatelliteStep RoadmapSatelliteStep::fromJson(const QJsonObject &json) {
    RoadmapSatelliteStep step;
    // Passing the member as its own fallback keeps the default from its initialiser in the struct;
    // the same pattern is used for status and in the other two readers.
    step.type = JsonRead::string(json, u"type", step.type);
    step.title = JsonRead::string(json, u"title", {});
    step.description = JsonRead::string(json, u"description", {});
    step.context = JsonRead::string(json, u"context", {});
    // A step that does not say otherwise is mandatory, so data without this key never makes a step
    // optional by accident.
    step.isMandatory = JsonRead::boolean(json, u"isMandatory", true);
    step.status = JsonRead::string(json, u"status", step.status);
    // From here on a missing key stays empty instead of taking a default, so a score of 0 remains
    // different from no score.
    step.generatedContentId = JsonRead::optionalString(json, u"generatedContentId");
    step.completedAt = JsonRead::optionalDateTime(json, u"completedAt");
    step.score = JsonRead::optionalInteger(json, u"score");
    return step;
}

OrderedJson RoadmapSatelliteStep::toJson() const {
    // Every key is listed even when its value is absent. The names must match fromJson exactly,
    // because a misspelt one would be read back as missing without an error.
    return OrderedJson::object({
        {QStringLiteral("type"), type},
        {QStringLiteral("title"), title},
        {QStringLiteral("description"), description},
        {QStringLiteral("context"), context},
        {QStringLiteral("isMandatory"), isMandatory},
        {QStringLiteral("status"), status},
        {QStringLiteral("generatedContentId"), generatedContentId},
        {QStringLiteral("completedAt"), jsonOf(completedAt)},
        {QStringLiteral("score"), score},
    });
}

QString RoadmapSatelliteStep::toString() const {
    return RecordText(u"RoadmapSatelliteStep")
        .field(u"type", type)
        .field(u"title", title)
        .field(u"description", description)
        .field(u"context", context)
        .field(u"isMandatory", isMandatory)
        .field(u"status", status)
        .field(u"generatedContentId", generatedContentId)
        .field(u"completedAt", completedAt)
        .field(u"score", score)
        .toString();
}

// --- RoadmapStep ---------------------------------------------------------------------------

RoadmapStep RoadmapStep::copyWith(const Changes &changes) const {
    // Starts from a full copy, so fields that Changes does not cover here, such as title, icon and
    // contentType, carry over unchanged. Each applyTo gets the current value and returns the one
    // to keep. All arguments come from this object and not from next, so the order of the lines
    // does not matter.
    RoadmapStep next = *this;
    next.accuracy = changes.accuracy.applyTo(accuracy);
    next.completedAt = changes.completedAt.applyTo(completedAt);
    next.fluencyReadiness = changes.fluencyReadiness.applyTo(fluencyReadiness);
    next.generatedContentId = changes.generatedContentId.applyTo(generatedContentId);
    next.recallLatencyMs = changes.recallLatencyMs.applyTo(recallLatencyMs);
    next.satelliteSteps = changes.satelliteSteps.applyTo(satelliteSteps);
    next.status = changes.status.applyTo(status);
    return next;
}

RoadmapStep RoadmapStep::fromJson(const QJsonObject &json) {
    RoadmapStep step;
    step.title = JsonRead::string(json, u"title", step.title);
    step.description = JsonRead::string(json, u"description", step.description);
    // This key is written with an underscore while the others are in camel case. toJson uses the
    // same spelling, and changing only one side would lose the text on the next read.
    step.scenarioContext = JsonRead::string(json, u"scenario_context", step.scenarioContext);
    step.contentType = JsonRead::optionalString(json, u"contentType");
    step.icon = JsonRead::optionalString(json, u"icon");
    step.status = JsonRead::string(json, u"status", step.status);
    step.recallLatencyMs = JsonRead::optionalInteger(json, u"recallLatencyMs");
    step.accuracy = JsonRead::optionalInteger(json, u"accuracy");
    step.fluencyReadiness = JsonRead::optionalReal(json, u"fluencyReadiness");
    step.generatedContentId = JsonRead::optionalString(json, u"generatedContentId");
    step.completedAt = JsonRead::optionalDateTime(json, u"completedAt");
    // Stays optional on purpose of the type: a step without the key holds nothing, while
    // "satelliteSteps": [] holds an empty list. toJson and qHash both keep that difference, so
    // adding a fallback here would change what is written back and how the step hashes.
    step.satelliteSteps = JsonRead::optionalList<RoadmapSatelliteStep>(
        json, u"satelliteSteps", &RoadmapSatelliteStep::fromJson);
    return step;
}

OrderedJson RoadmapStep::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("title"), title},
        {QStringLiteral("description"), description},
        {QStringLiteral("scenario_context"), scenarioContext},
        {QStringLiteral("contentType"), contentType},
        {QStringLiteral("icon"), icon},
        {QStringLiteral("status"), status},
        {QStringLiteral("recallLatencyMs"), recallLatencyMs},
        {QStringLiteral("accuracy"), accuracy},
        {QStringLiteral("fluencyReadiness"), fluencyReadiness},
        {QStringLiteral("generatedContentId"), generatedContentId},
        {QStringLiteral("completedAt"), jsonOf(completedAt)},
        {QStringLiteral("satelliteSteps"), jsonListOf(satelliteSteps)},
    });
}

QString RoadmapStep::toString() const {
    // Labels are the member names, so scenarioContext appears here in camel case although its JSON
    // key does not.
    return RecordText(u"RoadmapStep")
        .field(u"title", title)
        .field(u"description", description)
        .field(u"scenarioContext", scenarioContext)
        .field(u"contentType", contentType)
        .field(u"icon", icon)
        .field(u"status", status)
        .field(u"recallLatencyMs", recallLatencyMs)
        .field(u"accuracy", accuracy)
        .field(u"fluencyReadiness", fluencyReadiness)
        .field(u"generatedContentId", generatedContentId)
        .field(u"completedAt", completedAt)
        .field(u"satelliteSteps", satelliteSteps)
        .toString();
}

// --- Roadmap -------------------------------------------------------------------------------

Roadmap Roadmap::copyWith(const Changes &changes) const {
    // Works like RoadmapStep::copyWith. The fields not listed, among them title, routeVersion,
    // fluencyScore and updatedAt, keep their old values; in particular, a changed copy still
    // carries the previous updatedAt.
    Roadmap next = *this;
    next.cefrLevel = changes.cefrLevel.applyTo(cefrLevel);
    next.createdAt = changes.createdAt.applyTo(createdAt);
    next.currentNodeIndex = changes.currentNodeIndex.applyTo(currentNodeIndex);
    next.id = changes.id.applyTo(id);
    // Replaces the whole list. To change one step, a caller builds a new list holding the result
    // of that step's own copyWith.
    next.steps = changes.steps.applyTo(steps);
    next.targetLanguage = changes.targetLanguage.applyTo(targetLanguage);
    next.totalNodesCompleted = changes.totalNodesCompleted.applyTo(totalNodesCompleted);
    next.userId = changes.userId.applyTo(userId);
    return next;
}

Roadmap Roadmap::fromJson(const QJsonObject &json) {
    Roadmap roadmap;
    roadmap.id = JsonRead::optionalString(json, u"id");
    roadmap.title = JsonRead::string(json, u"title", roadmap.title);
    roadmap.description = JsonRead::string(json, u"description", roadmap.description);
    // Unlike satelliteSteps, a missing list is folded into an empty one, so code using a roadmap
    // can loop over steps without testing for presence.
    roadmap.steps = JsonRead::optionalList<RoadmapStep>(json, u"steps", &RoadmapStep::fromJson)
                        .value_or(QList<RoadmapStep>{});
    roadmap.userContext = JsonRead::optionalString(json, u"userContext");
    roadmap.challenges = JsonRead::optionalString(json, u"challenges");
    roadmap.journeyMeaning = JsonRead::optionalString(json, u"journeyMeaning");
    roadmap.userId = JsonRead::optionalString(json, u"userId");
    roadmap.targetLanguage = JsonRead::optionalString(json, u"targetLanguage");
    roadmap.cefrLevel = JsonRead::optionalString(json, u"cefrLevel");
    roadmap.nextLevel = JsonRead::optionalString(json, u"nextLevel");
    roadmap.totalStepsInLevel = JsonRead::optionalInteger(json, u"totalStepsInLevel");
    roadmap.currentLevel = JsonRead::optionalString(json, u"currentLevel");
    // Taken as given, without comparing it to the number of steps read above. A missing index
    // gives 0, which is also what an explicit 0 gives.
    roadmap.currentNodeIndex = JsonRead::integer(json, u"currentNodeIndex", 0);
    // Data without a version counts as version 1, not 0.
    roadmap.routeVersion = JsonRead::integer(json, u"routeVersion", 1);
    roadmap.fluencyScore = JsonRead::optionalInteger(json, u"fluencyScore");
    roadmap.totalNodesCompleted = JsonRead::integer(json, u"totalNodesCompleted", 0);
    // Optional here, so a roadmap without dates decodes, whereas a reading session without
    // createdAt is refused.
    roadmap.createdAt = JsonRead::optionalDateTime(json, u"createdAt");
    roadmap.updatedAt = JsonRead::optionalDateTime(json, u"updatedAt");
    return roadmap;
}

OrderedJson Roadmap::toJson() const {
    // Steps are written in list order, each through its own toJson, which in turn writes its
    // satellite steps.
    return OrderedJson::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("description"), description},
        {QStringLiteral("steps"), jsonListOf(steps)},
        {QStringLiteral("userContext"), userContext},
        {QStringLiteral("challenges"), challenges},
        {QStringLiteral("journeyMeaning"), journeyMeaning},
        {QStringLiteral("userId"), userId},
        {QStringLiteral("targetLanguage"), targetLanguage},
        {QStringLiteral("cefrLevel"), cefrLevel},
        {QStringLiteral("nextLevel"), nextLevel},
        {QStringLiteral("totalStepsInLevel"), totalStepsInLevel},
        {QStringLiteral("currentLevel"), currentLevel},
        {QStringLiteral("currentNodeIndex"), currentNodeIndex},
        {QStringLiteral("routeVersion"), routeVersion},
        {QStringLiteral("fluencyScore"), fluencyScore},
        {QStringLiteral("totalNodesCompleted"), totalNodesCompleted},
        {QStringLiteral("createdAt"), jsonOf(createdAt)},
        {QStringLiteral("updatedAt"), jsonOf(updatedAt)},
    });
}

QString Roadmap::toString() const {
    return RecordText(u"Roadmap")
        .field(u"id", id)
        .field(u"title", title)
        .field(u"description", description)
        .field(u"steps", steps)
        .field(u"userContext", userContext)
        .field(u"challenges", challenges)
        .field(u"journeyMeaning", journeyMeaning)
        .field(u"userId", userId)
        .field(u"targetLanguage", targetLanguage)
        .field(u"cefrLevel", cefrLevel)
        .field(u"nextLevel", nextLevel)
        .field(u"totalStepsInLevel", totalStepsInLevel)
        .field(u"currentLevel", currentLevel)
        .field(u"currentNodeIndex", currentNodeIndex)
        .field(u"routeVersion", routeVersion)
        .field(u"fluencyScore", fluencyScore)
        .field(u"totalNodesCompleted", totalNodesCompleted)
        .field(u"createdAt", createdAt)
        .field(u"updatedAt", updatedAt)
        .toString();
}

// Gives the bare array that toJson stores under "steps", without the roadmap around it. An empty
// list gives an array with no elements.
QByteArray roadmapStepsToJsonText(const QList<RoadmapStep> &steps) {
    return jsonListOf(steps).toJsonText();
}

// --- hashing -------------------------------------------------------------------------------

size_t qHash(const RoadmapSatelliteStep &v, size_t seed) noexcept {
    // Each call takes the seed left by the one before, so every field influences the final value
    // and the order of the calls is part of the result. The plain members go in together, the
    // optional ones singly, because absence needs its own handling.
    seed = qHashMulti(seed, v.type, v.title, v.description, v.context, v.isMandatory, v.status);
    seed = hashOptionalRoadmap(v.generatedContentId, seed);
    seed = hashOptionalRoadmap(v.completedAt, seed);
    return hashOptionalRoadmap(v.score, seed);
}

size_t qHash(const RoadmapStep &v, size_t seed) noexcept {
    seed = qHashMulti(seed, v.title, v.description, v.scenarioContext, v.status);
    seed = hashOptionalRoadmap(v.contentType, seed);
    seed = hashOptionalRoadmap(v.icon, seed);
    seed = hashOptionalRoadmap(v.recallLatencyMs, seed);
    seed = hashOptionalRoadmap(v.accuracy, seed);
    // Uses the separate helper for real numbers, so an absent readiness adds nothing to the hash
    // at this point.
    seed = hashOptionalDouble(v.fluencyReadiness, seed);
    seed = hashOptionalRoadmap(v.generatedContentId, seed);
    seed = hashOptionalRoadmap(v.completedAt, seed);
    // An empty list runs the loop zero times and leaves the seed as it was, while an absent list
    // changes it by the constant below. That keeps the two apart in the hash, as they are in the
    // data. Satellite steps are chained, so the same ones in another order normally hash
    // differently.
    if (v.satelliteSteps) {
        for (const RoadmapSatelliteStep &s : *v.satelliteSteps) seed = qHash(s, seed);
    } else {
        seed ^= 0x51ed27U;
    }
    return seed;
}

size_t qHash(const Roadmap &v, size_t seed) noexcept {
    seed = hashOptionalRoadmap(v.id, seed);
    seed = qHashMulti(seed, v.title, v.description, v.currentNodeIndex, v.routeVersion,
                      v.totalNodesCompleted);
    // The cost grows with the size of the tree, since each step also hashes its satellite steps.
    for (const RoadmapStep &step : v.steps) seed = qHash(step, seed);
    // Loops over pointers so that no optional text is copied. All entries must have the same type,
    // which is why the optional integers and dates follow separately. Since the seed is chained,
    // swapping the values of two of these fields normally changes the result.
    for (const auto *text : {&v.userContext, &v.challenges, &v.journeyMeaning, &v.userId,
                             &v.targetLanguage, &v.cefrLevel, &v.nextLevel, &v.currentLevel})
        seed = hashOptionalRoadmap(*text, seed);
    seed = hashOptionalRoadmap(v.totalStepsInLevel, seed);
    seed = hashOptionalRoadmap(v.fluencyScore, seed);
    seed = hashOptionalRoadmap(v.createdAt, seed);
    return hashOptionalRoadmap(v.updatedAt, seed);
}
