#pragma once

#include <QList>
#include <QString>

#include "domain/text/sentence_chunking.h"

// The rules of the word-order board that do not depend on how it is drawn: where a dragged
// answer word lands, how words pass between the bank and the answer, and how an answer is
// judged. Everything here takes outside data as it comes: indexes out of range and orders that
// are not orders change nothing and judge nothing right.
namespace ScrambleRules {

// The board reports a drop as a list view does, counting the position in the list as it was
// before the word was lifted: a word moved down reports one more than where it ends up.
[[nodiscard]] int landingIndex(int from, int reportedTo);

// `words` with the word at `from` moved to the reported drop index `reportedTo`; unchanged when
// either index is outside the list.
[[nodiscard]] QList<ScrambledToken> reordered(QList<ScrambledToken> words, int from,
                                              int reportedTo);

// The drop index the board reports for moving the answer word at `row` one place up (-1) or
// down (+1) from the keyboard; none (-1) when it would leave the list of `count` words.
[[nodiscard]] int keyboardDropIndex(int row, int step, int count);

// The word leaves `from` (matched by its original index and text) and joins the end of `to`;
// nothing happens when `from` does not hold it.
bool moveWord(QList<ScrambledToken> &from, QList<ScrambledToken> &to, const ScrambledToken &word);

// The focus drill's verdict: the answer holds all `wordCount` words and each sits at its
// original position. Texts are not compared, so a repeated word counts only in its original
// occurrence order.
[[nodiscard]] bool isInOriginalOrder(const QList<ScrambledToken> &answer, qsizetype wordCount);

// An exercise's correct order is usable when it names each of the `wordCount` scrambled words
// exactly once; anything else (an index out of range, a repeat, a missing word) is not.
[[nodiscard]] bool isPermutation(const QList<qint64> &correctOrder, qsizetype wordCount);

// The game's verdict: the answer's original indexes equal a usable correct order, element by
// element. An unusable order judges nothing right.
[[nodiscard]] bool matchesCorrectOrder(const QList<ScrambledToken> &answer,
                                       const QList<qint64> &correctOrder, qsizetype wordCount);

// The words of the correct sentence in a usable order, joined with single blanks; empty for an
// unusable one.
[[nodiscard]] QString correctSentence(const QStringList &scrambledWords,
                                      const QList<qint64> &correctOrder);

// The key of an answer row: the word's original index, an underscore and the row's position.
[[nodiscard]] QString rowKey(const ScrambledToken &word, int position);

}  // namespace ScrambleRules
