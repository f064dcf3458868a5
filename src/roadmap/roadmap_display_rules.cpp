/*
 * Turns learning progress into the display states and emoji of steps and satellites. Step states
 * rest on RoadmapStepCompletion::isFullyComplete: currentStepIndex finds the first open step,
 * stepStateAt compares one index with it, and getStepState joins the two. The state of a step then
 * feeds getSatelliteState, which also looks at the satellites before the one asked about.
 * positionalStepState ignores completion and goes by index alone. Nothing is kept between calls
 * except the keyword table, which is built on the first lookup.
 */
#include "roadmap/roadmap_display_rules.h"

#include <QHash>

#include "domain/roadmap_rules.h"

using namespace Qt::StringLiterals;

namespace {

const QString kRoadmapDisplayRulesCompleted = u"completed"_s;
const QString kGlobe = u"\U0001F30D"_s;

const QHash<QString, QString> &emojiByKeyword() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> map;
        // Keywords must be lower case here, because getEmojiForStep lower-cases the icon before
        // the lookup. A keyword listed twice would keep the later emoji, since insert replaces.
        const auto add = [&map](std::initializer_list<const char16_t *> keywords,
                                const QString &emoji) {
            for (const char16_t *keyword : keywords) map.insert(QString::fromUtf16(keyword), emoji);
        };
        add({u"book"}, u"\U0001F4D6"_s);
        add({u"headphones"}, u"\U0001F3A7"_s);
        add({u"comments"}, u"\U0001F4AC"_s);
        // U+FE0F asks for the colour picture of a character that also has a plain text form.
        add({u"dumbbell"}, u"\U0001F3CB\uFE0F"_s);
        add({u"bolt"}, u"\u26A1"_s);
        add({u"lightbulb"}, u"\U0001F4A1"_s);
        add({u"refresh"}, u"\U0001F504"_s);
        add({u"airplane", u"plane", u"flight"}, u"\u2708\uFE0F"_s);
        add({u"suitcase", u"baggage", u"luggage"}, u"\U0001F9F3"_s);
        add({u"hotel", u"bed"}, u"\U0001F3E8"_s);
        add({u"food", u"restaurant", u"meal", u"dining"}, u"\U0001F37D\uFE0F"_s);
        add({u"coffee", u"cafe"}, u"\u2615"_s);
        add({u"bus", u"transport"}, u"\U0001F68C"_s);
        add({u"train"}, u"\U0001F686"_s);
        add({u"taxi", u"cab"}, u"\U0001F695"_s);
        add({u"passport", u"id", u"document"}, u"\U0001F6C2"_s);
        add({u"ticket"}, u"\U0001F3AB"_s);
        add({u"shopping", u"cart", u"store"}, u"\U0001F6CD\uFE0F"_s);
        add({u"money", u"cash", u"bank", u"currency"}, u"\U0001F4B5"_s);
        add({u"map", u"directions", u"location"}, u"\U0001F5FA\uFE0F"_s);
        add({u"camera", u"photo", u"sightseeing"}, u"\U0001F4F8"_s);
        add({u"hospital", u"medical", u"emergency"}, u"\U0001F3E5"_s);
        add({u"weather", u"sun"}, u"\u2600\uFE0F"_s);
        add({u"time", u"clock"}, u"\u23F0"_s);
        // U+200D joins the four people into one family picture; without the joiners they would
        // show as four separate emoji.
        add({u"family", u"people"},
            u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"_s);
        add({u"work", u"business", u"office"}, u"\U0001F4BC"_s);
        add({u"school", u"study", u"university"}, u"\U0001F3EB"_s);
        return map;
    }();
    return table;
}

}  // namespace

QString toString(StepDisplayState state) {
    switch (state) {
        case StepDisplayState::completed:
            return u"StepDisplayState.completed"_s;
        case StepDisplayState::current:
            return u"StepDisplayState.current"_s;
        // Locked leaves the switch, so the function returns a text on every path, even for a value
        // outside the enum.
        case StepDisplayState::locked:
            break;
    }
    return u"StepDisplayState.locked"_s;
}

