/*
 * Holds the data side of a drill: turning example texts into sentence pairs, reading the current
 * word and the results out of a session state, and printing these values. The functions work on
 * the values they are given and change none of them.
 */
#include "vocabulary/pronunciation_drill_state.h"

#include <QStringList>
#include <cmath>

std::optional<VocabularyExample> VocabularyExample::parse(const QString &text) {
    static const QString separator = QStringLiteral(" | ");
    const qsizetype at = text.indexOf(separator);
    if (at < 0) return std::nullopt;
    // Later separators stay in the translation: "a | b | c" gives "a" and "b | c". A text starting
    // with the separator leaves the sentence empty and is refused below.
    VocabularyExample example{text.first(at).trimmed(),
                              text.sliced(at + separator.size()).trimmed()};
    if (example.sentence.isEmpty() || example.translation.isEmpty()) return std::nullopt;
    return example;
}

std::optional<VocabularyExample> VocabularyExample::firstComplete(const VocabularyWord &word) {
    for (const QString &text : word.examples) {
        if (std::optional<VocabularyExample> example = parse(text)) return example;
    }
    return std::nullopt;
}

QString WordResult::toString() const {
    return u"WordResult(word: " + word.word + u", score: " + QString::number(score) + u", grade: " +
           QString::number(grade) + u')';
}

std::optional<VocabularyWord> VocabularyPracticeSessionState::currentWord() const {
    // After the last grading the index equals the size of the list, so a finished drill has no
    // current word; an empty list has none from the start.
    if (currentIndex < 0 || currentIndex >= words.size()) return std::nullopt;
    return words.at(currentIndex);
}

int VocabularyPracticeSessionState::averageScore() const {
    // Leaves before the division by the number of results. Scores of 80 and 85 sum to 165, average
    // 82.5 and round to 83.
    if (results.isEmpty()) return 0;
    double sum = 0;
    for (const WordResult &result : results) sum += result.score;
    return int(std::round(sum / double(results.size())));
}

QList<WordResult> VocabularyPracticeSessionState::hardResults() const {
    QList<WordResult> hard;
    for (const WordResult &result : results) {
        // Grades come from the score bands, where 4 begins at 80, so this collects the scores
        // below 80.
        if (result.grade < 4) hard.append(result);
    }
    return hard;
}

QString sessionStatusName(SessionStatus status) {
    switch (status) {
        case SessionStatus::loading:
            return QStringLiteral("loading");
        case SessionStatus::active:
            return QStringLiteral("active");
        case SessionStatus::summary:
            return QStringLiteral("summary");
        case SessionStatus::empty:
            return QStringLiteral("empty");
        case SessionStatus::error:
            return QStringLiteral("error");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new status lacks a name.
    return {};
}

QString VocabularyPracticeSessionState::toString() const {
    QStringList wordTexts;
    for (const VocabularyWord &word : words) wordTexts.append(word.word);
    QStringList resultTexts;
    for (const WordResult &result : results) resultTexts.append(result.toString());
    return u"VocabularyPracticeSessionState(status: " + sessionStatusName(status) + u", words: [" +
           wordTexts.join(u", ") + u"], currentIndex: " + QString::number(currentIndex) +
           u", results: [" + resultTexts.join(u", ") + u"], errorMessage: " +
           errorMessage.value_or(QStringLiteral("null")) + u')';
}
