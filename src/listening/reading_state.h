#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "domain/reading_session.h"
#include "listening/variant_state.h"

// The graded answer to one question of a reading text.
struct ReadingQuestionAnswer {
    qint64 questionIndex = 0;
    std::optional<qint64> selectedIndex;  // none: left unanswered
    bool isCorrect = false;

    bool operator==(const ReadingQuestionAnswer &) const = default;
    [[nodiscard]] QString toString() const;
};

struct ReadingInitial {
    bool operator==(const ReadingInitial &) const = default;
};

struct ReadingLoading {
    QString status;
    bool operator==(const ReadingLoading &) const = default;
};

struct ReadingReady {
    ReadingSession session;
    bool operator==(const ReadingReady &) const = default;
};

struct ReadingReading {
    ReadingSession session;
    qint64 remainingSeconds = 0;
    qint64 totalSeconds = 0;
    bool operator==(const ReadingReading &) const = default;
};

struct ReadingQuestions {
    ReadingSession session;
    // The chosen option per question of the text; none while unanswered.
    QList<std::optional<qint64>> answers;
    bool operator==(const ReadingQuestions &) const = default;
};

struct ReadingFeedback {
    ReadingSession session;
    QList<ReadingQuestionAnswer> answers;
    qint64 scorePercent = 0;
    bool operator==(const ReadingFeedback &) const = default;
};

struct ReadingError {
    QString message;
    bool operator==(const ReadingError &) const = default;
};

// One reading session's screen state: exactly one of the variants.
struct ReadingState : VariantState<ReadingInitial, ReadingLoading, ReadingReady, ReadingReading,
                                   ReadingQuestions, ReadingFeedback, ReadingError> {
    // "ReadingState.reading(session: …, remainingSeconds: 3, totalSeconds: 3)" and so on.
    [[nodiscard]] QString toString() const;
};
