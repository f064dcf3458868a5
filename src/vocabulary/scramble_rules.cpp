/*
 * Implements the word-order board as plain functions over token lists. Drop positions, whether
 * from a drag or from the keyboard, count in the list before the word is lifted, and reordered
 * converts them to final positions. The verdicts compare original indexes, and those based on a
 * given order first require it to be a permutation.
 */
#include "vocabulary/scramble_rules.h"

#include <QSet>

namespace ScrambleRules {

int landingIndex(int from, int reportedTo) {
    // Lifting the word shifts everything after it up by one: from 0, a reported 3 lands at 2, and
    // a reported 1 lands at 0, which is no move at all.
    return reportedTo > from ? reportedTo - 1 : reportedTo;
}

QList<ScrambledToken> reordered(QList<ScrambledToken> words, int from, int reportedTo) {
    const int count = static_cast<int>(words.size());
    // A drop after the last word is reported as `count`.
    if (from < 0 || from >= count || reportedTo < 0 || reportedTo > count) return words;
    // With the checks above the result is a valid index for move: in a list of 4, dropping word 0
    // at the end reports 4 and lands at 3.
    const int to = landingIndex(from, reportedTo);
    if (to == from) return words;
    words.move(from, to);
    return words;
}

int keyboardDropIndex(int row, int step, int count) {
    if (row < 0 || row >= count) return -1;
    const int target = row + step;
    if (target < 0 || target >= count) return -1;
    // Down lands after the next word, which the board reports one further.
    return step > 0 ? target + 1 : target;
}

bool moveWord(QList<ScrambledToken> &from, QList<ScrambledToken> &to, const ScrambledToken &word) {
    const qsizetype at = from.indexOf(word);
    if (at < 0) return false;
    to.append(from.takeAt(at));
    return true;
}

bool isInOriginalOrder(const QList<ScrambledToken> &answer, qsizetype wordCount) {
    if (wordCount <= 0 || answer.size() != wordCount) return false;
    for (qsizetype i = 0; i < answer.size(); ++i)
        if (answer[i].originalIndex != i) return false;
    return true;
}

bool isPermutation(const QList<qint64> &correctOrder, qsizetype wordCount) {
    if (wordCount <= 0 || correctOrder.size() != wordCount) return false;
    QSet<qint64> seen;
    // With the length already equal, in-range indexes without a repeat must cover every word, so
    // no separate search for missing ones is needed. For 3 words, [0, 2, 2] fails at the second 2.
    for (const qint64 index : correctOrder) {
        if (index < 0 || index >= wordCount || seen.contains(index)) return false;
        seen.insert(index);
    }
    return true;
}

bool matchesCorrectOrder(const QList<ScrambledToken> &answer, const QList<qint64> &correctOrder,
                         qsizetype wordCount) {
    if (!isPermutation(correctOrder, wordCount) || answer.size() != correctOrder.size())
        return false;
    for (qsizetype i = 0; i < answer.size(); ++i)
        if (answer[i].originalIndex != correctOrder[i]) return false;
    return true;
}

QString correctSentence(const QStringList &scrambledWords, const QList<qint64> &correctOrder) {
    // The check also keeps the lookups below in range. Words "sat", "the", "cat" with order [1, 2,
    // 0] give "the cat sat".
    if (!isPermutation(correctOrder, scrambledWords.size())) return {};
    QStringList words;
    for (const qint64 index : correctOrder) words.append(scrambledWords[index]);
    return words.join(u' ');
}

QString rowKey(const ScrambledToken &word, int position) {
    return QString::number(word.originalIndex) + u'_' + QString::number(position);
}

}  // namespace ScrambleRules
