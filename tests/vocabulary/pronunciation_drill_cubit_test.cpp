/*
 * Drives a pronunciation drill over a fake cloud repository and checks which words it picks, how
 * scores turn into grades and schedules, and what the summary and a retry contain. A session has
 * to be started first; each recorded result then moves it one word on until the summary, and a
 * retry works from the results left there. The clock is fixed, so rescheduled words can be
 * compared exactly. Example parsing, grading and averaging are also checked on their own, without
 * a running session.
 */
#include "vocabulary/pronunciation_drill_cubit.h"

#include <gtest/gtest.h>

#include "roadmap/learning/spaced_repetition_service.h"
#include "support/fixed_time.h"
#include "support/run_task.h"
#include "support/state_recorder.h"
#include "support/vocabulary_printers.h"
#include "vocabulary/word_study_fakes.h"

using namespace Qt::StringLiterals;

// Kept outside the unnamed namespace so that GoogleTest can find it through argument-dependent
// lookup.
inline void PrintTo(const VocabularyPracticeSessionState &state, std::ostream *os) {
    *os << state.toString().toStdString();
}

namespace {

const DateTime kPronunciationDrillCubitNow = DateTime::local(2026, 3, 7, 9, 0);

VocabularyWord drillable(const QString &id, const QString &translation = u"t"_s) {
    return {.id = id,
            .word = u"w-"_s + id,
            .translation = translation,
            .examples = {u"bare sentence"_s, u"Ich sehe "_s + id + u" | I see "_s + id}};
}

// The tests pass an example that does not parse, which makes the word unfit for a drill.
VocabularyWord incomplete(const QString &id, const QString &example) {
    return {.id = id, .word = u"w-"_s + id, .examples = {example}};
}

QStringList idsOfPronunciationDrillCubit(const QList<VocabularyWord> &words) {
    QStringList ids;
    for (const VocabularyWord &w : words) ids.append(w.id);
    return ids;
}

SpeechAssessment scored(int score) { return {.score = score}; }

// The cubit is given the language name "German", while its requests and reviews carry "de".
class DrillTest : public ::testing::Test {
protected:
    // The page's words are handed in directly, so using them costs no cloud call.
    void start(QList<VocabularyWord> pageWords = {}) {
        ASSERT_TRUE(runTask(cubit.startSession(std::move(pageWords))).ok());
    }

