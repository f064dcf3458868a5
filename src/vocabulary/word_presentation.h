#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

#include "domain/vocabulary_word.h"

// How the vocabulary views word and mark a word: the part-of-speech look and chip, the level
// badge, the pronunciation, the grammar rows and the example sentences. Texts that are
// translated come back already translated in the interface language.
namespace WordPresentation {

// The look family of a part of speech: one tint, icon colour and icon per kind.
enum class PosCategory {
    verb,
    noun,
    pronoun,
    adjective,
    adverb,
    preposition,
    article,
    conjunction,
    interjection,  // also phrases
    other,
};

// Lower-cased but not trimmed, so " noun " falls back to `other`.
[[nodiscard]] PosCategory categoryFor(const std::optional<QString> &partOfSpeech);

// The short chip label: the translated short form of a known part of speech (trimmed and
// lower-cased first), else the text upper-cased and cut to eight characters.
[[nodiscard]] QString partOfSpeechAbbreviation(const QString &partOfSpeech);

// The translated name of the part of speech, or the text as the word holds it when the
// interface language has none.
[[nodiscard]] QString localizedPartOfSpeech(const QString &partOfSpeech);

// The trimmed level, or "A2" when there is none.
[[nodiscard]] QString shownLevel(const std::optional<QString> &cefrLevel);

// "/ipa/": runs of slashes at either end go, then blanks are trimmed.
[[nodiscard]] QString formatIpa(const QString &ipa);

struct GrammarRow {
    QString label;  // translated and upper-cased
    QString value;
    bool operator==(const GrammarRow &) const = default;
};

// The rows of the grammar card, in the card's fixed order; none without a grammar map.
[[nodiscard]] QList<GrammarRow> grammarRows(const std::optional<QJsonObject> &grammar);

// A conjugation entry as one line; empty when there is nothing to show.
[[nodiscard]] QString formatConjugation(const QJsonValue &conjugation);

// The "notes" of a grammar map when they are text.
[[nodiscard]] std::optional<QString> grammarNotes(const std::optional<QJsonObject> &grammar);

enum class GrammarIcon { gender, plural, superlative, comparative, conjugation, compound, other };
// By the displayed label, so only labels holding the English words get the specific icons.
[[nodiscard]] GrammarIcon grammarIconFor(const QString &label);

struct Example {
    QString sentence;
    std::optional<QString> translation;
    bool operator==(const Example &) const = default;
};
// "sentence | translation | ignored": both parts trimmed.
[[nodiscard]] Example splitExample(const QString &example);

// The words whose word or translation holds the query, ignoring case (the query is not
// trimmed; an empty one keeps all).
[[nodiscard]] QList<VocabularyWord> filterWords(const QList<VocabularyWord> &words,
                                                const QString &query);

// A JSON value as the card writes it: texts as they are, whole numbers without a fraction,
// lists and maps in brackets.
[[nodiscard]] QString jsonText(const QJsonValue &value);

}  // namespace WordPresentation
