#pragma once

#include <QStringList>
#include <QUrl>
#include <optional>

#include "domain/content_generation_job.h"
#include "domain/roadmap.h"

struct RoadmapState;

// The most steps a roadmap grows to: its level's total, or 999 when the level names none.
inline constexpr qint64 kUnboundedStepCap = 999;
[[nodiscard]] qint64 stepCap(const Roadmap &roadmap);

// The fetched roadmap, keeping the completions this device made that the cloud copy does not
// show yet, and the local steps the cloud copy does not have yet. Only upgrades to
// "completed"; every other field is the fetched one's. When there is nothing to keep, the
// answer is the fetched roadmap itself, sharing its step list.
[[nodiscard]] Roadmap mergeKeepingLocalCompletions(const Roadmap &local, const Roadmap &fetched);

// Whether the roadmap screen may ask for a further step: a stored roadmap below its cap,
// not growing already, with no steps or every step fully complete.
[[nodiscard]] bool shouldRequestMoreSteps(const std::optional<Roadmap> &roadmap, bool isUpdating);

// Whether completing the step's main activity completes the step: no mandatory satellites.
[[nodiscard]] bool mainFinishesStep(const RoadmapStep &step);
// Whether completing that satellite completes the step: the main activity and every other
// mandatory satellite are completed (the satellite itself may be optional).
[[nodiscard]] bool isFinishingSatellite(const RoadmapStep &step, int satelliteIndex);

// The text that names a step's card on screen: by its content id when it has one, else by
// its index, title and description.
[[nodiscard]] QString stepKeyId(const RoadmapStep &step, int index);

// The content a start waits for: a step's contentType or a satellite's type, "listening" and
// "reading" as they are, anything else (the tutor kind too) a scenario.
enum class RoadmapActivity { scenario, listening, reading };
[[nodiscard]] RoadmapActivity roadmapActivityFor(const std::optional<QString> &kind);
// "_RoadmapActivity.listening".
[[nodiscard]] QString roadmapActivityText(RoadmapActivity activity);
[[nodiscard]] bool jobActivityReady(const ContentGenerationJob &job, RoadmapActivity activity);
[[nodiscard]] bool jobActivityFailed(const ContentGenerationJob &job, RoadmapActivity activity);
[[nodiscard]] std::optional<QString> jobContentId(const ContentGenerationJob &job,
                                                  RoadmapActivity activity);

// The tutor topic with the learner's interests and profession filled in: "${INTEREST_1}",
// "${INTEREST_2}", "${INTEREST}" and "${JOB_TITLE}", every occurrence.
[[nodiscard]] QString substitutePlaceholders(const QString &text, const QStringList &interests,
                                             const std::optional<QString> &profession);

// The lesson a ready scenario opens: "/conversation/<id>?roadmapId=...&stepIndex=...", every
// part percent-encoded; none without a scenario id or a stored roadmap.
[[nodiscard]] std::optional<QUrl> lessonLocationFor(const RoadmapState &state);
