#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/random_source.h"
#include "domain/exercise.h"
#include "domain/text/sentence_chunking.h"

// The rules of the sentence-scramble and fill-in-the-blank games as plain values, so they read
// as tables; the screens hold one and show it.

namespace SentenceScramble {

// Sentences of more than this many words that come with chunks are played chunk by chunk.
inline constexpr qsizetype kMaxWordsPlayedSingly = 10;

[[nodiscard]] bool usesChunks(const SentenceScrambleExercise &sentence);
// The pieces the learner orders: the chunks (stored in sentence order) or the words.
[[nodiscard]] QStringList tokens(const SentenceScrambleExercise &sentence);
// Indexes into tokens() in the order of the right sentence.
[[nodiscard]] QList<qint64> correctOrder(const SentenceScrambleExercise &sentence);
// Has pieces, and its order names each of them exactly once.
[[nodiscard]] bool isUsable(const SentenceScrambleExercise &sentence);
// At least one sentence, each usable: anything else cannot be played at all.
[[nodiscard]] bool isPlayable(const SentenceScrambleExercises &exercises);
[[nodiscard]] QString correctSentence(const SentenceScrambleExercise &sentence);

}  // namespace SentenceScramble

// One sentence-scramble game: the sentence being ordered, the bank and the answer, the verdict.
struct SentenceScrambleGame {
    SentenceScrambleExercises exercises;
    int currentIndex = 0;
    QList<ScrambledToken> answer;
    QList<ScrambledToken> bank;
    bool checked = false;
    bool correct = false;
    bool complete = false;

    // Starts at the first sentence, dealt with `random`; an unplayable game deals nothing.
    [[nodiscard]] static SentenceScrambleGame start(SentenceScrambleExercises exercises,
                                                    RandomSource &random);

    [[nodiscard]] bool playable() const { return SentenceScramble::isPlayable(exercises); }
    [[nodiscard]] const SentenceScrambleExercise *current() const;
    [[nodiscard]] bool isLast() const { return currentIndex + 1 >= exercises.exercises.size(); }
    // A token moves between the bank and the end of the answer; ignored once checked.
    bool tap(const ScrambledToken &token, bool fromBank);
    // The board's drop: `to` counted in the answer as it was before the token was lifted.
    bool reorder(int from, int to);
    // The verdict; none while the answer is empty or it is checked already.
    std::optional<bool> check();
    // Back to arranging the same answer after a wrong check.
    void retry();
    // The next sentence dealt afresh, or the end after the last; answers whether it ended.
    bool next(RandomSource &random);

    bool operator==(const SentenceScrambleGame &) const = default;

private:
    void deal(RandomSource &random);
};

namespace FillInBlank {

// The gap in a sentence.
inline constexpr QStringView kGap = u"___";

// The verdict: equal once surrounding blanks are removed, whatever the letter case.
[[nodiscard]] bool isRight(const QString &selected, const QString &correctAnswer);

// The text before the first gap and between the first and a second gap; a sentence without a
// gap is all before it.
struct SentenceParts {
    QString before;
    QString after;
    bool operator==(const SentenceParts &) const = default;
};
[[nodiscard]] SentenceParts split(const QString &sentenceWithBlank);

enum class OptionLook { plain, selected, right, wrong, faded };
// How an option is drawn. Once checked the right option is the one the verdict takes as right,
// so a right answer is never drawn red.
[[nodiscard]] OptionLook optionLook(const QString &option, const std::optional<QString> &selected,
                                    bool checked, const QString &correctAnswer);

}  // namespace FillInBlank

// One fill-in-the-blank game: the question, the chosen option and the verdict. No retry: after
// a check the next question comes.
struct FillInBlankGame {
    FillInBlankExercises exercises;
    int currentIndex = 0;
    std::optional<QString> selected;
    bool checked = false;
    bool correct = false;
    bool complete = false;

    [[nodiscard]] const FillInBlankExercise *current() const;
    [[nodiscard]] int total() const { return int(exercises.exercises.size()); }
    // Picks an option of the current question; ignored once checked.
    bool select(const QString &option);
    // The verdict; none without a choice or once checked.
    std::optional<bool> check();
    // The next question, fresh, or the end after the last; answers whether it ended.
    bool next();

    bool operator==(const FillInBlankGame &) const = default;
};
