#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

#include "domain/scenario.h"

// How a text splits into words a learner can tap and, in a lesson, the lesson's highlighted
// words.
namespace WordText {

// A letter or combining mark, then letters, marks, apostrophes (' and ’) and hyphens; in any
// script, case-sensitive. Created once.
[[nodiscard]] const QRegularExpression &wordPattern();

struct Span {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const Span &) const = default;
};

// Every tappable word of the text, left to right, without overlaps.
[[nodiscard]] QList<Span> words(const QString &text);

// One placement of a highlighted word: [start, end) and the index of its HighlightedWord.
struct Match {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype highlight = 0;
    bool operator==(const Match &) const = default;
};

// The highlighted words' placements in the text, by start: longer words claim their spans
// first, occurrences compare case-insensitively (inside longer words too), and a placement
// that overlaps one already taken is dropped.
[[nodiscard]] QList<Match> highlights(const QString &text,
                                      const QList<HighlightedWord> &highlighted);

// A stretch of the laid-out text.
struct Run {
    enum class Kind { plain, word, highlighted };
    Kind kind = Kind::plain;
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype highlight = -1;  // the HighlightedWord's index (highlighted runs)
    bool operator==(const Run &) const = default;
};

// The whole text as plain stretches, tappable words and highlighted words.
[[nodiscard]] QList<Run> runs(const QString &text, const QList<HighlightedWord> &highlighted = {});

}  // namespace WordText
