// The lesson's exercises step: the hub while the games are generated, when they could not be
// had, the grid without and with done marks (and the shortcut), and each game in play, after a
// right and a wrong answer (the swipe's card held to either side) and at its finished card.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>

#include "../scene.h"
#include "frame/service_registry.h"
#include "lesson/lesson_flow_cubit.h"
#include "lesson/ui/exercise_games.h"
#include "lesson/ui/exercises_hub_view.h"
#include "lesson/ui/lesson_flow_page.h"
#include "lesson/ui/swipe_game.h"
#include "lesson_scene_support.h"
#include "roadmap/exercise_service.h"
#include "ui/vamu_button.h"
#include "vocabulary/ui/scramble_board.h"

using namespace Qt::StringLiterals;

namespace {

// Brings the lesson's exercises step into fixed states by acting on its widgets: scenes click
// cards, tiles and buttons or send mouse events, and let the event loop run after each act. The
// game scenes go through openHub, which opens the step, waits for the grid and reports the done
// games, and then openGame, which presses a card and waits for the game to take the hub's place. A
// helper or the scene itself then answers the game as far as the picture needs. The generating and
// not-ready scenes change the exercise readiness before the lesson opens and put it back in their
// reset.
void settle() {
    // Handling one event can post others, such as layout requests or queued signals, so several
    // passes are made. This does not wait for timers that are not yet due; steps that depend on
    // those use waitUntil.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// A null button is ignored, so callers can pass the result of a search that found nothing. The
// events are run before returning, so the next lookup sees what the click changed.
void pressExercise(QAbstractButton *button) {
    if (!button) return;
    button->click();
    settle();
}

// The scenes that must stay on the generating face pass -1, and their resets pass 0 so that the
// setting does not carry over into later scenes.
void readiness(SceneContext &context, int notReadyAsks) {
    context.cloudHook(u"exerciseReadiness"_s,
                      {{u"exerciseType"_s, u"fillInBlank"_s}, {u"notReadyAsks"_s, notReadyAsks}});
}

// The learner's games done in this lesson, as the lesson reports them.
void markDone(LessonFlowPage *page, const QStringList &types) {
    // The names are copied into a QVariantList because the progress data is a map of variants.
    // Three types give a completedCount of 3 and a list of three names; an empty list still
    // reports a count of 0.
    QVariantList names;
    for (const QString &type : types) names.append(type);
    finish(page->lesson().updateStepProgress(
        LessonStep::Exercises,
        {{u"completedCount"_s, types.size()}, {u"completedTypes"_s, names}}));
    settle();
}

// Waits until the page's content is a hub that shows the given face. If the wait ends without
// that, the result is what the last check saw: null when the content was no hub, or a hub still on
// another face. A non-null result alone is therefore no proof of the face.
ExercisesHubView *hubOf(LessonFlowPage *page, ExercisesHubView::Face face) {
    ExercisesHubView *hub = nullptr;
    waitUntil([&] {
        // The content is read again at each check, because the page can replace its widget while
        // the step loads. A null page counts as no hub.
        hub = page ? qobject_cast<ExercisesHubView *>(page->content()) : nullptr;
        return hub && hub->face() == face;
    });
    return hub;
}

LessonFlowPage *openHub(SceneContext &context, QWidget &view, const QStringList &done = {}) {
    LessonFlowPage *page = openLessonAtStep(context, view, LessonStep::Exercises);
    // Waited for before the report below, so that the done marks reach a hub already showing its
    // cards.
    hubOf(page, ExercisesHubView::Face::grid);
    markDone(page, done);
    return page;
}

// Starts from a grid with no done marks and returns the game once it is the page's content. The
// result is null when there is no hub or the game never appears, so scenes check it or pass it to
// a helper that does before using it.
template <typename Game>
Game *openGame(SceneContext &context, QWidget &view, ExerciseType type) {
    LessonFlowPage *page = openHub(context, view);
    ExercisesHubView *hub = hubOf(page, ExercisesHubView::Face::grid);
    if (!hub) return nullptr;
    // Pressed after the search: the game it starts takes the hub, and its cards, away.
    ExerciseCard *chosen = nullptr;
    for (ExerciseCard *card : hub->cards())
        if (card->type() == type) chosen = card;
    // If no card has the wanted type, this press does nothing, the wait below runs out and the
    // caller gets null.
    pressExercise(chosen);
    Game *game = nullptr;
    // The assignment is the test as well: each check stores the cast content, so game is null
    // until the page really holds a widget of the asked type.
    waitUntil([&] { return (game = qobject_cast<Game *>(page->content())) != nullptr; });
    settle();
    return game;
}

// Places the bank's tokens in the right order (the first two swapped when `wrong`), at most
// `count` of them.
void placeTokens(SentenceScrambleGameView *game, bool wrong, int count = -1) {
    // With no current sentence there is nothing to place, and the board is left as it is.
    const SentenceScrambleExercise *sentence = game->game().current();
    if (!sentence) return;
    // The order lists original indexes. If it is 3, 0, 2, 1, the wrong variant places 0, 3, 2, 1,
    // and a count of 2 keeps just the first two of whichever order was chosen. A sentence of one
    // token cannot be swapped and stays right.
    QList<qint64> order = SentenceScramble::correctOrder(*sentence);
    if (wrong && order.size() > 1) order.swapItemsAt(0, 1);
    // A negative count means the whole sentence. Cutting comes after the swap, so a short wrong
    // answer would still begin with the swapped pair.
    if (count >= 0) order = order.mid(0, count);
    // The bank is asked for its chips again for each token, since pressing one changes what the
    // bank holds. Matching on the original index instead of the text keeps repeated words apart.
    for (qint64 index : order)
        for (ScrambleChip *chip : game->board()->bankChips())
            if (chip->word().originalIndex == index) {
                // The loop is left right after the press, so no chip of the list taken before the
                // click is touched again.
                pressExercise(chip);
                break;
            }
}

// Answers each sentence rightly until the game reports its end; a null game is skipped. The loop
// has no bound of its own: it relies on the two presses moving the game forward.
void playScramble(SentenceScrambleGameView *game) {
    while (game && !game->isFinished()) {
        placeTokens(game, false);
        pressExercise(game->actionButton());  // check
        pressExercise(game->actionButton());  // next or finish
    }
}

// Picks an option and checks it, leaving the game at its verdict; moving on takes another press of
// the action button, which the finished scene makes itself.
void answerFill(FillInBlankGameView *game, bool right) {
    const FillInBlankExercise *question = game->game().current();
    if (!question || game->options().isEmpty()) return;
    // Gives -1 when the answer is not among the options. A right answer then finds no button
    // below, and pressing null does nothing.
    qsizetype pick = question->options.indexOf(question->correctAnswer);
    // A wrong pick is the first option unless that is the right one: a correct index of 2 gives 0,
    // and a correct index of 0 gives 1.
    if (!right) pick = pick == 0 ? 1 : 0;
    pressExercise(game->options().value(pick));
    pressExercise(game->actionButton());
}

void matchAll(MatchingPairsGameView *game) {
    // Kept as a local so that the pairs stay alive and unchanged through the loop while the game's
    // own state moves on with each match.
    const MatchingPairsExercise exercise = game->rules().exercise();
    for (const CorrectPair &pair : exercise.correctPairs) {
        // The buttons are found by object name, a prefix and the pair's id, so these names must
        // stay in step with those the matching view sets.
        pressExercise(game->findChild<QAbstractButton *>(u"matchSource_"_s + pair.sourceId));
        pressExercise(game->findChild<QAbstractButton *>(u"matchTarget_"_s + pair.targetId));
        // A match is not recorded at the moment of the click. The next pair is pressed after this
        // one counts as matched, or after three seconds at most.
        waitUntil([&] { return game->rules().state().matchedSourceIds.contains(pair.sourceId); },
                  3000);
    }
    // The end can come later than the last match, so it is waited for separately.
    waitUntil([&] { return game->isFinished(); }, 3000);
}

// Drags the top card `dx` to the side and holds it there.
void holdCard(SwipeGameView *game, qreal dx) {
    QWidget *stack = game->stack();
    // The press lands in the middle, a third of the way down. On a stack of 360 by 480 that is
    // (180, 160), and a dx of 90 moves the pointer to (270, 170).
    const QPointF start(stack->width() / 2.0, stack->height() / 3.0);
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button,
                          Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, stack->mapToGlobal(at), button, buttons, Qt::NoModifier);
        // sendEvent delivers before it returns, which is why the event can live on the stack here;
        // a posted event would have to be allocated on the heap.
        QCoreApplication::sendEvent(stack, &event);
    };
    // No release follows the move. Letting go would end the drag, and the card would not stay at
    // the side for the picture.
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // As Qt reports moves, the changed button is NoButton while the held ones are in buttons.
    // Without LeftButton there, the move would not read as a drag.
    send(QEvent::MouseMove, start + QPointF(dx, 10), Qt::NoButton, Qt::LeftButton);
    settle();
}

