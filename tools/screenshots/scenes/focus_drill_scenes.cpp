// The lesson's focus drill and deep dive: the scramble board before and after a check, speak
// mode with this device's notice, the wait for the phrase drill, a card and a saved phrase.
#include <QAbstractButton>
#include <QCoreApplication>

#include "../scene.h"
#include "frame/ui/coach_tour.h"
#include "lesson/ui/deep_dive_step_body.h"
#include "lesson/ui/focus_drill_step_body.h"
#include "lesson/ui/lesson_flow_page.h"
#include "lesson_scene_support.h"
#include "practice/ui/practice_controls.h"
#include "ui/vamu_button.h"
#include "vocabulary/ui/scramble_board.h"

using namespace Qt::StringLiterals;

namespace {

// Opens the lesson at its focus drill or deep dive and brings the step to a given state through
// the buttons of its body. openDrill and openDeepDive both wait for the body to appear; the first
// then clears the coach tour, and the second waits for a card. After that the scenes switch mode,
// place words, check, pick an option or save. The waiting scene holds the phrase drill back before
// the lesson opens, and its reset lets it through again.
void pressFocusDrill(QAbstractButton *button) {
    if (!button) return;
    button->click();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Waits until the page's content is a Body and returns it, or null if that never happens. A null
// page is treated as content that has not come yet.
template <typename Body>
Body *bodyOf(LessonFlowPage *page) {
    Body *body = nullptr;
    waitUntil([&] { return (body = qobject_cast<Body *>(page ? page->content() : nullptr)); });
    return body;
}

FocusDrillStepBody *openDrill(SceneContext &context, QWidget &view) {
    FocusDrillStepBody *drill =
        bodyOf<FocusDrillStepBody>(openLessonAtStep(context, view, LessonStep::FocusDrill));
    // The tour of the step's first showing is a picture of the tours' own.
    waitUntil([] { return CoachTourMixin::currentTour() != nullptr; }, 1500);
    // Dismissed after the wait: done earlier, it would find no tour, and the tour would then open
    // over the drill. If none shows within 1.5 seconds, the scene goes on without it.
    CoachTourMixin::dismissActiveTour();
    return drill;
}

// Places the bank's words in their original order, the first two swapped when `wrong`.
void placeWords(FocusDrillStepBody *drill, bool wrong, int count = -1) {
    // Read once before any word is placed, so that the loop's bound stays fixed while the bank
    // empties.
    const qsizetype words = drill->drill().tokens().size();
    // A negative count means all the words, and a larger one is cut to their number: with six
    // words, -1 and 9 both place six, and 2 places two.
    const qsizetype placed = count < 0 ? words : std::min<qsizetype>(count, words);
    for (qsizetype n = 0; n < placed; ++n) {
        qsizetype wanted = n;
        // Swaps the first two by index: n = 0 takes word 1, n = 1 takes word 0, and from n = 2 on
        // the order is kept. A single word has no partner and stays in place.
        if (wrong && words > 1 && n < 2) wanted = 1 - n;
        // The chips are fetched again for each word, because a press changes the bank. The index
        // also tells equal words apart.
        for (ScrambleChip *chip : drill->board()->bankChips())
            if (chip->word().originalIndex == wanted) {
                pressFocusDrill(chip);
                break;
            }
    }
}

// Used as the waiting scene's reset. Without it the readiness set there would still hold when the
// deep dive's other scenes wait for their card.
void resetPhraseDrill(SceneContext &context) {
    context.cloudHook(u"exerciseReadiness"_s,
                      {{u"exerciseType"_s, u"phraseDrill"_s}, {u"notReadyAsks"_s, 0}});
}

DeepDiveStepBody *openDeepDive(SceneContext &context, QWidget &view) {
    DeepDiveStepBody *dive =
        bodyOf<DeepDiveStepBody>(openLessonAtStep(context, view, LessonStep::DeepDive));
    // The body can be up while the phrase drill is still awaited, so the card face is waited for
    // before a scene looks for its options.
    waitUntil([&] { return dive->face() == DeepDiveStepBody::Face::card; });
    return dive;
}

const SceneRegistrar focusDrillScenes([](QList<Scene> &scenes) {
    scenes.append(
        {.name = u"focus-drill-scramble"_s, .act = [](SceneContext &context, QWidget &view) {
             FocusDrillStepBody *drill = openDrill(context, view);
             // The drill is switched to the scramble before words are placed, since placeWords
             // works on the scramble's board.
             pressFocusDrill(drill->scrambleSegment());
             placeWords(drill, false, 2);
         }});
    scenes.append(
        {.name = u"focus-drill-scramble-wrong"_s, .act = [](SceneContext &context, QWidget &view) {
             FocusDrillStepBody *drill = openDrill(context, view);
             pressFocusDrill(drill->scrambleSegment());
             placeWords(drill, true);
             // The wrong order shows as wrong only once it is checked; placing the words gives no
             // verdict by itself.
             pressFocusDrill(drill->checkButton());
         }});
    scenes.append(
        {.name = u"focus-drill-scramble-right"_s, .act = [](SceneContext &context, QWidget &view) {
             FocusDrillStepBody *drill = openDrill(context, view);
             pressFocusDrill(drill->scrambleSegment());
             placeWords(drill, false);
             pressFocusDrill(drill->checkButton());
         }});
    scenes.append({.name = u"focus-drill-speak"_s, .act = [](SceneContext &context, QWidget &view) {
                       FocusDrillStepBody *drill = openDrill(context, view);
                       pressFocusDrill(drill->showOriginalButton());
                       pressFocusDrill(drill->recordButton());
                       // The notice appears some time after the press on record, so the scene
                       // waits for its text, three seconds at most.
                       waitUntil([&] { return !drill->errorText().isEmpty(); }, 3000);
                   }});
    scenes.append({.name = u"deep-dive-wait"_s,
                   .act =
                       [](SceneContext &context, QWidget &view) {
                           // Set before the lesson is opened, so that the step's first ask already
                           // finds the drill not ready.
                           context.cloudHook(
                               u"exerciseReadiness"_s,
                               {{u"exerciseType"_s, u"phraseDrill"_s}, {u"notReadyAsks"_s, -1}});
                           DeepDiveStepBody *dive = bodyOf<DeepDiveStepBody>(
                               openLessonAtStep(context, view, LessonStep::DeepDive));
                           // The skip shows from the second poll.
                           waitUntil([&] { return dive->skipButton() != nullptr; }, 8000);
                       },
                   .reset = resetPhraseDrill});
    scenes.append({.name = u"deep-dive-card"_s, .act = [](SceneContext &context, QWidget &view) {
                       DeepDiveStepBody *dive = openDeepDive(context, view);
                       // last() may not be called on an empty list, so a card without options is
                       // shown untouched.
                       if (!dive->optionTiles().isEmpty())
                           pressFocusDrill(dive->optionTiles().last());
                   }});
    scenes.append({.name = u"deep-dive-saved"_s, .act = [](SceneContext &context, QWidget &view) {
                       DeepDiveStepBody *dive = openDeepDive(context, view);
                       if (!dive->optionTiles().isEmpty())
                           pressFocusDrill(dive->optionTiles().first());
                       // The save button is asked for after the option is chosen, so it is the one
                       // the card has at that point. If there is none, the press is ignored.
                       pressFocusDrill(dive->saveButton());
                   }});
});

}  // namespace