    FixedClock clock{kPronunciationDrillCubitNow};
    SpacedRepetitionService spacedRepetition{clock};
    FakeVocabularyRepository cloud;
    VocabularyPracticeSessionCubit cubit{cloud, spacedRepetition, u"en"_s, u"German"_s};
    StateRecorder<VocabularyPracticeSessionState> states{
        cubit, &VocabularyPracticeSessionCubit::stateChanged};
};

// The separator is a bar with blanks around it, and only the first one splits: "a | b | c" becomes
// "a" and "b | c". Both sides are trimmed, and a side that is then empty rejects the whole text.
TEST(VocabularyExampleTest, OnlyASentenceAndATranslationAroundTheFirstBarAreDrillable) {
    struct Row {
        const char *why;
        QString text;
        std::optional<VocabularyExample> expected;
    };
    const QList<Row> rows{
        {"both sides trimmed", u"  Guten Tag  |  Good day "_s,
         VocabularyExample{u"Guten Tag"_s, u"Good day"_s}},
        {"split at the first separator", u"a | b | c"_s, VocabularyExample{u"a"_s, u"b | c"_s}},
        {"no separator", u"Guten Tag"_s, std::nullopt},
        {"a bar without blanks is no separator", u"Guten Tag|Good day"_s, std::nullopt},
        {"blank sentence", u"   | Good day"_s, std::nullopt},
        {"blank translation", u"Guten Tag |  "_s, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(VocabularyExample::parse(row.text), row.expected);
    }
    EXPECT_EQ(VocabularyExample::firstComplete(drillable(u"x"_s)),
              (VocabularyExample{u"Ich sehe x"_s, u"I see x"_s}));
}

// The hard queue gives h1 and the review queue adds q1, its own h1 being a repeat. The page adds
// p1, and the training pool adds t1 and t2, skipping p1. That makes five, so t3 is left out; bad1
// and bad2 drop out for want of a complete example.
TEST_F(DrillTest, WordsComeFromTheFourSourcesInOrderEachOnceAndOnlyWithAnExample) {
    cloud.hardQueue = {drillable(u"h1"_s, u"hard version"_s), incomplete(u"bad1"_s, u"no bar"_s)};
    cloud.queue = {drillable(u"h1"_s, u"queue version"_s), drillable(u"q1"_s),
                   incomplete(u"bad2"_s, u"x |  "_s)};
    cloud.trainingPool = {drillable(u"t1"_s), drillable(u"p1"_s), drillable(u"t2"_s),
                          drillable(u"t3"_s)};
    start({drillable(u"p1"_s), drillable(u"q1"_s, u"page version"_s)});

    const VocabularyPracticeSessionState &state = cubit.state();
    EXPECT_EQ(state.status, SessionStatus::active);
    EXPECT_EQ(idsOfPronunciationDrillCubit(state.words),
              (QStringList{u"h1"_s, u"q1"_s, u"p1"_s, u"t1"_s, u"t2"_s}));
    // On a repeated id the earlier source wins: h1 keeps the hard queue's translation, and q1 the
    // review queue's, not the page's.
    EXPECT_EQ(state.words[0].translation, u"hard version"_s);
    EXPECT_EQ(state.words[1].translation, u"t"_s);
    EXPECT_EQ(cloud.calls,
              (QStringList{u"getReviewQueue de hard 20"_s, u"getReviewQueue de all 20"_s,
                           u"getForTraining de/en 20"_s}));
}

// Six hard words are on offer. The sixth is cut off, the page's word is not used, and the review
// queue and training pool are not requested.
TEST_F(DrillTest, NoMoreSourceIsAskedOnceFiveWordsArePicked) {
    for (int i = 0; i < 6; ++i) cloud.hardQueue.append(drillable(u"h"_s + QString::number(i)));
    start({drillable(u"p"_s)});
    EXPECT_EQ(idsOfPronunciationDrillCubit(cubit.state().words),
              (QStringList{u"h0"_s, u"h1"_s, u"h2"_s, u"h3"_s, u"h4"_s}));
    EXPECT_EQ(cloud.calls, QStringList{u"getReviewQueue de hard 20"_s});
}

// A failing source counts as one without words: starting still succeeds and ends in the empty
// status.
TEST_F(DrillTest, NothingDrillableOrFailingSourcesEndEmpty) {
    cloud.failQueues = true;
    start({incomplete(u"p"_s, u"only a sentence"_s)});
    // The starting value equals the initial one, so only the outcome is published.
    EXPECT_EQ(states.states(),
              (QList<VocabularyPracticeSessionState>{
                  VocabularyPracticeSessionState{.status = SessionStatus::empty}}));
}

// The pairs sit on both sides of each threshold: 79 and 80, 92 and 93. Even a score of 0 is graded
// 3, so no score falls below that.
TEST_F(DrillTest, ScoresBecomeGradesAtEightyAndNinetyThree) {
    const QList<std::pair<int, int>> rows{{0, 3}, {79, 3}, {80, 4}, {92, 4}, {93, 5}, {100, 5}};
    for (const auto &[score, grade] : rows) {
        SCOPED_TRACE(score);
        EXPECT_EQ(VocabularyPracticeSessionCubit::gradeFor(score), grade);
    }
}

TEST_F(DrillTest, EachAttemptReschedulesTheWordReportsItAndTheLastOneSummarises) {
    cloud.hardQueue = {drillable(u"a"_s), drillable(u"b"_s), drillable(u"c"_s)};
    start();
    // Copied before the first result, because recording a result replaces the word in the session
    // with its rescheduled version.
    const QList<VocabularyWord> original = cubit.state().words;

    cubit.recordResult(scored(95));
    cubit.recordResult(scored(85));
    // An attempt without an assessment is kept as score 0 with grade 3 and still moves the drill
    // on.
    cubit.recordResult(std::nullopt);

    const VocabularyPracticeSessionState &state = cubit.state();
    EXPECT_EQ(state.status, SessionStatus::summary);
    // The index now equals the number of words, so it points past the end and there is no current
    // word.
    EXPECT_EQ(state.currentIndex, 3);
    EXPECT_EQ(state.currentWord(), std::nullopt);
    // Grade 5 raises the ease factor by 0.1, from 2.5 to 2.6.
    const VocabularyWord easy =
        original[0].copyWith({.interval = set(qint64(1)),
                              .easeFactor = set(2.6),
                              .repetitions = set(qint64(1)),
                              .nextReview = set(kPronunciationDrillCubitNow.addDays(1)),
                              .isHardWord = set(false)});
    ASSERT_EQ(state.results.size(), 3);
    EXPECT_EQ(state.results[0], (WordResult{easy, 95, 5}));
    EXPECT_EQ(state.words[0], easy);
    // Grade 3 still counts as a successful review, with one repetition and an interval of one day,
    // but it marks the word as hard and lowers the ease factor by 0.14 to 2.36. The tolerance
    // absorbs floating-point rounding.
    const WordResult &missed = state.results[2];
    EXPECT_EQ(missed.score, 0);
    EXPECT_EQ(missed.grade, 3);
    EXPECT_EQ(missed.word.repetitions, 1);
    EXPECT_EQ(missed.word.interval, 1);
    EXPECT_NEAR(missed.word.easeFactor, 2.36, 1e-9);
    EXPECT_TRUE(missed.word.isHardWord);
    EXPECT_EQ(state.averageScore(), 60);  // (95 + 85 + 0) / 3
    EXPECT_EQ(state.hardResults(), QList<WordResult>{missed});

    ASSERT_EQ(cloud.reviews.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cloud.reviews[i].learnedFrom, u"pronunciation"_s);
        EXPECT_EQ(cloud.reviews[i].sourceLanguage, u"en"_s);
        EXPECT_EQ(cloud.reviews[i].targetLanguage, u"de"_s);
        EXPECT_EQ(cloud.reviews[i].word, original[i]);  // the schedule before the grade
    }
    EXPECT_EQ(cloud.reviews[0].quality, 5);
    EXPECT_EQ(cloud.reviews[1].quality, 4);

    const qsizetype emitted = states.size();
    cubit.recordResult(scored(90));  // nothing left to grade
    EXPECT_EQ(states.size(), emitted);
    EXPECT_EQ(cloud.reviews.size(), 3);
}

// 90 and 85 average 87.5 and give 88; 1 and 2 average 1.5 and give 2. Without results the average
// is 0. The grade is the same throughout because only the scores matter here.
TEST_F(DrillTest, AveragesRoundHalvesAwayFromZero) {
    const QList<std::pair<QList<int>, int>> rows{{{90, 85}, 88}, {{70}, 70}, {{}, 0}, {{1, 2}, 2}};
    for (const auto &[scores, average] : rows) {
        VocabularyPracticeSessionState state;
        for (const int score : scores) state.results.append({VocabularyWord{}, score, 4});
        EXPECT_EQ(state.averageScore(), average);
    }
}

TEST_F(DrillTest, RetryingDrillsExactlyTheHardWordsAgainFromTheirNewSchedule) {
    cloud.hardQueue = {drillable(u"a"_s), drillable(u"b"_s), drillable(u"c"_s)};
    cloud.failReviews = true;  // a failed report never stops the drill
    start();
    // 70 and 50 are graded 3 and so make a and c hard, while 99 leaves b out of the retry.
    cubit.recordResult(scored(70));
    cubit.recordResult(scored(99));
    cubit.recordResult(scored(50));
    // Taken before the retry, which clears the results.
    const QList<WordResult> hard = cubit.state().hardResults();
    ASSERT_EQ(hard.size(), 2);

    cubit.retryHardWords();
    // The expected state leaves the index and results at their defaults, so the retry has to begin
    // at the first word with nothing recorded.
    EXPECT_EQ(cubit.state(),
              (VocabularyPracticeSessionState{.status = SessionStatus::active,
                                              .words = {hard[0].word, hard[1].word}}));
    cubit.recordResult(scored(99));
    // The count is 2 because the first round already made it 1; starting from the original word
    // would give 1 again.
    EXPECT_EQ(cubit.state().results[0].word.repetitions, 2);

    // A drill without a hard result has nothing to retry.
    start();
    // 85 is graded 4, which does not mark a word as hard, so the retry below publishes nothing.
    for (int i = 0; i < 3; ++i) cubit.recordResult(scored(85));
    const qsizetype emitted = states.size();
    cubit.retryHardWords();
    EXPECT_EQ(states.size(), emitted);
}

}  // namespace
