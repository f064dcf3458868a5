/*
 * Checks the rules of two sentence games as plain state, with no user interface. In the scramble
 * game, tokens move from a bank to an answer; in the gap game, one option is chosen. Both follow
 * the same cycle: arrange or choose, check, then move on, with input locked between the check and
 * the next step. Calls made out of turn are refused and change nothing. Shuffling takes its
 * randomness from a seeded source.
 */
#include "lesson/exercise_game_rules.h"

#include <gtest/gtest.h>

#include "core/random_source.h"

using namespace Qt::StringLiterals;

namespace {

QStringList words(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i) list.append(u"w%1"_s.arg(i));
    return list;
}

// The identity order: the words as listed already form the sentence.
QList<qint64> inOrder(int count) {
    QList<qint64> order;
    for (int i = 0; i < count; ++i) order.append(i);
    return order;
}

// The order lists indexes into the scrambled words, in the sequence that makes the sentence.
SentenceScrambleExercise sentence(QStringList scrambled, QList<qint64> order,
                                  QStringList chunks = {}) {
    SentenceScrambleExercise exercise;
    exercise.sentenceId = u"s"_s;
    exercise.sourceText = u"prompt"_s;
    exercise.scrambledWords = std::move(scrambled);
    exercise.correctOrder = std::move(order);
    exercise.chunks = std::move(chunks);
    return exercise;
}

TEST(SentenceScrambleRules, WhichPiecesAreOrderedAndWhetherTheSentenceCanBePlayed) {
    const QStringList chunks{u"one two"_s, u"three"_s};
    struct Row {
        const char *name;
        SentenceScrambleExercise exercise;
        QStringList tokens;
        bool usable;
    };
    // Chunks replace words only above ten words and only if there are any. The chunk row passes an
    // empty order and is still usable, because the order is not needed there. Word by word, the
    // order must name each index exactly once: for three words, {0, 1, 3} leaves the range, {0, 1,
    // 1} repeats one and {0, 1} is too short.
    const QList<Row> rows{
        {"ten words with chunks: word by word", sentence(words(10), inOrder(10), chunks), words(10),
         true},
        {"eleven words with chunks: chunk by chunk", sentence(words(11), {}, chunks), chunks, true},
        {"long without chunks: word by word", sentence(words(12), inOrder(12)), words(12), true},
        {"an order index out of range", sentence(words(3), {0, 1, 3}), words(3), false},
        {"an order naming a word twice", sentence(words(3), {0, 1, 1}), words(3), false},
        {"an order missing a word", sentence(words(3), {0, 1}), words(3), false},
        {"no words at all", sentence({}, {}), {}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SentenceScramble::tokens(row.exercise), row.tokens);
        EXPECT_EQ(SentenceScramble::isUsable(row.exercise), row.usable);
    }
    // Chunks are joined with single spaces in the order they are stored.
    EXPECT_EQ(SentenceScramble::correctSentence(sentence(words(11), {}, chunks)),
              u"one two three"_s);
    EXPECT_FALSE(SentenceScramble::isPlayable({})) << "an empty sentence list";
    // The second sentence has two words, so index 5 is out of range.
    EXPECT_FALSE(SentenceScramble::isPlayable(
        {{sentence(words(2), inOrder(2)), sentence(words(2), {5, 0})}}))
        << "one broken sentence spoils the game";
}

TEST(SentenceScrambleRules, AnUnplayableGameDealsNothingAndChecksNothing) {
    SeededRandomSource random(7);
    SentenceScrambleGame game =
        SentenceScrambleGame::start({{sentence(words(3), {0, 1, 9})}}, random);
    EXPECT_FALSE(game.playable());
    EXPECT_TRUE(game.bank.isEmpty());
    // No verdict at all, which differs from a verdict of wrong.
    EXPECT_FALSE(game.check());
}

// "the cat the dog": the words as dealt, and the order that makes the sentence.
SentenceScrambleExercises repeatedWords() {
    // Index 0 is "the", 3 is "cat", 2 is the other "the" and 1 is "dog".
    return {{sentence({u"the"_s, u"dog"_s, u"the"_s, u"cat"_s}, {0, 3, 2, 1})}};
}