QString toString(SatelliteDisplayState state) {
    switch (state) {
        case SatelliteDisplayState::completed:
            return u"SatelliteDisplayState.completed"_s;
        case SatelliteDisplayState::current:
            return u"SatelliteDisplayState.current"_s;
        case SatelliteDisplayState::locked:
            break;
    }
    return u"SatelliteDisplayState.locked"_s;
}

int currentStepIndex(const QList<RoadmapStep> &steps) {
    // An empty list also ends in -1, so callers can't tell it from a finished one by this result.
    for (qsizetype i = 0; i < steps.size(); ++i)
        if (!RoadmapStepCompletion::isFullyComplete(steps[i])) return static_cast<int>(i);
    return -1;
}

StepDisplayState stepStateAt(int index, const QList<RoadmapStep> &steps, int currentIndex) {
    // Completion is tested before position, so a finished step behind the open one stays
    // completed: done, open, done gives completed, current, completed. The range check must come
    // first, as it guards steps[index].
    if (index >= 0 && index < steps.size() && RoadmapStepCompletion::isFullyComplete(steps[index]))
        return StepDisplayState::completed;
    return index == currentIndex ? StepDisplayState::current : StepDisplayState::locked;
}

StepDisplayState getStepState(int index, const QList<RoadmapStep> &steps) {
    // Scans the list from the start on each call; a loop over all steps should find the index once
    // and use stepStateAt.
    return stepStateAt(index, steps, currentStepIndex(steps));
}

StepDisplayState positionalStepState(int index, int currentIndex) {
    // For done, open, done the current index is 1, so index 2 is locked here while stepStateAt
    // calls it completed.
    if (currentIndex < 0 || index < currentIndex) return StepDisplayState::completed;
    return index == currentIndex ? StepDisplayState::current : StepDisplayState::locked;
}

SatelliteDisplayState getSatelliteState(const QList<RoadmapSatelliteStep> &satellites,
                                        StepDisplayState stepState, const RoadmapStep &step,
                                        const RoadmapSatelliteStep &satellite, int satelliteIndex) {
    if (satellite.status == kRoadmapDisplayRulesCompleted) return SatelliteDisplayState::completed;
    if (stepState == StepDisplayState::locked) return SatelliteDisplayState::locked;
    // A current step can still have its main activity open, so the step state alone doesn't unlock
    // a satellite.
    if (!RoadmapStepCompletion::mainCompleted(step)) return SatelliteDisplayState::locked;
    // An index past the end checks the whole list, and zero or less checks nothing. With a
    // completed mandatory, an open optional and an open mandatory satellite, index 2 is current,
    // because the optional one doesn't block.
    const qsizetype before = std::min<qsizetype>(satelliteIndex, satellites.size());
    for (qsizetype i = 0; i < before; ++i)
        if (satellites[i].isMandatory && satellites[i].status != kRoadmapDisplayRulesCompleted)
            return SatelliteDisplayState::locked;
    return SatelliteDisplayState::current;
}

bool shouldFollowFocusForward(std::optional<int> focusedIndex,
                              const std::optional<Roadmap> &previous,
                              const std::optional<Roadmap> &next) {
    if (!focusedIndex || !previous || !next) return false;
    // Two missing ids would compare equal, so a missing id is ruled out first.
    if (!previous->id || previous->id != next->id) return false;
    const int focused = *focusedIndex;
    // The focused index must exist in both lists, as the new roadmap may be shorter.
    if (focused < 0 || focused >= previous->steps.size() || focused >= next->steps.size())
        return false;
    // Only the change from open to complete counts. A step that was complete before gives false,
    // so looking back at finished steps doesn't move the focus.
    return !RoadmapStepCompletion::isFullyComplete(previous->steps[focused]) &&
           RoadmapStepCompletion::isFullyComplete(next->steps[focused]);
}

QString getEmojiForStep(const std::optional<QString> &icon) {
    if (!icon) return kGlobe;
    return emojiByKeyword().value(icon->toLower(), kGlobe);
}

QString satelliteEmoji(const QString &type) {
    // The match is exact, unlike the icon lookup: "Reading" gives the globe.
    if (type == u"listening") return u"\U0001F3A7"_s;
    if (type == u"reading") return u"\U0001F4D6"_s;
    if (type == u"tutor_bot") return u"\U0001F4AC"_s;
    return kGlobe;
}
