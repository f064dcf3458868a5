#pragma once

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <optional>

#include "domain/tutor_records.h"
#include "practice/practice_state.h"

// What one attempt is judged from.
struct AssessmentRequest {
    // What the recogniser heard; empty when it heard nothing.
    QString recognizedText;
    QString targetText;
    QString languageCode;
    bool aiEvaluation = false;
};

struct ProducedAssessment {
    SpeechAssessment assessment;
    // Made on the device (the compact results view).
    bool isLocal = false;
    // By word index of the practice tokens, where the producer knows them.
    QMap<int, PracticeWordState> wordStates;
};

// Turns an attempt into an assessment. None when there was nothing to judge; raises when it
// fails.
class ISpeechAssessor {
public:
    virtual ~ISpeechAssessor() = default;
    [[nodiscard]] virtual QCoro::Task<std::optional<ProducedAssessment>> assess(
        AssessmentRequest request) = 0;
};
