/*
 * Derives what the roadmap screen shows from a RoadmapState: the timeline, the overview with its
 * rail, and a few short texts and numbers. Each call computes its result afresh and changes
 * nothing in the state. Both models take the current index from currentStepIndex, but the timeline
 * then judges each step by its own completion, while the rail goes by position. The timeline needs
 * a roadmap to be present; the overview returns a default model without one.
 */
#include "roadmap/roadmap_screen_model.h"

#include <algorithm>
#include <cmath>

#include "domain/language_constants.h"
#include "domain/roadmap_rules.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kSnackBarTextLimit = 200;
constexpr qsizetype kFailureTextLimit = 180;
constexpr int kMinutesPerStep = 30;
constexpr int kMaxHours = 999;

// The limit counts UTF-16 units and leaves out the dots: with a limit of 200, a text of 200 stays
// whole and one of 201 becomes 203 long.
QString cut(const QString &text, qsizetype limit) {
    return text.size() > limit ? text.left(limit) + u"..."_s : text;
}

bool present(const std::optional<QString> &text) { return text && !text->isEmpty(); }

}  // namespace

QString learningLanguageLabel(const QString &code) {
    const std::optional<Language> language = LanguageConstants::getByCode(code);
    return language ? u"Learning "_s + language->nativeName : u"Learning a new language"_s;
}

QString snackBarErrorText(const QString &error) { return cut(error, kSnackBarTextLimit); }

QString failurePanelText(const std::optional<QString> &text) {
    if (!text || text->isEmpty()) return u"Content generation failed."_s;
    return cut(*text, kFailureTextLimit);
}

int estimatedHours(int total) {
    // Dividing by 60.0 keeps the half hours until rounding: 3 steps give 1.5, shown as 2. No steps
    // give 0, which the clamp lifts to 1.
    const double hours = std::round(total * kMinutesPerStep / 60.0);
    return static_cast<int>(std::clamp(hours, 1.0, static_cast<double>(kMaxHours)));
}

std::optional<int> scrubberIndexAt(qreal x, qreal width, int total) {
    if (total <= 0 || width <= 0) return std::nullopt;
    // A drag beyond either end of the track counts as that end. With 5 steps on a width of 100, x
    // = 39 gives 1.95 and so index 1; x = 100 gives 5, which the last clamp pulls back to 4.
    const qreal fraction = std::clamp(x / width, 0.0, 1.0);
    return std::clamp(static_cast<int>(std::floor(fraction * total)), 0, total - 1);
}

bool showsNextStepPlaceholder(const RoadmapState &state) {
    if (!state.isUpdating || !state.roadmap) return false;
    // With a level total of 5, four steps leave room and five don't. overviewModelFromState
    // repeats this test for generatingRow, so the two must change together.
    return state.roadmap->steps.size() <
           state.roadmap->totalStepsInLevel.value_or(kPlaceholderStepCap);
}

QList<ContextCardModel> contextCards(const Roadmap &roadmap) {
    QList<ContextCardModel> cards;
    using Kind = ContextCardModel::Kind;
    // Cards keep this order, and a missing or empty text simply drops its card.
    if (present(roadmap.userContext)) cards.append({Kind::whereYouAre, *roadmap.userContext});
    if (present(roadmap.challenges)) cards.append({Kind::challenges, *roadmap.challenges});
    if (present(roadmap.journeyMeaning)) cards.append({Kind::reward, *roadmap.journeyMeaning});
    return cards;
}

QList<ContextCardModel> overviewContextCards(const Roadmap &roadmap) {
    QList<ContextCardModel> cards = contextCards(roadmap);
    // The description is not checked, so the result has at least one card even when that text is
    // empty.
    if (cards.isEmpty()) cards.append({ContextCardModel::Kind::overview, roadmap.description});
    return cards;
}

