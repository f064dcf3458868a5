#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/random_source.h"

// How a sentence is cut into the pieces of a word-order game and how they are shuffled.

// Words split at runs of white space, without empty pieces.
[[nodiscard]] QStringList splitIntoWords(const QString &sentence);
// Chunks are used only for sentences of more than 10 words that have them.
[[nodiscard]] bool shouldUseChunks(const QString &sentence, const QStringList &chunks);
[[nodiscard]] QStringList resolveScrambleTokens(const QString &sentence, const QStringList &chunks);

struct ScrambledToken {
    qsizetype originalIndex = 0;
    QString word;

    [[nodiscard]] QString toString() const;
    bool operator==(const ScrambledToken &) const = default;
};

// The tokens with their original positions, shuffled until the word order differs (at most
// ten tries; after ten unchanged shuffles they come back in order).
[[nodiscard]] QList<ScrambledToken> scrambleTokens(const QStringList &tokens, RandomSource &random);
