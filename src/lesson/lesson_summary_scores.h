#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "domain/scenario.h"
#include "domain/tutor_records.h"

// The lesson summary's averages over the lesson's own assessed sentences, each rounded to the
// nearest whole number (halves away from zero); 0 and 0 when none was assessed.
struct LessonSummaryScores {
    int pronunciation = 0;
    int fluency = 0;

    // A pronunciation average of 70 or more; the fluency average plays no part.
    [[nodiscard]] bool isSuccess() const { return pronunciation >= kPassingScore; }

    static constexpr int kPassingScore = 70;
    bool operator==(const LessonSummaryScores &) const = default;
};

[[nodiscard]] LessonSummaryScores lessonSummaryScores(
    const QList<Sentence> &sentences, const QMap<QString, SpeechAssessment> &assessments);

// The colour a score is shown in: green from 85, amber from 60, red below.
enum class ScoreBand { green, amber, red };
[[nodiscard]] ScoreBand scoreBandOf(int score);
