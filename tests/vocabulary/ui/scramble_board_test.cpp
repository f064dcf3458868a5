/*
 * Hands a ScrambleBoard lists of words and checks what it shows and what it reports back. The
 * board gets its whole state through setValues and tells its owner of taps and moves through three
 * callbacks, which the fixture records. It does not apply a move itself: the rows change once the
 * owner has reordered the list and set the values again. A move is a pair of row and gap, with
 * gaps counted before the word is taken out, so moving the first row down by one is reported as 0
 * and 2.
 */
#include "vocabulary/ui/scramble_board.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "vocabulary/scramble_rules.h"

using namespace Qt::StringLiterals;

namespace {

// Takes plain UTF-16 literals, so the tables below can write u"a" without a suffix. The number is
// the word's index, which tells repeated words apart.
QList<ScrambledToken> words(std::initializer_list<std::pair<qsizetype, const char16_t *>> list) {
    QList<ScrambledToken> made;
    for (const auto &[index, text] : list) made.append({index, QString::fromUtf16(text)});
    return made;
}

// A board whose owner keeps its lists the way the focus drill does.
struct ScrambleBoardTest : ::testing::Test {
    // The board is a child of the window, which deletes it, so the raw pointer needs no clean-up.
    // The window is shown because the tests click, drag and move the focus on real chips.
    ScrambleBoardTest() {
        window.resize(600, 700);
        board = new ScrambleBoard({[this](const ScrambledToken &word) { added.append(word); },
                                   [this](const ScrambledToken &word) { removed.append(word); },
                                   [this](int from, int to) {
                                       reorders.append({from, to});
                                       // While the flag is off a move is recorded and nothing
                                       // else, so the rows stay as they were and a test can send
                                       // several moves from the same start.
                                       if (!applyReorders) return;
                                       // Works on a copy of the current values and replaces just
                                       // the answer, so the bank and the feedback settings survive
                                       // the move. The board is given its new state while its own
                                       // callback is still running.
                                       ScrambleBoardValues next = board->values();
                                       next.answerWords =
                                           ScrambleRules::reordered(next.answerWords, from, to);
                                       board->setValues(next);
                                   }},
                                  &window);
        board->resize(600, 700);
        window.show();
    }

    void show(ScrambleBoardValues values) {
        board->setValues(std::move(values));
        // Lets pending layout and show events run, so the chips have their places before a test
        // measures or clicks them.
        QApplication::processEvents();
    }

