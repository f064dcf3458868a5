/*
 * Derives the prompt's words and the record controls from a PracticeState and lesson counts.
 * Nothing is stored, so equal inputs give equal results. The order of the tests in controls() sets
 * which view wins when several conditions hold.
 */
#include "practice/practice_step_model.h"

#include "domain/text/practice_tokenizer.h"
#include "frame/i18n/transloco.h"

using namespace Qt::StringLiterals;

namespace PracticeStepModel {

QList<Word> words(const QString &targetText, const PracticeState &state) {
    QList<Word> words;
    for (const PracticeToken &token : tokenizePractice(targetText)) {
        Word word{token.raw, PracticeWordState::initial, false};
        // A token without an index has no word state, so it stays initial and is never hidden.
        if (token.index) {
            const int index = int(*token.index);
            word.state = state.wordStates.value(index, PracticeWordState::initial);
            // In fade, indexes 0, 2 and 4 are hidden while 1 and 3 stay visible; a spoken word is
            // shown in any phase.
            const bool phaseHides = state.masteryPhase == MasteryPhase::mastery ||
                                    (state.masteryPhase == MasteryPhase::fade && index % 2 == 0);
            word.hidden = word.state == PracticeWordState::initial && phaseHides;
        }
        words.append(word);
    }
    return words;
}

bool showsTranslateInstruction(const PracticeState &state) {
    return state.masteryPhase == MasteryPhase::mastery && state.wordStates.isEmpty();
}

// 7 of 10 meets the goal, 2 of 3 (about 0.67) does not. Testing total first avoids dividing by
// zero.
bool isGoalMet(int done, int total) { return total < 1 || double(done) / double(total) >= 0.7; }

Controls controls(const PracticeState &state, const Lesson &lesson) {
    Controls controls;
    const bool passed = state.hasPassed();
    // With 3 of 5 sentences done the ratio is 0.6, so the panel appears with 2 remaining, ahead of
    // any button.
    if (passed && !lesson.hasNextSentence && state.masteryPhase == MasteryPhase::mastery &&
        !isGoalMet(lesson.done, lesson.totalSentences) && lesson.totalSentences - lesson.done > 0) {
        controls.unfinishedPanel = true;
        controls.remaining = lesson.totalSentences - lesson.done;
        return controls;
    }
    // Processing is tested before the result, so an assessment still held in the state does not
    // bring up its button meanwhile.
    if (state.recordingState == RecordingState::processing) {
        controls.button = Button::processing;
        controls.labelKey = Transloco::key(u"practice.controls.evaluating");
    } else if (passed) {
        const bool mastery = state.masteryPhase == MasteryPhase::mastery;
        controls.button = mastery ? Button::complete : Button::advance;
        controls.labelKey = mastery ? Transloco::key(u"practice.controls.complete")
                                    : Transloco::key(u"common.continue");
    } else if (state.assessment) {
        controls.button = Button::retry;
        controls.labelKey = Transloco::key(u"practice.controls.try_again");
    } else if (state.recordingState == RecordingState::recording) {
        controls.button = Button::stop;
    }
    return controls;
}

bool advancesByItself(const PracticeState &state, bool hasNextSentence) {
    return state.hasPassed() && state.masteryPhase == MasteryPhase::mastery && !hasNextSentence &&
           !state.isAwardingStars;
}

}  // namespace PracticeStepModel
