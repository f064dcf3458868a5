/*
 * Decides how a roadmap's progress is merged, when it grows and which activity or lesson comes
 * next. mergeKeepingLocalCompletions joins a local and a fetched copy so that local completions
 * survive, and shouldRequestMoreSteps applies the same fully-complete rule together with stepCap.
 * mainFinishesStep and isFinishingSatellite tell whether one activity is the last thing a step
 * waits for. The job functions pick the answer for one activity out of a ContentGenerationJob.
 * None of them changes its input or keeps state.
 */
#include "roadmap/roadmap_state_helpers.h"

#include <algorithm>

#include "domain/roadmap_rules.h"
#include "frame/router/routes.h"
#include "roadmap/roadmap_state.h"

namespace {

const QString kRoadmapStateHelpersCompleted = QStringLiteral("completed");

// True for an empty list, so a roadmap that has an id but no steps yet can ask for its first one.
bool allFullyComplete(const QList<RoadmapStep> &steps) {
    return std::all_of(steps.cbegin(), steps.cend(), &RoadmapStepCompletion::isFullyComplete);
}

// The fetched step's satellites with the local completions upgraded, or nothing when the local
// list adds none.
std::optional<QList<RoadmapSatelliteStep>> upgradedSatellites(const RoadmapStep &local,
                                                              const RoadmapStep &fetched) {
    if (!local.satelliteSteps || !fetched.satelliteSteps) return std::nullopt;
    const QList<RoadmapSatelliteStep> &mine = *local.satelliteSteps;
    const QList<RoadmapSatelliteStep> &theirs = *fetched.satelliteSteps;
    std::optional<QList<RoadmapSatelliteStep>> upgraded;
    // Satellites are paired by position. Local ones beyond the fetched list are dropped, unlike
    // steps, which the merge appends.
    const qsizetype common = std::min(mine.size(), theirs.size());
    for (qsizetype j = 0; j < common; ++j) {
        // Completion passes only from local to fetched; a completion already in the fetched list
        // stays as it is.
        if (mine[j].status != kRoadmapStateHelpersCompleted ||
            theirs[j].status == kRoadmapStateHelpersCompleted)
            continue;
        // The copy is made at the first upgrade, so an empty result means that nothing changed.
        if (!upgraded) upgraded = theirs;
        RoadmapSatelliteStep &satellite = (*upgraded)[j];
        satellite.status = kRoadmapStateHelpersCompleted;
        // A completion time that came with the fetched satellite wins over the local one.
        if (!satellite.completedAt) satellite.completedAt = mine[j].completedAt;
    }
    return upgraded;
}

}  // namespace

qint64 stepCap(const Roadmap &roadmap) {
    return roadmap.totalStepsInLevel.value_or(kUnboundedStepCap);
}

Roadmap mergeKeepingLocalCompletions(const Roadmap &local, const Roadmap &fetched) {
    // Without a shared id the two may be different roadmaps, so the fetched one is taken whole.
    // The first test is needed because two missing ids would compare equal.
    if (!local.id || local.id != fetched.id) return fetched;

    // Upgrades are written to this copy, while mine and theirs keep pointing at the untouched
    // inputs.
    QList<RoadmapStep> merged = fetched.steps;
    bool upgraded = false;
    const qsizetype common = std::min(local.steps.size(), fetched.steps.size());
    for (qsizetype i = 0; i < common; ++i) {
        const RoadmapStep &mine = local.steps[i];
        const RoadmapStep &theirs = fetched.steps[i];
        const bool mainUpgrade = mine.status == kRoadmapStateHelpersCompleted &&
                                 theirs.status != kRoadmapStateHelpersCompleted;
        std::optional<QList<RoadmapSatelliteStep>> satellites = upgradedSatellites(mine, theirs);
        // The main activity and the satellites are upgraded independently; either one is enough to
        // change the step.
        if (!mainUpgrade && !satellites) continue;
        RoadmapStep &step = merged[i];
        if (mainUpgrade) {
            step.status = kRoadmapStateHelpersCompleted;
            if (!step.completedAt) step.completedAt = mine.completedAt;
        }
        if (satellites) step.satelliteSteps = std::move(satellites);
        upgraded = true;
    }

    // Local steps beyond the fetched ones are kept: with 5 local and 3 fetched, those at index 3
    // and 4 are appended. If nothing was added or upgraded, the fetched roadmap goes back with its
    // own count.
    if (fetched.steps.size() < local.steps.size())
        merged.append(local.steps.mid(fetched.steps.size()));
    else if (!upgraded)
        return fetched;

    // Recounted because upgrades and appended steps can change the number. This must happen before
    // merged is moved away below.
    const auto fullyComplete =
        std::count_if(merged.cbegin(), merged.cend(), &RoadmapStepCompletion::isFullyComplete);
    return fetched.copyWith(
        {.steps = set(std::move(merged)), .totalNodesCompleted = set(qint64(fullyComplete))});
}

bool shouldRequestMoreSteps(const std::optional<Roadmap> &roadmap, bool isUpdating) {
    if (!roadmap || !roadmap->id || isUpdating) return false;
    // At the cap growth stops even when every step is complete: 5 steps with a level total of 5
    // ask for nothing.
    if (roadmap->steps.size() >= stepCap(*roadmap)) return false;
    return allFullyComplete(roadmap->steps);
}

