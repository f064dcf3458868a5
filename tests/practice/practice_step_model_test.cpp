#include "practice/practice_step_model.h"

#include <gtest/gtest.h>

namespace practice_step_model_test {

using namespace Qt::StringLiterals;
using namespace PracticeStepModel;

namespace {

PracticeState inPhase(MasteryPhase phase, std::optional<qint64> score = std::nullopt) {
    PracticeState state;
    state.masteryPhase = phase;
    if (score) state.assessment = SpeechAssessment{u"ok"_s, *score, *score, {}};
    return state;
}

QList<bool> hiddenOf(const QString &text, const PracticeState &state) {
    QList<bool> hidden;
    for (const Word &word : words(text, state)) hidden.append(word.hidden);
    return hidden;
}

TEST(PracticeStepModelTest, WordsHideByPhase) {
    const QString five = u"uno dos tres cuatro cinco"_s;
    EXPECT_EQ(hiddenOf(five, inPhase(MasteryPhase::imprint)), QList<bool>(5, false));
    EXPECT_EQ(hiddenOf(five, inPhase(MasteryPhase::fade)),
              (QList<bool>{true, false, true, false, true}));
    EXPECT_EQ(hiddenOf(five, inPhase(MasteryPhase::mastery)), QList<bool>(5, true));

    // A dash or a quotation mark on its own is never hidden, and does not count as a word.
    const QList<Word> marked =
        words(u"\u00ABHola \u2014 amigo\u00BB"_s, inPhase(MasteryPhase::mastery));
    for (const Word &word : marked) {
        SCOPED_TRACE(word.text.toStdString());
        EXPECT_EQ(word.hidden, word.text.contains(u"Hola"_s) || word.text.contains(u"amigo"_s));
    }

    PracticeState heard = inPhase(MasteryPhase::mastery);
    heard.wordStates[1] = PracticeWordState::spoken;
    EXPECT_EQ(hiddenOf(u"uno dos tres"_s, heard), (QList<bool>{true, false, true}));
    EXPECT_TRUE(showsTranslateInstruction(inPhase(MasteryPhase::mastery)));
    EXPECT_FALSE(showsTranslateInstruction(heard));
    EXPECT_FALSE(showsTranslateInstruction(inPhase(MasteryPhase::fade)));
}

struct ControlsRow {
    const char *why;
    PracticeState state;
    Lesson lesson;
    Controls controls;
};

TEST(PracticeStepModelTest, TheRecordControlsFollowTheAttempt) {
    PracticeState recording;
    recording.recordingState = RecordingState::recording;
    PracticeState processing;
    processing.recordingState = RecordingState::processing;
    const Lesson middle{10, 3, true};
    const ControlsRow rows[] = {
        {"idle", PracticeState{}, middle, {Button::record, {}, false, 0}},
        {"recording", recording, middle, {Button::stop, {}, false, 0}},
        {"processing",
         processing,
         middle,
         {Button::processing, u"practice.controls.evaluating"_s, false, 0}},
        {"69 is a retry",
         inPhase(MasteryPhase::fade, 69),
         middle,
         {Button::retry, u"practice.controls.try_again"_s, false, 0}},
        {"70 passes",
         inPhase(MasteryPhase::fade, 70),
         middle,
         {Button::advance, u"common.continue"_s, false, 0}},
        {"mastery passed",
         inPhase(MasteryPhase::mastery, 90),
         middle,
         {Button::complete, u"practice.controls.complete"_s, false, 0}},
        {"last sentence, 3 of 10 done: the panel with 7",
         inPhase(MasteryPhase::mastery, 90),
         {10, 3, false},
         {Button::record, {}, true, 7}},
        {"last sentence, 7 of 10 done: complete",
         inPhase(MasteryPhase::mastery, 90),
         {10, 7, false},
         {Button::complete, u"practice.controls.complete"_s, false, 0}},
        {"no sentences: the goal counts as met",
         inPhase(MasteryPhase::mastery, 90),
         {0, 1, false},
         {Button::complete, u"practice.controls.complete"_s, false, 0}},
    };
    for (const ControlsRow &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(controls(row.state, row.lesson), row.controls);
    }
}

TEST(PracticeStepModelTest, OnlyThePassedLastSentenceInMasteryAdvancesByItself) {
    EXPECT_TRUE(advancesByItself(inPhase(MasteryPhase::mastery, 90), false));
    EXPECT_FALSE(advancesByItself(inPhase(MasteryPhase::mastery, 90), true));
    EXPECT_FALSE(advancesByItself(inPhase(MasteryPhase::mastery, 60), false));
    EXPECT_FALSE(advancesByItself(inPhase(MasteryPhase::fade, 90), false));
    PracticeState awarding = inPhase(MasteryPhase::mastery, 90);
    awarding.isAwardingStars = true;
    EXPECT_FALSE(advancesByItself(awarding, false));
}

}  // namespace

}  // namespace practice_step_model_test
