/*
 * Pins down when a lesson step counts as passed and when as fully done, with a table of reports
 * per step and one test of the whole lesson. A row becomes an in-memory lesson state through
 * lessonWith, and the two gate functions are asked about it; no holder, store or clock is
 * involved. Passing and full completion are separate answers: 7 of 10 sentences pass the focus
 * drill, yet only 10 of 10 are full. The whole-lesson test then combines reports for several steps
 * in one state.
 */
#include "lesson/lesson_gates.h"

#include <gtest/gtest.h>

#include "lesson/lesson_flow_fixture.h"

using namespace Qt::StringLiterals;

namespace {

using Active = LessonFlowState::Active;

// The word count is independent of the sentences: germanLesson gets 0 highlighted words and the
// vocabulary is filled directly. A row can thus have 10 sentences with no words, or 8 words with
// no sentences.
Active lessonWith(int sentences, int words, LessonStep step, QVariantMap progress) {
    Active state;
    state.scenario = germanLesson(sentences, 0);
    for (int i = 0; i < words; ++i) {
        VocabularyWord word;
        word.id = u"w%1"_s.arg(i);
        word.word = u"Wort%1"_s.arg(i);
        state.vocabulary.append(word);
    }
    // An empty map leaves the step without an entry, so a row with {} tests a step nobody reported
    // on, not one with an empty report.
    if (!progress.isEmpty()) state.stepProgress.insert(step, progress);
    return state;
}

// One row of the table: the report for a step, the size of the lesson, and the two expected
// answers. The sizes matter because sentence steps are measured against the sentences and
// flashcards against the words.
struct GateCase {
    const char *name;
    LessonStep step;
    QVariantMap progress;
    int sentences = 10;
    int words = 8;
    bool gate = false;
    bool full = false;
};

// The thresholds sit between neighbouring rows. Reading passes at 30 seconds, not 29; 3 of 4
// exercises pass and 2 do not, with a missing totalCount read as 4. Flashcards need all 3 of 3
// words but only 5 of 8. A total of zero passes, and is full for sentences, exercises and words
// but not for phrases. Numbers may arrive as reals (7.0 counts as 7), while the text "45" counts
// as no seconds.
const QList<GateCase> &gateCases() {
    // Built once on the first call and shared by reference afterwards, so the rows must stay
    // constant.
    static const QList<GateCase> cases{
        {"reading_nothing_reported", LessonStep::Reading, {}, 10, 8, false, false},
        {"reading_29_seconds",
         LessonStep::Reading,
         {{u"durationInSeconds"_s, 29}},
         10,
         8,
         false,
         false},
        {"reading_30_seconds_never_fully",
         LessonStep::Reading,
         {{u"durationInSeconds"_s, 30}},
         10,
         8,
         true,
         false},
        {"reading_seconds_as_text_count_as_none",
         LessonStep::Reading,
         {{u"durationInSeconds"_s, u"45"_s}},
         10,
         8,
         false,
         false},
        {"deep_dive_without_phrase_count",
         LessonStep::DeepDive,
         {{u"attemptedCount"_s, 3}},
         10,
         8,
         false,
         false},
        {"deep_dive_without_phrases_passes_but_is_never_full",
         LessonStep::DeepDive,
         {{u"totalPhrases"_s, 0}},
         10,
         8,
         true,
         false},
        {"deep_dive_one_phrase_left",
         LessonStep::DeepDive,
         {{u"totalPhrases"_s, 4}, {u"attemptedCount"_s, 3}},
         10,
         8,
         false,
         false},
        {"deep_dive_every_phrase",
         LessonStep::DeepDive,
         {{u"totalPhrases"_s, 4}, {u"attemptedCount"_s, 4}},
         10,
         8,
         true,
         true},
        {"focus_drill_6_of_10",
         LessonStep::FocusDrill,
         {{u"completedSentences"_s, 6}},
         10,
         8,
         false,
         false},
        {"focus_drill_7_of_10",
         LessonStep::FocusDrill,
         {{u"completedSentences"_s, 7}},
         10,
         8,
         true,
         false},
        {"focus_drill_all",
         LessonStep::FocusDrill,
         {{u"completedSentences"_s, 10}},
         10,
         8,
         true,
         true},
        {"focus_drill_without_sentences", LessonStep::FocusDrill, {}, 0, 8, true, true},
        {"exercises_2_of_default_4",
         LessonStep::Exercises,
         {{u"completedCount"_s, 2}},
         10,
         8,
         false,
         false},
        {"exercises_3_of_default_4",
         LessonStep::Exercises,
         {{u"completedCount"_s, 3}},
         10,
         8,
         true,
         false},
        {"exercises_4_of_4",
         LessonStep::Exercises,
         {{u"completedCount"_s, 4}, {u"totalCount"_s, 4}},
         10,
         8,
         true,
         true},
        {"exercises_none_to_play",
         LessonStep::Exercises,
         {{u"totalCount"_s, 0}},
         10,
         8,
         true,
         true},
        {"flashcards_3_words_need_3",
         LessonStep::Flashcards,
         {{u"reviewedCount"_s, 2}},
         10,
         3,
         false,
         false},
        {"flashcards_3_words_all_reviewed",
         LessonStep::Flashcards,
         {{u"reviewedCount"_s, 3}},
         10,
         3,
         true,
         true},
        {"flashcards_8_words_need_5",
         LessonStep::Flashcards,
         {{u"reviewedCount"_s, 5}},
         10,
         8,
         true,
         false},
        {"flashcards_8_words_4_reviews",
         LessonStep::Flashcards,
         {{u"reviewedCount"_s, 4}},
         10,
         8,
         false,
         false},
        {"flashcards_without_words", LessonStep::Flashcards, {}, 10, 0, true, true},
        {"practice_7_of_10",
         LessonStep::Practice,
         {{u"completedSentences"_s, 7}},
         10,
         8,
         true,
         false},
        {"practice_6_of_10",
         LessonStep::Practice,
         {{u"completedSentences"_s, 6}},
         10,
         8,
         false,
         false},
        {"practice_3_of_3", LessonStep::Practice, {{u"completedSentences"_s, 3}}, 3, 8, true, true},
        {"practice_count_read_back_as_real",
         LessonStep::Practice,
         {{u"completedSentences"_s, 7.0}},
         10,
         8,
         true,
         false},
        {"summary_never", LessonStep::Summary, {{u"anything"_s, 1}}, 10, 8, false, false},
    };
    return cases;
}

TEST(LessonGatesTest, GateAndFullCompletionByStep) {
    for (const GateCase &c : gateCases()) {
        // Puts the row's name into a failure message; the checks below do not stop the loop, so
        // one run shows all failing rows.
        SCOPED_TRACE(c.name);
        const Active state = lessonWith(c.sentences, c.words, c.step, c.progress);
        EXPECT_EQ(LessonGates::isGateMet(c.step, state), c.gate);
        EXPECT_EQ(LessonGates::isFullyComplete(c.step, state), c.full);
    }
}

TEST(LessonGatesTest, LessonFullyCompleteNeedsReadingAndEveryMiddleStepFull) {
    // The smallest lesson that still has something to do in the sentence and word steps: 2
    // sentences and 1 word, so 2 completed sentences and 1 review are full counts. Thirty seconds
    // is enough for reading, which has no full state of its own in the table above.
    Active state = lessonWith(2, 1, LessonStep::Reading, {{u"durationInSeconds"_s, 30}});
    state.stepProgress.insert(LessonStep::DeepDive,
                              {{u"totalPhrases"_s, 2}, {u"attemptedCount"_s, 2}});
    state.stepProgress.insert(LessonStep::FocusDrill, {{u"completedSentences"_s, 2}});
    // No totalCount is given, so the 4 completed exercises are measured against the default of 4.
    state.stepProgress.insert(LessonStep::Exercises, {{u"completedCount"_s, 4}});
    state.stepProgress.insert(LessonStep::Flashcards, {{u"reviewedCount"_s, 1}});
    state.stepProgress.insert(LessonStep::Practice, {{u"completedSentences"_s, 2}});
    EXPECT_TRUE(LessonGates::isLessonFullyComplete(state));
    EXPECT_TRUE(state.completedSteps.isEmpty()) << "completed steps are not consulted";

    // Both variants start from a copy of the complete lesson and replace one report, so a false
    // answer can only come from that step. Here reading falls one second short.
    Active shortRead = state;
    shortRead.stepProgress[LessonStep::Reading] = {{u"durationInSeconds"_s, 29}};
    EXPECT_FALSE(LessonGates::isLessonFullyComplete(shortRead));
    // With no phrases the deep dive passes its gate but is not full, and that alone keeps the
    // lesson from being fully complete.
    Active noPhrases = state;
    noPhrases.stepProgress[LessonStep::DeepDive] = {{u"totalPhrases"_s, 0}};
    EXPECT_FALSE(LessonGates::isLessonFullyComplete(noPhrases));
}

}  // namespace
