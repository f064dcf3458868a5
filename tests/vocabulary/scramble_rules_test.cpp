/*
 * Checks the list rules behind a word-scramble exercise. Each token carries its original index
 * next to its text, so most cases compare index lists and can tell repeated words apart. Drags and
 * keyboard moves share one path: the keyboard rule produces a drop index in the form a drag
 * reports, and the reordering rule then corrects and applies it. The remaining cases cover moving
 * words between lists and judging an answer, either by original position or against a given order.
 */
#include "vocabulary/scramble_rules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The index is given explicitly and need not match the place in the list, which is how a scrambled
// order is written down.
QList<ScrambledToken> wordsScrambleRules(
    std::initializer_list<std::pair<qsizetype, const char16_t *>> list) {
    QList<ScrambledToken> made;
    for (const auto &[index, text] : list) made.append({index, QString::fromUtf16(text)});
    return made;
}

QList<qsizetype> indexes(const QList<ScrambledToken> &list) {
    QList<qsizetype> made;
    for (const ScrambledToken &word : list) made.append(word.originalIndex);
    return made;
}

// The reported index counts positions with the dragged word still in its old place. Moving down
// therefore lands one lower than reported: from 0, reported 3 becomes 2. Moving up needs no such
// correction.
TEST(ScrambleRules, ADroppedWordLandsWhereTheListViewReportedIt) {
    const QList<ScrambledToken> three = wordsScrambleRules({{0, u"a"}, {1, u"b"}, {2, u"c"}});
    struct Case {
        const char *why;
        int from;
        int reportedTo;
        QList<qsizetype> after;
    };
    // For three words a reported index of 3 means below the last one and is valid, while 4 is
    // rejected. From 1, a reported 2 lands on 1 again, so nothing moves.
    const Case rows[] = {
        {"the first below the last is reported as 3", 0, 3, {1, 2, 0}},
        {"one place down is reported two further", 0, 2, {1, 0, 2}},
        {"up needs no correction", 2, 0, {2, 0, 1}},
        {"dropped where it was", 1, 1, {0, 1, 2}},
        {"dropped just below itself stays", 1, 2, {0, 1, 2}},
        {"an old index outside the list changes nothing", 3, 0, {0, 1, 2}},
        {"a negative index changes nothing", -1, 1, {0, 1, 2}},
        {"a drop index past the end changes nothing", 0, 4, {0, 1, 2}},
    };
    for (const Case &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(indexes(ScrambleRules::reordered(three, row.from, row.reportedTo)), row.after);
    }
    EXPECT_EQ(ScrambleRules::landingIndex(0, 3), 2);
    EXPECT_EQ(ScrambleRules::landingIndex(2, 0), 0);
}

// A step down from row 1 reports 3, one more than its target row 2, because the reordering takes
// that one off again. A step up from row 2 reports 1 directly. At either end, or from a row
// outside the list, the result is -1, which the reordering ignores.
TEST(ScrambleRules, TheKeyboardMovesOnePlaceAndStopsAtTheEnds) {
    struct Case {
        int row;
        int step;
        int count;
        int reported;
        QList<qsizetype> after;
    };
    const QList<ScrambledToken> three = wordsScrambleRules({{0, u"a"}, {1, u"b"}, {2, u"c"}});
    const Case rows[] = {
        {0, 1, 3, 2, {1, 0, 2}},   {1, 1, 3, 3, {0, 2, 1}},  {2, -1, 3, 1, {0, 2, 1}},
        {0, -1, 3, -1, {0, 1, 2}}, {2, 1, 3, -1, {0, 1, 2}}, {5, 1, 3, -1, {0, 1, 2}},
    };
    for (const Case &row : rows) {
        SCOPED_TRACE(testing::Message() << row.row << " by " << row.step);
        const int reported = ScrambleRules::keyboardDropIndex(row.row, row.step, row.count);
        EXPECT_EQ(reported, row.reported);
        EXPECT_EQ(indexes(ScrambleRules::reordered(three, row.row, reported)), row.after);
    }
}