TEST(SentenceScrambleRules, OnlyTheIndexesOfTheCorrectOrderAreRight) {
    SeededRandomSource random(3);
    struct Row {
        const char *name;
        QList<qsizetype> taps;  // original indexes, in the order tapped
        bool right;
    };
    // The swapped row spells the same sentence, since indexes 2 and 0 are both "the", yet it is
    // judged wrong. The verdict compares original indexes, not text.
    const QList<Row> rows{
        {"the right order", {0, 3, 2, 1}, true},
        {"the same words with the two 'the' swapped", {2, 3, 0, 1}, false},
        {"only some words placed", {0, 3}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SentenceScrambleGame game = SentenceScrambleGame::start(repeatedWords(), random);
        for (qsizetype index : row.taps) {
            // The bank is shuffled, so each token is looked up by its original index instead of
            // its place.
            const auto token =
                std::find_if(game.bank.cbegin(), game.bank.cend(),
                             [&](const auto &t) { return t.originalIndex == index; });
            ASSERT_NE(token, game.bank.cend());
            // The flag says where the tapped token lies: true for the bank, false for the answer.
            EXPECT_TRUE(game.tap(*token, true));
        }
        // The check returns an optional, and an empty one does not equal false. The half-filled
        // row therefore proves that a real verdict of wrong was given.
        EXPECT_EQ(game.check(), row.right);
        EXPECT_TRUE(game.checked);
        EXPECT_FALSE(game.tap(game.answer.first(), false)) << "taps wait for the retry";
    }
}

TEST(SentenceScrambleRules, RetryKeepsTheAnswerAndTheLastSentenceEndsTheGame) {
    SeededRandomSource random(11);
    SentenceScrambleExercises two{{sentence(words(3), inOrder(3)), sentence({u"solo"_s}, {0})}};
    SentenceScrambleGame game = SentenceScrambleGame::start(two, random);
    EXPECT_FALSE(game.check()) << "nothing to check while the answer is empty";
    // next() returns true only when the game ends, so a refusal and an ordinary move both give
    // false. The current index tells them apart: it stays 0 here and becomes 1 after the later
    // call.
    EXPECT_FALSE(game.next(random)) << "no move on before a check";
    EXPECT_EQ(game.currentIndex, 0);
    while (!game.bank.isEmpty()) game.tap(game.bank.first(), true);
    const QList<ScrambledToken> arranged = game.answer;
    // Only the presence of a verdict is tested, as the tokens were placed in shuffled order and
    // may or may not be right.
    ASSERT_TRUE(game.check().has_value());
    EXPECT_FALSE(game.reorder(0, 3)) << "the answer rests once checked";
    game.retry();
    EXPECT_FALSE(game.checked);
    EXPECT_EQ(game.answer, arranged) << "the answer stays for another try";
    // Moves the first token to the end. With three tokens, 3 is one past the last index, so the
    // target may be the end of the list.
    EXPECT_TRUE(game.reorder(0, 3));

    game.check();
    EXPECT_FALSE(game.next(random)) << "a checked sentence moves on, right or wrong";
    EXPECT_EQ(game.currentIndex, 1);
    EXPECT_EQ(game.bank, (QList<ScrambledToken>{{0, u"solo"_s}})) << "one token: dealt as it is";
    EXPECT_TRUE(game.answer.isEmpty());
    game.tap(game.bank.first(), true);
    EXPECT_EQ(game.check(), true);
    EXPECT_TRUE(game.next(random));
    EXPECT_TRUE(game.complete);
}

TEST(FillInBlankRules, TheVerdictAndTheHighlightAgree) {
    struct Row {
        const char *name;
        QString selected;
        QString correct;
        bool right;
    };
    // Case and outer blanks are ignored, inner blanks are not.
    const QList<Row> rows{
        {"the same text", u"Brot"_s, u"Brot"_s, true},
        {"another letter case", u"brot"_s, u"Brot"_s, true},
        {"surrounding blanks", u" Brot  "_s, u"Brot"_s, true},
        {"another word", u"Wasser"_s, u"Brot"_s, false},
        {"a blank inside is not trimmed", u"Br ot"_s, u"Brot"_s, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FillInBlank::isRight(row.selected, row.correct), row.right);
        using Look = FillInBlank::OptionLook;
        // The arguments are the option drawn, the option chosen, whether it was checked, and the
        // right answer. Verdict colours appear only after the check; before it an option is either
        // selected or plain.
        EXPECT_EQ(FillInBlank::optionLook(row.selected, row.selected, true, row.correct),
                  row.right ? Look::right : Look::wrong)
            << "a right answer is never drawn red";
        EXPECT_EQ(FillInBlank::optionLook(row.selected, row.selected, false, row.correct),
                  Look::selected);
        EXPECT_EQ(FillInBlank::optionLook(row.selected, std::nullopt, false, row.correct),
                  Look::plain);
    }
    using Look = FillInBlank::OptionLook;
    // After a wrong pick the right option is still shown as right, and the remaining ones fade.
    EXPECT_EQ(FillInBlank::optionLook(u"Milch"_s, u"Wasser"_s, true, u"Brot"_s), Look::faded);
    EXPECT_EQ(FillInBlank::optionLook(u"Brot"_s, u"Wasser"_s, true, u"Brot"_s), Look::right);
}

TEST(FillInBlankRules, TheSentenceShowsUpToTheSecondGap) {
    using Parts = FillInBlank::SentenceParts;
    EXPECT_EQ(FillInBlank::split(u"Ich kaufe ___ heute."_s),
              (Parts{u"Ich kaufe "_s, u" heute."_s}));
    // Without a gap the whole text is the first part and the second stays empty.
    EXPECT_EQ(FillInBlank::split(u"Kein Platz"_s), (Parts{u"Kein Platz"_s, {}}));
    // The text from the second gap on is dropped, so "c" does not appear.
    EXPECT_EQ(FillInBlank::split(u"A ___ b ___ c"_s), (Parts{u"A "_s, u" b "_s}));
}

TEST(FillInBlankRules, OneCheckPerQuestionThenTheNextFreshOrTheEnd) {
    FillInBlankExercise first;
    first.sentenceWithBlank = u"Ich ___"_s;
    first.correctAnswer = u"gehe"_s;
    first.options = {u"gehe"_s, u"geht"_s};
    FillInBlankGame game;
    // The same question twice, so a choice or check left over from the first would show in the
    // second.
    game.exercises.exercises = {first, first};
    EXPECT_FALSE(game.check()) << "nothing chosen";
    EXPECT_TRUE(game.select(u"geht"_s));
    EXPECT_TRUE(game.select(u"gehe"_s)) << "another choice replaces it";
    // Choosing the option already chosen changes nothing and returns false.
    EXPECT_FALSE(game.select(u"gehe"_s));
    game.select(u"geht"_s);
    EXPECT_EQ(game.check(), false);
    EXPECT_FALSE(game.select(u"gehe"_s)) << "options rest after the check";
    EXPECT_FALSE(game.check());
    EXPECT_FALSE(game.next());
    // next() returned false because another question follows; the index shows that it did move.
    EXPECT_EQ(game.currentIndex, 1);
    EXPECT_FALSE(game.selected);
    EXPECT_FALSE(game.checked);
    // Differs from "gehe" in case and by a trailing blank, so the game must judge by the same
    // lenient rule as isRight.
    game.select(u"GEHE "_s);
    EXPECT_EQ(game.check(), true);
    EXPECT_TRUE(game.next());
    EXPECT_TRUE(game.complete);

    // With no questions there is no current one to choose an option for, so the choice is refused.
    FillInBlankGame empty;
    EXPECT_EQ(empty.total(), 0);
    EXPECT_FALSE(empty.select(u"x"_s));
}

}  // namespace