TimelineModel timelineModelFromState(const RoadmapState &state) {
    // Throws std::bad_optional_access when the state holds no roadmap.
    const Roadmap &roadmap = state.roadmap.value();
    TimelineModel model;
    model.title = roadmap.title;
    model.description = roadmap.description;
    model.languageCode = RoadmapValidation::requireTargetLanguage(roadmap);
    model.isUpdating = state.isUpdating;
    model.context = contextCards(roadmap);
    // Must be set before the loop, where each card's state is compared with it.
    model.currentIndex = currentStepIndex(roadmap.steps);
    model.placeholder = showsNextStepPlaceholder(state);
    model.steps.reserve(roadmap.steps.size());
    for (int i = 0; i < roadmap.steps.size(); ++i) {
        StepCardModel card;
        card.step = roadmap.steps[i];
        card.index = i;
        card.state = stepStateAt(i, roadmap.steps, model.currentIndex);
        // The index counts only while isLoading is set, so one left in the state doesn't mark a
        // card as busy. An empty optional equals no index.
        card.loadingHere = state.isLoading && state.loadingStepIndex == i;
        const bool failedHere = state.recoverableStepIndex == i;
        // A failure that names a satellite belongs to that satellite, not to the main activity;
        // the failure text is passed on in both cases.
        card.mainFailure = failedHere && !state.recoverableSatelliteIndex;
        if (failedHere) {
            card.failureText = state.recoverableError;
            card.failedSatellite = state.recoverableSatelliteIndex;
        }
        if (card.step.satelliteSteps) {
            const QList<RoadmapSatelliteStep> &satellites = *card.step.satelliteSteps;
            // The states are appended in satellite order, so entry j belongs to satellite j.
            // card.state must already be set, since a locked step locks its open satellites.
            for (int j = 0; j < satellites.size(); ++j)
                card.satelliteStates.append(
                    getSatelliteState(satellites, card.state, card.step, satellites[j], j));
        }
        model.steps.append(std::move(card));
    }
    return model;
}

OverviewModel overviewModelFromState(const RoadmapState &state, std::optional<int> focusedStepIndex,
                                     bool showAllEarlierSteps) {
    OverviewModel model;
    if (!state.roadmap) return model;
    const QList<RoadmapStep> &steps = state.roadmap->steps;
    model.total = static_cast<int>(steps.size());
    model.completedCount = static_cast<int>(
        std::count_if(steps.cbegin(), steps.cend(), &RoadmapStepCompletion::isFullyComplete));
    model.currentIndex = currentStepIndex(steps);
    // When every step is complete, the anchor is the last step.
    model.anchorIndex = model.currentIndex >= 0 ? model.currentIndex : std::max(0, model.total - 1);
    // An outdated focus is pulled into range: 7 in a list of 5 becomes 4. The empty list is
    // handled apart because std::clamp needs its lower bound not to exceed the upper one.
    model.focusedIndex = model.total == 0 ? 0
                                          : std::clamp(focusedStepIndex.value_or(model.anchorIndex),
                                                       0, model.total - 1);
    model.percent = model.total == 0
                        ? 0
                        : static_cast<int>(std::round(model.completedCount * 100.0 / model.total));
    model.currentPillActive = model.focusedIndex != model.anchorIndex;
    model.generatingRow =
        state.isUpdating &&
        model.total < state.roadmap->totalStepsInLevel.value_or(kPlaceholderStepCap);
    // An empty roadmap gets no rows, though generatingRow may be set. Past this point the focal
    // row is certain, which first() and last() below rely on.
    if (model.total == 0) return model;

    const int earlier = model.focusedIndex;
    const int shownEarlier = showAllEarlierSteps ? earlier : std::min(earlier, kRailEarlierRows);
    // Focus on index 5 of 10 steps: 3 earlier rows are shown and 2 hidden, so the rail reads
    // collapse (2), 2, 3, 4, focal 5, 6, 7.
    const int hidden = earlier - shownEarlier;
    // Goes by position, so the reached part of the rail runs unbroken up to the current step, or
    // over all steps when the current index is -1.
    const auto reachedStep = [&](int index) {
        return index >= 0 && index < model.total &&
               positionalStepState(index, model.currentIndex) != StepDisplayState::locked;
    };
    QList<RailRow> &rows = model.rows;
    // The values follow RailRow's field order: kind, value, first, last, reached, nextReached. The
    // collapse row is marked reached outright.
    if (hidden > 0) rows.append({RailRow::Kind::collapse, hidden, false, false, true, false});
    for (int i = earlier - shownEarlier; i < earlier; ++i)
        rows.append({RailRow::Kind::mini, i, false, false, reachedStep(i), false});
    rows.append({RailRow::Kind::focal, model.focusedIndex, false, false,
                 reachedStep(model.focusedIndex), false});
    const int later = std::min(kRailLaterRows, model.total - 1 - model.focusedIndex);
    for (int j = model.focusedIndex + 1; j <= model.focusedIndex + later; ++j)
        rows.append({RailRow::Kind::mini, j, false, false, reachedStep(j), false});
    rows.first().first = true;
    // The generating row, when present, comes after these rows, so none of them is then the last.
    rows.last().last = !model.generatingRow;
    // Needs the finished list, as each row copies the flag of the one below it; the bottom row
    // keeps false.
    for (qsizetype r = 0; r + 1 < rows.size(); ++r) rows[r].nextReached = rows[r + 1].reached;
    return model;
}