// The bank holds "the" twice. Asking for index 0 takes the second entry and leaves 3 and 1. Asking
// again finds no such index, returns false and leaves the answer as it was.
TEST(ScrambleRules, AWordMovesBetweenTheListsByItsIndexNotItsText) {
    QList<ScrambledToken> bank = wordsScrambleRules({{3, u"the"}, {0, u"the"}, {1, u"cat"}});
    QList<ScrambledToken> answer;
    EXPECT_TRUE(ScrambleRules::moveWord(bank, answer, {0, u"the"_s}));
    EXPECT_EQ(indexes(bank), (QList<qsizetype>{3, 1}));
    EXPECT_EQ(indexes(answer), (QList<qsizetype>{0}));
    EXPECT_FALSE(ScrambleRules::moveWord(bank, answer, {0, u"the"_s})) << "already moved";
    EXPECT_EQ(answer.size(), 1);
}

// The answer is right when each place holds the token with that original index and the count
// matches. An empty answer is wrong even for a count of 0.
TEST(ScrambleRules, TheFocusDrillJudgesOriginalPositions) {
    struct Case {
        const char *why;
        QList<ScrambledToken> answer;
        qsizetype count;
        bool right;
    };
    const Case rows[] = {
        {"in order", wordsScrambleRules({{0, u"the"}, {1, u"cat"}, {2, u"saw"}}), 3, true},
        {"one word", wordsScrambleRules({{0, u"Hallo"}}), 1, true},
        {"a word short", wordsScrambleRules({{0, u"the"}, {1, u"cat"}}), 3, false},
        // "the cat saw the dog": the second "the" first reads the same but is not the order.
        {"a repeated word out of its occurrence order",
         wordsScrambleRules({{3, u"the"}, {1, u"cat"}, {2, u"saw"}, {0, u"the"}, {4, u"dog"}}), 5,
         false},
        {"nothing placed for an empty sentence", {}, 0, false},
    };
    for (const Case &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(ScrambleRules::isInOriginalOrder(row.answer, row.count), row.right);
    }
}

// Each entry of the order names the scrambled word for that place: {1, 0, 2} over cat, the, sleeps
// reads "the cat sleeps". The order {0, 1, 2} is just as usable but does not match the given
// answer.
TEST(ScrambleRules, AnOrderThatIsNoPermutationIsUnusableAndJudgesNothingRight) {
    const QStringList scrambled{u"cat"_s, u"the"_s, u"sleeps"_s};
    const QList<ScrambledToken> answer =
        wordsScrambleRules({{1, u"the"}, {0, u"cat"}, {2, u"sleeps"}});
    struct Case {
        const char *why;
        QList<qint64> order;
        bool usable;
        bool right;
        QString sentence;
    };
    const Case rows[] = {
        {"a permutation", {1, 0, 2}, true, true, u"the cat sleeps"_s},
        {"another permutation", {0, 1, 2}, true, false, u"cat the sleeps"_s},
        {"an index past the words", {1, 0, 3}, false, false, {}},
        {"a negative index", {1, -1, 2}, false, false, {}},
        {"a repeated index", {1, 1, 2}, false, false, {}},
        {"too short", {1, 0}, false, false, {}},
        {"too long", {1, 0, 2, 0}, false, false, {}},
        {"empty", {}, false, false, {}},
    };
    // An unusable order gives a wrong verdict and an empty sentence, so a bad index is not used to
    // look up a word.
    for (const Case &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(ScrambleRules::isPermutation(row.order, scrambled.size()), row.usable);
        EXPECT_EQ(ScrambleRules::matchesCorrectOrder(answer, row.order, scrambled.size()),
                  row.right);
        EXPECT_EQ(ScrambleRules::correctSentence(scrambled, row.order), row.sentence);
    }
}

// The key joins the original index with the second argument; the text plays no part in it, so
// equal words still get different keys.
TEST(ScrambleRules, RowKeysTellRepeatedWordsApart) {
    EXPECT_EQ(ScrambleRules::rowKey({0, u"the"_s}, 0), u"0_0"_s);
    EXPECT_EQ(ScrambleRules::rowKey({3, u"the"_s}, 1), u"3_1"_s);
}

}  // namespace