bool mainFinishesStep(const RoadmapStep &step) {
    if (!step.satelliteSteps) return true;
    // Looks only at whether a mandatory satellite exists, not at its status. Optional ones don't
    // hold the step open, and an empty list gives true.
    return std::none_of(
        step.satelliteSteps->cbegin(), step.satelliteSteps->cend(),
        [](const RoadmapSatelliteStep &satellite) { return satellite.isMandatory; });
}

bool isFinishingSatellite(const RoadmapStep &step, int satelliteIndex) {
    if (!RoadmapStepCompletion::mainCompleted(step) || !step.satelliteSteps) return false;
    const QList<RoadmapSatelliteStep> &satellites = *step.satelliteSteps;
    if (satelliteIndex < 0 || satelliteIndex >= satellites.size()) return false;
    for (qsizetype j = 0; j < satellites.size(); ++j) {
        // The asked satellite is skipped, so the answer holds as if it had just been completed.
        // With the main activity done and satellites mandatory open, optional open, index 0 gives
        // true and index 1 gives false.
        if (j == satelliteIndex) continue;
        if (satellites[j].isMandatory && satellites[j].status != kRoadmapStateHelpersCompleted)
            return false;
    }
    return true;
}

QString stepKeyId(const RoadmapStep &step, int index) {
    // The index keeps two steps with equal content apart. Index 2 with content id "abc" gives
    // "step:2:content:abc"; without an id, title "A" and description "B" give "step:2:A:B". The
    // key therefore changes when a step moves or receives its content id.
    const QString prefix = u"step:" + QString::number(index);
    if (step.generatedContentId && !step.generatedContentId->isEmpty())
        return prefix + u":content:" + *step.generatedContentId;
    return prefix + u':' + step.title + u':' + step.description;
}

RoadmapActivity roadmapActivityFor(const std::optional<QString> &kind) {
    // A missing kind equals neither text, so it ends as a scenario, as does any unknown kind.
    if (kind == u"listening") return RoadmapActivity::listening;
    if (kind == u"reading") return RoadmapActivity::reading;
    return RoadmapActivity::scenario;
}

QString roadmapActivityText(RoadmapActivity activity) {
    switch (activity) {
        case RoadmapActivity::scenario:
            return QStringLiteral("_RoadmapActivity.scenario");
        case RoadmapActivity::listening:
            return QStringLiteral("_RoadmapActivity.listening");
        case RoadmapActivity::reading:
            break;
    }
    return QStringLiteral("_RoadmapActivity.reading");
}

// Reading is answered after the switch, here and in the next two functions. A new activity needs
// its own case in each, or it would get reading's answer.
bool jobActivityReady(const ContentGenerationJob &job, RoadmapActivity activity) {
    switch (activity) {
        case RoadmapActivity::scenario:
            return job.isScenarioReady();
        case RoadmapActivity::listening:
            return job.isListeningReady();
        case RoadmapActivity::reading:
            break;
    }
    return job.isReadingReady();
}

bool jobActivityFailed(const ContentGenerationJob &job, RoadmapActivity activity) {
    switch (activity) {
        case RoadmapActivity::scenario:
            return job.isScenarioFailed();
        case RoadmapActivity::listening:
            return job.isListeningFailed();
        case RoadmapActivity::reading:
            break;
    }
    return job.isReadingFailed();
}

std::optional<QString> jobContentId(const ContentGenerationJob &job, RoadmapActivity activity) {
    switch (activity) {
        case RoadmapActivity::scenario:
            return job.scenarioContentId;
        case RoadmapActivity::listening:
            return job.listeningContentId;
        case RoadmapActivity::reading:
            break;
    }
    return job.readingContentId;
}

QString substitutePlaceholders(const QString &text, const QStringList &interests,
                               const std::optional<QString> &profession) {
    if (!text.contains(u"${")) return text;
    const bool known = !interests.isEmpty();
    // A single interest fills both places: with just "chess", ${INTEREST_1} and ${INTEREST_2} both
    // become "chess". Without interests each place has its own general wording.
    const QString first = known ? interests.first() : QStringLiteral("general topics");
    const QString second = interests.size() > 1 ? interests[1]
                           : known              ? interests.first()
                                                : QStringLiteral("daily life");
    // Trimming comes before the empty test, so a profession made of spaces also falls back to
    // "professional".
    QString job = profession.value_or(QString()).trimmed();
    if (job.isEmpty()) job = QStringLiteral("professional");
    QString result = text;
    // The closing brace is part of each pattern, so ${INTEREST} can't match inside ${INTEREST_1}.
    // The replacements run one after another on the same text, and unknown placeholders stay as
    // they are.
    result.replace(QStringLiteral("${INTEREST_1}"), first);
    result.replace(QStringLiteral("${INTEREST_2}"), second);
    result.replace(QStringLiteral("${INTEREST}"), first);
    result.replace(QStringLiteral("${JOB_TITLE}"), job);
    return result;
}

std::optional<QUrl> lessonLocationFor(const RoadmapState &state) {
    // A location needs both the scenario id and the roadmap's id. The step index is passed on even
    // when empty, so loadingStepIndex must still be in the state at this point for the lesson to
    // carry its step.
    if (!state.generatedScenarioId || !state.roadmap || !state.roadmap->id) return std::nullopt;
    return ConversationArgs{*state.generatedScenarioId, state.roadmap->id, state.loadingStepIndex,
                            std::nullopt}
        .toLocation();
}
