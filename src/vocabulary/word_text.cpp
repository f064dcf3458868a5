/*
 * Cuts a text into consecutive runs that cover it from start to end without gaps. runs() takes the
 * placements from highlights(), sorted and free of overlaps, and hands each gap between them to
 * appendStretch(), which splits it with words(). Positions count UTF-16 code units of the whole
 * text.
 */
#include "vocabulary/word_text.h"

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace WordText {

const QRegularExpression &wordPattern() {
    static const QRegularExpression pattern(u"[\\p{L}\\p{M}][\\p{L}\\p{M}'\u2019-]*"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

QList<Span> words(const QString &text) {
    QList<Span> spans;
    QRegularExpressionMatchIterator it = wordPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        spans.append({match.capturedStart(), match.capturedLength()});
    }
    return spans;
}

QList<Match> highlights(const QString &text, const QList<HighlightedWord> &highlighted) {
    QList<qsizetype> order(highlighted.size());
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted instead of words because a match reports the position in the caller's
    // list. The stable sort lets the earlier of two equally long words claim a span first.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return highlighted[a].word.size() > highlighted[b].word.size();
    });
    QList<Match> kept;
    for (const qsizetype index : order) {
        const QString &needle = highlighted[index].word;
        // An empty word would be found at each position.
        if (needle.isEmpty()) continue;
        // Compared character by character, so a spelling whose lower case is longer (such as
        // a dotted capital I) keeps the text's own positions.
        for (qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(needle, at + 1, Qt::CaseInsensitive)) {
            const qsizetype end = at + needle.size();
            const bool overlaps = std::any_of(kept.begin(), kept.end(), [&](const Match &m) {
                // Ranges are half-open, so neighbours such as [0, 3) and [3, 5) do not overlap and
                // both stay.
                return !(end <= m.start || m.end <= at);
            });
            if (!overlaps) kept.append({at, end, index});
        }
    }
    // Until here the matches stand in claiming order, longest word first, but runs() walks the
    // text from left to right.
    std::sort(kept.begin(), kept.end(),
              [](const Match &a, const Match &b) { return a.start < b.start; });
    return kept;
}

namespace {

void appendStretch(QList<Run> &into, const QString &text, qsizetype from, qsizetype to) {
    if (to <= from) return;
    const QString stretch = text.mid(from, to - from);
    qsizetype position = 0;
    // Word positions are relative to the stretch, hence the added `from`. A highlight inside a
    // longer word leaves its rest as a word of its own: "haus" in "Haustür" gives a highlighted
    // "Haus" and the word "tür".
    for (const Span &word : words(stretch)) {
        if (word.start > position)
            into.append({Run::Kind::plain, from + position, word.start - position, -1});
        into.append({Run::Kind::word, from + word.start, word.length, -1});
        position = word.start + word.length;
    }
    if (position < stretch.size())
        into.append({Run::Kind::plain, from + position, stretch.size() - position, -1});
}

}  // namespace

QList<Run> runs(const QString &text, const QList<HighlightedWord> &highlighted) {
    QList<Run> result;
    qsizetype position = 0;
    for (const Match &match : highlights(text, highlighted)) {
        appendStretch(result, text, position, match.start);
        result.append(
            {Run::Kind::highlighted, match.start, match.end - match.start, match.highlight});
        position = match.end;
    }
    // The tail after the last match, or the whole text when nothing was highlighted.
    appendStretch(result, text, position, text.size());
    return result;
}

}  // namespace WordText
