#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "domain/vocabulary_word.h"

// The drillable form of one example, "sentence | translation" with both sides filled.
struct VocabularyExample {
    QString sentence;
    QString translation;

    // Split at the first " | "; none without it or with a blank side.
    [[nodiscard]] static std::optional<VocabularyExample> parse(const QString &text);
    // The first of the word's examples that parses.
    [[nodiscard]] static std::optional<VocabularyExample> firstComplete(const VocabularyWord &word);
    bool operator==(const VocabularyExample &) const = default;
};

enum class SessionStatus { loading, active, summary, empty, error };

// One graded word: the word as rescheduled, the pronunciation score and the SM-2 quality.
struct WordResult {
    VocabularyWord word;
    int score = 0;
    int grade = 3;

    [[nodiscard]] QString toString() const;
    bool operator==(const WordResult &) const = default;
};

struct VocabularyPracticeSessionState {
    SessionStatus status = SessionStatus::loading;
    // In drill order; a graded entry holds the rescheduled word.
    QList<VocabularyWord> words;
    int currentIndex = 0;
    QList<WordResult> results;
    std::optional<QString> errorMessage;

    // None past the last word.
    [[nodiscard]] std::optional<VocabularyWord> currentWord() const;
    // The mean score rounded half away from zero; 0 without results.
    [[nodiscard]] int averageScore() const;
    // Results graded below 4, in result order.
    [[nodiscard]] QList<WordResult> hardResults() const;

    [[nodiscard]] QString toString() const;
    bool operator==(const VocabularyPracticeSessionState &) const = default;
};

[[nodiscard]] QString sessionStatusName(SessionStatus status);
