/*
 * Averages the scores of those lesson sentences that have an assessment, and sorts a score into a
 * colour band.
 */
#include "lesson/lesson_summary_scores.h"

#include <cmath>

LessonSummaryScores lessonSummaryScores(const QList<Sentence> &sentences,
                                        const QMap<QString, SpeechAssessment> &assessments) {
    qint64 count = 0;
    qint64 pronunciation = 0;
    qint64 fluency = 0;
    for (const Sentence &sentence : sentences) {
        const auto found = assessments.constFind(sentence.id);
        // Left out of the count too, so an unassessed sentence does not lower the average.
        if (found == assessments.cend()) continue;
        ++count;
        pronunciation += found->score;
        fluency += found->fluencyScore;
    }
    if (count == 0) return {};
    const auto average = [count](qint64 sum) {
        // Scores of 70 and 75 give 72.5, shown as 73.
        return static_cast<int>(std::round(static_cast<double>(sum) / static_cast<double>(count)));
    };
    return {average(pronunciation), average(fluency)};
}

ScoreBand scoreBandOf(int score) {
    // Tested from the top down: 85 is green, 84 amber, 59 red.
    if (score >= 85) return ScoreBand::green;
    if (score >= 60) return ScoreBand::amber;
    return ScoreBand::red;
}