    QWidget window;
    ScrambleBoard *board = nullptr;
    QList<ScrambledToken> added;
    QList<ScrambledToken> removed;
    QList<std::pair<int, int>> reorders;
    bool applyReorders = false;
};

TEST_F(ScrambleBoardTest, TheHintsFollowWhatIsPlaced) {
    struct Case {
        const char *why;
        QList<ScrambledToken> bank;
        QList<ScrambledToken> answer;
        bool allUsed;
        bool emptyHints;
        bool dragHint;
    };
    // An empty bank brings the "all used" notice, and an empty answer brings the empty hints. The
    // drag hint is absent with one word placed and present once both are.
    const Case rows[] = {
        {"nothing placed", words({{0, u"a"}, {1, u"b"}}), {}, false, true, false},
        {"one word placed", words({{1, u"b"}}), words({{0, u"a"}}), false, false, false},
        {"all placed", {}, words({{0, u"a"}, {1, u"b"}}), true, false, true},
    };
    for (const Case &row : rows) {
        // Names the table row in any failure below, as the expectations are the same lines for all
        // of them.
        SCOPED_TRACE(row.why);
        show({row.bank, row.answer});
        EXPECT_EQ(board->showsAllWordsUsed(), row.allUsed);
        EXPECT_EQ(board->showsEmptyAnswerHints(), row.emptyHints);
        EXPECT_EQ(board->showsDragHint(), row.dragHint);
        EXPECT_EQ(board->bankChips().size(), row.bank.size());
        EXPECT_EQ(board->answerChips().size(), row.answer.size());
    }
}

TEST_F(ScrambleBoardTest, RepeatedWordsKeepRowsOfTheirOwnAndTapsNameTheirWord) {
    show({words({{4, u"dog"}}), words({{3, u"the"}, {0, u"the"}, {1, u"cat"}})});
    // A key joins the word's index and its row: "0_1" is word 0 in row 1. The two "the" therefore
    // differ, and a word's key changes when it moves.
    EXPECT_EQ(board->rowKeys(), (QStringList{u"3_0"_s, u"0_1"_s, u"1_2"_s}));
    ScrambleChip *second = board->answerChips()[1];
    // The spoken name counts rows from one, so row 1 is announced as "2.".
    EXPECT_EQ(second->accessibleName(), u"2. the"_s);
    QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
    ASSERT_EQ(removed.size(), 1);
    // Index 0 and not 3 shows that the tap named the chip that was pressed, not the first word
    // with the same text.
    EXPECT_EQ(removed.first(), (ScrambledToken{0, u"the"_s}));
    QTest::mouseClick(board->bankChips()[0], Qt::LeftButton, {},
                      board->bankChips()[0]->rect().center());
    EXPECT_EQ(added, (QList<ScrambledToken>{{4, u"dog"_s}}));
}

TEST_F(ScrambleBoardTest, TheFeedbackShowsTheVerdictAndTheCorrectSentenceUnderAWrongOne) {
    struct Case {
        std::optional<bool> verdict;
        QString status;
        bool sentence;
    };
    // A missing verdict is treated like a wrong one: it has the same status and also shows the
    // correct sentence.
    const Case rows[] = {
        {true, u"correct"_s, false}, {false, u"wrong"_s, true}, {std::nullopt, u"wrong"_s, true}};
    for (const Case &row : rows) {
        ScrambleBoardValues values{{}, words({{1, u"b"}, {0, u"a"}})};
        values.showFeedback = true;
        values.isCorrect = row.verdict;
        values.correctSentence = u"a b"_s;
        show(values);
        ASSERT_NE(board->feedbackBox(), nullptr);
        EXPECT_EQ(board->feedbackBox()->property("status").toString(), row.status);
        EXPECT_EQ(board->showsCorrectSentence(), row.sentence);
        // Under feedback the words that can be tapped are gone, and the same two stand there as
        // feedback chips.
        EXPECT_TRUE(board->answerChips().isEmpty());
        EXPECT_EQ(board->feedbackChips().size(), 2);
    }
}

TEST_F(ScrambleBoardTest, DraggingTheFirstOfThreeBelowTheLastReportsZeroAndThree) {
    show({{}, words({{0, u"a"}, {1, u"b"}, {2, u"c"}})});
    ScrambleChip *first = board->answerChips()[0];
    ScrambleChip *last = board->answerChips()[2];
    const QPoint start = first->rect().center();
    // The way from the top of the first chip to ten pixels under the last, measured in the
    // parent's coordinates because each chip has its own. Added to a start at the chip's centre,
    // it ends clearly below the last row.
    const int below =
        last->mapTo(first->parentWidget(), last->rect().bottomLeft()).y() - first->y() + 10;
    QTest::mousePress(first, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 4; ++step) {
        // A move event names no button of its own but must say that the left one is held, or it
        // would be a hover and not a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(start.x(), start.y() + below * step / 4),
                         first->mapToGlobal(QPointF(start.x(), start.y() + below * step / 4)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(first, &move);
    }
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(start.x(), start.y() + below));
    EXPECT_EQ(reorders, (QList<std::pair<int, int>>{{0, 3}}));
    EXPECT_TRUE(removed.isEmpty()) << "a drag is no tap";
    // The owner applies it as the rule says.
    EXPECT_EQ(ScrambleRules::reordered(board->values().answerWords, 0, 3),
              words({{1, u"b"}, {2, u"c"}, {0, u"a"}}));
}

TEST_F(ScrambleBoardTest, TheKeyboardReachesPressesAndReordersTheWords) {
    show({words({{2, u"c"}}), words({{0, u"a"}, {1, u"b"}})});
    board->bankChips()[0]->setFocus(Qt::TabFocusReason);
    // The keys go to whatever holds the focus, so these steps also check where the focus is. The
    // owner does not apply the added word, so the bank chip stays and Tab leads on from it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(added.size(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), board->answerChips()[0]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(board->answerChips()[1], Qt::Key_Up, Qt::AltModifier);
    QTest::keyClick(board->answerChips()[0], Qt::Key_Up, Qt::AltModifier);
    // Going down from row 0 aims at the gap behind row 1, which is 2, while going up from row 1
    // aims at gap 0. The third key press adds nothing.
    EXPECT_EQ(reorders, (QList<std::pair<int, int>>{{0, 2}, {1, 0}}))
        << "the first row has nowhere to go up";
    // An owner that takes the move rebuilds the board; the focus stays on the moved word.
    applyReorders = true;
    board->answerChips()[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(board->answerChips()[0], Qt::Key_Down, Qt::AltModifier);
    // Gives the rebuilt board a chance to finish before its rows and the focus are read.
    QApplication::processEvents();
    EXPECT_EQ(board->rowKeys(), (QStringList{u"1_0"_s, u"0_1"_s}));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Word 0 is now in row 1, so the focus has followed the word and not the row.
    EXPECT_EQ(QApplication::focusWidget(), board->answerChips()[1]);
}

}  // namespace
