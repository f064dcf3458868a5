/*
 * Runs both games as values that move from arranging or choosing, through a check, to the next
 * item or the end. The flags checked and complete gate the learner's input: it is refused once
 * either is set, and next() advances only after a check, whether that was right or wrong. The
 * pieces and their right order are derived from the exercise on each call, so the games do not
 * store them.
 */
#include "lesson/exercise_game_rules.h"

#include <numeric>

#include "core/diagnostics.h"
#include "vocabulary/scramble_rules.h"

using namespace Qt::StringLiterals;

// --- sentence scramble ---------------------------------------------------------------------

bool SentenceScramble::usesChunks(const SentenceScrambleExercise &sentence) {
    // Ten words are still played singly; eleven with chunks become chunks, eleven without stay
    // words.
    return !sentence.chunks.isEmpty() && sentence.scrambledWords.size() > kMaxWordsPlayedSingly;
}

QStringList SentenceScramble::tokens(const SentenceScrambleExercise &sentence) {
    return usesChunks(sentence) ? sentence.chunks : sentence.scrambledWords;
}

QList<qint64> SentenceScramble::correctOrder(const SentenceScrambleExercise &sentence) {
    if (!usesChunks(sentence)) return sentence.correctOrder;
    // The right order of four chunks is simply 0, 1, 2, 3; the exercise's own correctOrder belongs
    // to the words and does not fit here.
    QList<qint64> order(sentence.chunks.size());
    std::iota(order.begin(), order.end(), qint64(0));
    return order;
}

bool SentenceScramble::isUsable(const SentenceScrambleExercise &sentence) {
    const QStringList pieces = tokens(sentence);
    return !pieces.isEmpty() && ScrambleRules::isPermutation(correctOrder(sentence), pieces.size());
}

bool SentenceScramble::isPlayable(const SentenceScrambleExercises &exercises) {
    // all_of holds for an empty list, so emptiness is tested apart.
    return !exercises.exercises.isEmpty() &&
           std::all_of(exercises.exercises.cbegin(), exercises.exercises.cend(), isUsable);
}

QString SentenceScramble::correctSentence(const SentenceScrambleExercise &sentence) {
    return ScrambleRules::correctSentence(tokens(sentence), correctOrder(sentence));
}

SentenceScrambleGame SentenceScrambleGame::start(SentenceScrambleExercises exercises,
                                                 RandomSource &random) {
    SentenceScrambleGame game;
    game.exercises = std::move(exercises);
    // An unplayable game keeps its exercises, so playable() goes on answering false for it.
    if (game.playable()) game.deal(random);
    return game;
}

const SentenceScrambleExercise *SentenceScrambleGame::current() const {
    if (currentIndex < 0 || currentIndex >= exercises.exercises.size()) return nullptr;
    return &exercises.exercises[currentIndex];
}

void SentenceScrambleGame::deal(RandomSource &random) {
    answer.clear();
    bank = current() ? scrambleTokens(SentenceScramble::tokens(*current()), random)
                     : QList<ScrambledToken>{};
    checked = false;
    correct = false;
}

bool SentenceScrambleGame::tap(const ScrambledToken &token, bool fromBank) {
    if (checked || complete) return false;
    return fromBank ? ScrambleRules::moveWord(bank, answer, token)
                    : ScrambleRules::moveWord(answer, bank, token);
}

bool SentenceScrambleGame::reorder(int from, int to) {
    if (checked || complete) return false;
    QList<ScrambledToken> moved = ScrambleRules::reordered(answer, from, to);
    // A drop that changes nothing answers false, so true means the answer really moved.
    if (moved == answer) return false;
    answer = std::move(moved);
    return true;
}

std::optional<bool> SentenceScrambleGame::check() {
    const SentenceScrambleExercise *sentence = current();
    // Only an empty answer is turned away; one with pieces left in the bank is judged too, against
    // the full length of the order.
    if (!sentence || checked || complete || answer.isEmpty()) return std::nullopt;
    const QList<qint64> order = SentenceScramble::correctOrder(*sentence);
    correct = ScrambleRules::matchesCorrectOrder(answer, order, order.size());
    checked = true;
    return correct;
}

void SentenceScrambleGame::retry() {
    checked = false;
    correct = false;
}

bool SentenceScrambleGame::next(RandomSource &random) {
    if (complete) return true;
    // False means either that the sentence is unchecked or that another was dealt; only the end
    // answers true. With three sentences, index 2 is the last, since 2 + 1 >= 3.
    if (!checked) return false;
    if (!isLast()) {
        ++currentIndex;
        deal(random);
        return false;
    }
    complete = true;
    return true;
}

// --- fill in the blank ---------------------------------------------------------------------

bool FillInBlank::isRight(const QString &selected, const QString &correctAnswer) {
    return selected.trimmed().compare(correctAnswer.trimmed(), Qt::CaseInsensitive) == 0;
}

FillInBlank::SentenceParts FillInBlank::split(const QString &sentenceWithBlank) {
    const QStringList parts = sentenceWithBlank.split(kGap.toString());
    // value() gives an empty string where a part is absent. "Ich ___ Hunger" splits into "Ich "
    // and " Hunger".
    return {parts.value(0), parts.value(1)};
}

FillInBlank::OptionLook FillInBlank::optionLook(const QString &option,
                                                const std::optional<QString> &selected,
                                                bool checked, const QString &correctAnswer) {
    const bool chosen = selected && *selected == option;
    if (!checked) return chosen ? OptionLook::selected : OptionLook::plain;
    // The verdict's own comparison is asked before the choice. With "haben" correct and "sein"
    // chosen, "haben" is right, "sein" wrong and "werden" faded.
    if (isRight(option, correctAnswer)) return OptionLook::right;
    return chosen ? OptionLook::wrong : OptionLook::faded;
}

const FillInBlankExercise *FillInBlankGame::current() const {
    if (currentIndex < 0 || currentIndex >= exercises.exercises.size()) return nullptr;
    return &exercises.exercises[currentIndex];
}

bool FillInBlankGame::select(const QString &option) {
    // The same option again answers false; another one replaces the choice until the check.
    if (checked || complete || !current() || selected == option) return false;
    selected = option;
    return true;
}

std::optional<bool> FillInBlankGame::check() {
    const FillInBlankExercise *question = current();
    if (!question || !selected || checked || complete) return std::nullopt;
    diag::print(u"Exercises", u"Checking answer: Selected=\"%1\", Correct=\"%2\""_s.arg(
                                  *selected, question->correctAnswer));
    correct = FillInBlank::isRight(*selected, question->correctAnswer);
    checked = true;
    return correct;
}

bool FillInBlankGame::next() {
    if (complete) return true;
    if (!checked) return false;
    if (currentIndex + 1 < total()) {
        ++currentIndex;
        // Choice and verdict are cleared along with the move; a kept choice would let the new
        // question be checked before it is answered.
        selected.reset();
        checked = false;
        correct = false;
        return false;
    }
    complete = true;
    return true;
}
