/*
 * Holds a learning path as plain values: a roadmap owns a list of steps, and a step may own a list
 * of satellites. Records are built from JSON, written back to it, and altered by passing a set of
 * patches to a const copyWith that returns a new record. Equality compares field by field down
 * through the nested lists, and the hash functions at the end serve the same three types. Fields
 * that may be absent are optionals; the others start with a usable default.
 */
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "core/date_time.h"
#include "core/ordered_json.h"
#include "core/patch.h"

// A side activity of a roadmap step: listening, reading, a tutor conversation, or (any
// other type) a scenario lesson.
struct RoadmapSatelliteStep {
    QString type = QStringLiteral("activity");
    QString title;
    QString description;
    QString context;
    // A satellite with false here never holds its step back: the completion rules skip it whatever
    // its status is.
    bool isMandatory = true;
    // Free text, compared exactly with "completed" by the completion rules, so "Completed" or
    // "done" would still count as unfinished.
    QString status = QStringLiteral("pending");
    std::optional<QString> generatedContentId;
    std::optional<DateTime> completedAt;
    std::optional<qint64> score;

    [[nodiscard]] static RoadmapSatelliteStep fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const RoadmapSatelliteStep &) const = default;
};

// A main activity of the roadmap.
struct RoadmapStep {
    QString title = QStringLiteral("New Step");
    QString description = QStringLiteral("Step description");
    QString scenarioContext = QStringLiteral("General context");
    std::optional<QString> contentType;
    std::optional<QString> icon;
    QString status = QStringLiteral("pending");
    std::optional<qint64> recallLatencyMs;
    std::optional<qint64> accuracy;
    std::optional<double> fluencyReadiness;
    std::optional<QString> generatedContentId;
    std::optional<DateTime> completedAt;
    // Null and empty are different values: null means the step never had satellites.
    std::optional<QList<RoadmapSatelliteStep>> satelliteSteps;

    // The fields copyWith accepts. Others, such as title or contentType, have no entry and cannot
    // be passed as a change.
    struct Changes {
        Patch<qint64> accuracy;
        Patch<DateTime> completedAt;
        Patch<double> fluencyReadiness;
        Patch<QString> generatedContentId;
        Patch<qint64> recallLatencyMs;
        Patch<QList<RoadmapSatelliteStep>> satelliteSteps;
        Patch<QString> status;
    };
    [[nodiscard]] RoadmapStep copyWith(const Changes &changes) const;

    [[nodiscard]] static RoadmapStep fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const RoadmapStep &) const = default;
};

// One learner's path through one CEFR level of one target language.
struct Roadmap {
    std::optional<QString> id;
    QString title = QStringLiteral("My Learning Path");
    QString description = QStringLiteral("Your personalized journey");
    // Order matters, since the search for the next activity runs from the front and stops at the
    // first unfinished step. QList shares its data between copies until one is modified, so
    // copying a roadmap stays cheap.
    QList<RoadmapStep> steps;
    std::optional<QString> userContext;
    std::optional<QString> challenges;
    std::optional<QString> journeyMeaning;
    std::optional<QString> userId;
    // Optional here, but requireTargetLanguage throws when it is absent or empty.
    std::optional<QString> targetLanguage;
    std::optional<QString> cefrLevel;
    std::optional<QString> nextLevel;
    std::optional<qint64> totalStepsInLevel;
    std::optional<QString> currentLevel;
    // A stored position; nextActivity does not read it and works from the statuses of the steps
    // instead.
    qint64 currentNodeIndex = 0;
    qint64 routeVersion = 1;
    std::optional<qint64> fluencyScore;
    qint64 totalNodesCompleted = 0;
    std::optional<DateTime> createdAt;
    std::optional<DateTime> updatedAt;

    struct Changes {
        Patch<QString> cefrLevel;
        Patch<DateTime> createdAt;
        Patch<qint64> currentNodeIndex;
        Patch<QString> id;
        Patch<QList<RoadmapStep>> steps;
        Patch<QString> targetLanguage;
        Patch<qint64> totalNodesCompleted;
        Patch<QString> userId;
    };
    [[nodiscard]] Roadmap copyWith(const Changes &changes) const;

    [[nodiscard]] static Roadmap fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const Roadmap &) const = default;
};

// The JSON text of a list of steps, as the cloud record keeps it in "nodes".
[[nodiscard]] QByteArray roadmapStepsToJsonText(const QList<RoadmapStep> &steps);

// Values that compare equal must hash equal for QHash and QSet to work, so a new field joins
// equality by itself but needs thought here. An exception leaving a noexcept function ends the
// program.
[[nodiscard]] size_t qHash(const RoadmapSatelliteStep &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const RoadmapStep &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const Roadmap &value, size_t seed = 0) noexcept;