const SceneRegistrar exerciseScenes([](QList<Scene> &scenes) {
    scenes.append({.name = u"exercises-hub-generating"_s,
                   .act =
                       [](SceneContext &context, QWidget &view) {
                           // Set before the lesson opens, so that the step's readiness asks
                           // already meet it.
                           readiness(context, -1);
                           LessonFlowPage *page =
                               openLessonAtStep(context, view, LessonStep::Exercises);
                           // Called for its wait; the hub itself is not needed here.
                           hubOf(page, ExercisesHubView::Face::generating);
                       },
                   .reset = [](SceneContext &context) { readiness(context, 0); }});
    scenes.append({.name = u"exercises-hub-not-ready"_s,
                   .act =
                       [](SceneContext &context, QWidget &view) {
                           readiness(context, -1);
                           LessonFlowPage *page =
                               openLessonAtStep(context, view, LessonStep::Exercises);
                           ExercisesHubView *hub = hubOf(page, ExercisesHubView::Face::generating);
                           // A minute of polling, told at once.
                           auto &service = context.registry.get<IExerciseService>();
                           if (hub) {
                               // Polling is stopped before the signal is sent, so that a later
                               // poll cannot change the state again before the picture.
                               service.stopExercisePolling();
                               // Sent as the service's own signal and with the hub's scenario id,
                               // so the hub takes its usual path to the not-ready face.
                               Q_EMIT service.exerciseAvailabilityChanged(
                                   hub->hub().scenarioId(), ExerciseAvailability::timedOut);
                           }
                           hubOf(page, ExercisesHubView::Face::notReady);
                       },
                   .reset = [](SceneContext &context) { readiness(context, 0); }});
    scenes.append({.name = u"exercises-hub-grid"_s,
                   .act = [](SceneContext &context, QWidget &view) { openHub(context, view); }});
    scenes.append(
        {.name = u"exercises-hub-done"_s, .act = [](SceneContext &context, QWidget &view) {
             // Of the four games opened in these scenes, the scramble alone stays unmarked, so the
             // picture shows both kinds of card.
             openHub(context, view, {u"fillInBlank"_s, u"matchingPairs"_s, u"swipe"_s});
         }});
    scenes.append(
        {.name = u"exercises-scramble-play"_s, .act = [](SceneContext &context, QWidget &view) {
             placeTokens(
                 openGame<SentenceScrambleGameView>(context, view, ExerciseType::sentenceScramble),
                 false, 2);
         }});
    // A whole answer checked: in order, or with its first two words swapped.
    for (const bool right : {true, false}) {
        scenes.append(
            {.name = right ? u"exercises-scramble-right"_s : u"exercises-scramble-wrong"_s,
             .act = [right](SceneContext &context, QWidget &view) {
                 auto *game = openGame<SentenceScrambleGameView>(context, view,
                                                                 ExerciseType::sentenceScramble);
                 // The flag is turned round because placeTokens takes `wrong`, while this loop
                 // counts in `right`.
                 placeTokens(game, !right);
                 // One press checks the answer. A second would move on and lose the verdict, as
                 // playScramble does on purpose.
                 if (game) pressExercise(game->actionButton());
             }});
    }
    scenes.append(
        {.name = u"exercises-scramble-done"_s, .act = [](SceneContext &context, QWidget &view) {
             playScramble(
                 openGame<SentenceScrambleGameView>(context, view, ExerciseType::sentenceScramble));
         }});
    scenes.append(
        {.name = u"exercises-fill-play"_s, .act = [](SceneContext &context, QWidget &view) {
             auto *game = openGame<FillInBlankGameView>(context, view, ExerciseType::fillInBlank);
             // The option is chosen but not checked, which shows the selected state without a
             // verdict.
             if (game && !game->options().isEmpty()) pressExercise(game->options().first());
         }});
    scenes.append(
        {.name = u"exercises-fill-right"_s, .act = [](SceneContext &context, QWidget &view) {
             answerFill(openGame<FillInBlankGameView>(context, view, ExerciseType::fillInBlank),
                        true);
         }});
    scenes.append(
        {.name = u"exercises-fill-wrong"_s, .act = [](SceneContext &context, QWidget &view) {
             answerFill(openGame<FillInBlankGameView>(context, view, ExerciseType::fillInBlank),
                        false);
         }});
    scenes.append(
        {.name = u"exercises-fill-done"_s, .act = [](SceneContext &context, QWidget &view) {
             auto *game = openGame<FillInBlankGameView>(context, view, ExerciseType::fillInBlank);
             while (game && !game->isFinished()) {
                 answerFill(game, true);
                 // answerFill has already pressed this button once to check; this press goes to
                 // the next question or the finished card.
                 pressExercise(game->actionButton());
             }
         }});
    scenes.append(
        {.name = u"exercises-matching-play"_s, .act = [](SceneContext &context, QWidget &view) {
             auto *game =
                 openGame<MatchingPairsGameView>(context, view, ExerciseType::matchingPairs);
             if (!game) return;
             const MatchingPairsExercise exercise = game->rules().exercise();
             // value() gives a default pair instead of failing when the exercise has fewer pairs
             // than asked for.
             const CorrectPair first = exercise.correctPairs.value(0);
             const CorrectPair second = exercise.correctPairs.value(1);
             pressExercise(game->findChild<QAbstractButton *>(u"matchSource_"_s + first.sourceId));
             pressExercise(game->findChild<QAbstractButton *>(u"matchTarget_"_s + first.targetId));
             // The condition never holds, so this is a plain wait of 800 ms with events running.
             // It lets the first pair's flash pass before the next word is selected.
             waitUntil([&] { return false; }, 800);
             // Pressed without its target, so that the picture has one matched pair and one word
             // waiting for its partner.
             pressExercise(game->findChild<QAbstractButton *>(u"matchSource_"_s + second.sourceId));
         }});
    // A pair during its flash: the first pair right, or its left word with the next pair's
    // right word.
    for (const bool right : {true, false}) {
        scenes.append(
            {.name = right ? u"exercises-matching-right"_s : u"exercises-matching-wrong"_s,
             .act = [right](SceneContext &context, QWidget &view) {
                 auto *game =
                     openGame<MatchingPairsGameView>(context, view, ExerciseType::matchingPairs);
                 if (!game) return;
                 const QList<CorrectPair> pairs = game->rules().exercise().correctPairs;
                 // The wrong variant needs a second pair to borrow a target from. With fewer than
                 // two, both variants leave the game untouched.
                 if (pairs.size() < 2) return;
                 pressExercise(
                     game->findChild<QAbstractButton *>(u"matchSource_"_s + pairs[0].sourceId));
                 // The source is that of pair 0 in both cases. The right scene presses target 0
                 // and the wrong one target 1. Nothing is waited for afterwards, since the flash
                 // would be over by then.
                 pressExercise(game->findChild<QAbstractButton *>(u"matchTarget_"_s +
                                                                  pairs[right ? 0 : 1].targetId));
             }});
    }
    scenes.append(
        {.name = u"exercises-matching-done"_s, .act = [](SceneContext &context, QWidget &view) {
             auto *game =
                 openGame<MatchingPairsGameView>(context, view, ExerciseType::matchingPairs);
             if (game) matchAll(game);
         }});
    scenes.append(
        {.name = u"exercises-swipe-play"_s, .act = [](SceneContext &context, QWidget &view) {
             auto *game = openGame<SwipeGameView>(context, view, ExerciseType::swipe);
             if (game) holdCard(game, 90);
         }});
    scenes.append(
        {.name = u"exercises-swipe-reject"_s, .act = [](SceneContext &context, QWidget &view) {
             auto *game = openGame<SwipeGameView>(context, view, ExerciseType::swipe);
             // A negative dx drags to the left: on a stack 360 wide the pointer goes from 180 to
             // 40.
             if (game) holdCard(game, -140);
         }});
    scenes.append(
        {.name = u"exercises-swipe-done"_s, .act = [](SceneContext &context, QWidget &view) {
             auto *game = openGame<SwipeGameView>(context, view, ExerciseType::swipe);
             // The bound of 50 throws ends the scene even if the game never reports that it is
             // finished.
             for (int i = 0; game && !game->isFinished() && i < 50; ++i) {
                 const SwipeCard *card = game->deck().current();
                 if (!card) break;
                 // The direction follows the count, not the card's right answer: cards 0, 3 and 6
                 // go one way and those between them the other, so the deck is played with both.
                 game->throwCard(i % 3 == 0 ? -1 : 1);
                 settle();
             }
         }});
});

}  // namespace
