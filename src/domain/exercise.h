/*
 * Declares plain value records for the four exercise games, along with the enum and display info
 * that identify a game. The payload records share one pattern: a static fromJson builds them,
 * toJson and toString give them out, and a defaulted equality compares every member. A qHash
 * overload accompanies each record so that it can serve as a key in Qt's hash containers. The
 * records own their data and do not check one field against another, so code that follows indexes
 * or ids has to do that itself.
 */
#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/ordered_json.h"

// The four games of a lesson's exercises step, in index order.
enum class ExerciseType { sentenceScramble, fillInBlank, matchingPairs, swipe };

// "sentenceScramble", "fillInBlank", "matchingPairs" or "swipe": sent to the backend.
[[nodiscard]] QString exerciseTypeWireName(ExerciseType type);
// Returns nullopt for an unknown name, so callers must handle a game that this enum does not list.
[[nodiscard]] std::optional<ExerciseType> exerciseTypeFromWireName(QStringView name);
// "ExerciseType.swipe".
[[nodiscard]] QString exerciseTypeText(ExerciseType type);

// How the exercises hub shows one game.
struct ExerciseTypeInfo {
    // Also decides the wire name that toJson writes, so it must be set together with the texts
    // below.
    ExerciseType type = ExerciseType::sentenceScramble;
    QString displayName;
    QString icon;
    QString description;

    // The four games in the order the hub lists them.
    [[nodiscard]] static const QList<ExerciseTypeInfo> &all();
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const ExerciseTypeInfo &) const = default;
};

// One sentence to put back in order. With scrambledWords ["bin", "ich", "hier"] and correctOrder
// [1, 0, 2], the answer reads "ich bin hier".
struct SentenceScrambleExercise {
    QString sentenceId;
    QString sourceText;
    QStringList scrambledWords;
    // For each position of the correct sentence, the index of its word in scrambledWords.
    QList<qint64> correctOrder;
    QString targetLanguage;
    // May be empty: it is the one member whose key is read as optional.
    QStringList chunks;

    [[nodiscard]] static SentenceScrambleExercise fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const SentenceScrambleExercise &) const = default;
};

// Wraps the list because the JSON is an object with an "exercises" key, not a bare array.
struct SentenceScrambleExercises {
    QList<SentenceScrambleExercise> exercises;

    [[nodiscard]] static SentenceScrambleExercises fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const SentenceScrambleExercises &) const = default;
};

struct FillInBlankExercise {
    QString sentenceId;
    // The target sentence with the missing word written "___".
    QString sentenceWithBlank;
    // Signed 64-bit, matching the integer type of the JSON reader and writer; 0 is also the
    // default, so it does not mark a missing value.
    qint64 blankPosition = 0;
    QString correctAnswer;
    QStringList options;
    QString targetLanguage;

    [[nodiscard]] static FillInBlankExercise fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const FillInBlankExercise &) const = default;
};

struct FillInBlankExercises {
    QList<FillInBlankExercise> exercises;

    [[nodiscard]] static FillInBlankExercises fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const FillInBlankExercises &) const = default;
};

struct WordItem {
    QString id;
    QString word;

    [[nodiscard]] static WordItem fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const WordItem &) const = default;
};

// Links two words by id rather than by list position, so either column can be shuffled without
// touching the pairs.
struct CorrectPair {
    QString sourceId;
    QString targetId;

    [[nodiscard]] static CorrectPair fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const CorrectPair &) const = default;
};

// The columns are separate lists and nothing here requires them to be equally long or to have a
// pair for every word.
struct MatchingPairsExercise {
    QList<WordItem> sourceWords;
    QList<WordItem> targetWords;
    QList<CorrectPair> correctPairs;

    [[nodiscard]] static MatchingPairsExercise fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const MatchingPairsExercise &) const = default;
};

struct SwipeCard {
    QString id;
    QString word;
    QString translation;
    // Starts as false, so a card built in code without setting it counts as not correct.
    bool isCorrect = false;
    QString sourceLanguage;
    QString targetLanguage;

    [[nodiscard]] static SwipeCard fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const SwipeCard &) const = default;
};

struct SwipeExercise {
    QList<SwipeCard> cards;

    [[nodiscard]] static SwipeExercise fromJson(const QJsonObject &json);
    [[nodiscard]] OrderedJson toJson() const;
    [[nodiscard]] QString toString() const;
    bool operator==(const SwipeExercise &) const = default;
};

// The cast to int picks Qt's integer overload; passing the enum itself would call this function
// again without end.
[[nodiscard]] inline size_t qHash(ExerciseType type, size_t seed = 0) noexcept {
    return qHash(static_cast<int>(type), seed);
}
// These overloads must stay in the same namespace as their records, because Qt's containers find
// them by the argument's type. Each must hash nothing that equality ignores, or equal records
// could land in different buckets.
[[nodiscard]] size_t qHash(const ExerciseTypeInfo &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const SentenceScrambleExercise &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const SentenceScrambleExercises &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const FillInBlankExercise &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const FillInBlankExercises &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const WordItem &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const CorrectPair &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const MatchingPairsExercise &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const SwipeCard &value, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const SwipeExercise &value, size_t seed = 0) noexcept;
