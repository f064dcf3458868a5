/*
 * Turns a sentence into the tokens of a word-order game and shuffles them. The choice between
 * chunks and words is separate from the shuffle, so scrambleTokens takes any token list and draws
 * its randomness from the caller's source. Each shuffled token keeps its index in the input list.
 */
#include "domain/text/sentence_chunking.h"

#include <QRegularExpression>
#include <utility>

#include "core/ordered_json.h"
#include "domain/record_text.h"

namespace {

constexpr qsizetype kChunkingWordThreshold = 10;
constexpr int kMaxShuffles = 10;

const QRegularExpression &whiteSpaceRun() {
    static const QRegularExpression pattern(QStringLiteral("\\s+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Compares words, not indexes, so swapping two equal tokens does not count as a change.
bool wordOrderChanged(const QList<ScrambledToken> &shuffled, const QStringList &tokens) {
    for (qsizetype i = 0; i < tokens.size(); ++i)
        if (shuffled[i].word != tokens[i]) return true;
    return false;
}

}  // namespace

// An empty or blank sentence splits into one empty piece, which the filter drops, so the result is
// an empty list.
QStringList splitIntoWords(const QString &sentence) {
    QStringList words;
    for (const QString &piece : sentence.trimmed().split(whiteSpaceRun()))
        if (!piece.trimmed().isEmpty()) words.append(piece);
    return words;
}

// The limit is exclusive: 10 words still give single words, 11 give the chunks.
bool shouldUseChunks(const QString &sentence, const QStringList &chunks) {
    return !chunks.isEmpty() && splitIntoWords(sentence).size() > kChunkingWordThreshold;
}

QStringList resolveScrambleTokens(const QString &sentence, const QStringList &chunks) {
    return shouldUseChunks(sentence, chunks) ? chunks : splitIntoWords(sentence);
}

QString ScrambledToken::toString() const {
    return RecordText(u"ScrambledToken")
        .field(u"originalIndex", static_cast<qint64>(originalIndex))
        .field(u"word", word)
        .toString();
}

QList<ScrambledToken> scrambleTokens(const QStringList &tokens, RandomSource &random) {
    QList<ScrambledToken> pairs;
    pairs.reserve(tokens.size());
    for (qsizetype i = 0; i < tokens.size(); ++i) pairs.append({i, tokens[i]});
    if (tokens.size() < 2) return pairs;
    // Equal tokens can never show a different order, so all ten tries would be wasted.
    if (std::all_of(tokens.cbegin(), tokens.cend(),
                    [&](const QString &token) { return token == tokens.first(); }))
        return pairs;
    for (int attempt = 0; attempt < kMaxShuffles; ++attempt) {
        // Fisher-Yates from the end; the bound last + 1 lets a token stay where it is.
        for (qsizetype last = pairs.size() - 1; last > 0; --last) {
            const auto pick =
                static_cast<qsizetype>(random.nextInt(static_cast<quint32>(last + 1)));
            std::swap(pairs[last], pairs[pick]);
        }
        if (wordOrderChanged(pairs, tokens)) break;
    }
    return pairs;
}
