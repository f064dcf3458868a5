#pragma once

#include <QList>
#include <QString>
#include <variant>

#include "domain/vocabulary_word.h"

// What the vocabulary screen shows: nothing yet, a first load, the learner's words, or a
// failed load.
struct VocabularyState {
    struct Initial {
        bool operator==(const Initial &) const = default;
    };
    struct Loading {
        bool operator==(const Loading &) const = default;
    };
    struct Loaded {
        QList<VocabularyWord> words;
        // Another cloud page can be fetched.
        bool hasMore = false;
        bool operator==(const Loaded &) const = default;
    };
    struct Error {
        QString message;
        bool operator==(const Error &) const = default;
    };

    std::variant<Initial, Loading, Loaded, Error> value;

    [[nodiscard]] static VocabularyState initial() { return {Initial{}}; }
    [[nodiscard]] static VocabularyState loading() { return {Loading{}}; }
    [[nodiscard]] static VocabularyState loaded(QList<VocabularyWord> words, bool hasMore) {
        return {Loaded{std::move(words), hasMore}};
    }
    [[nodiscard]] static VocabularyState error(QString message) {
        return {Error{std::move(message)}};
    }

    // Null unless the state is that variant.
    [[nodiscard]] const Loaded *asLoaded() const { return std::get_if<Loaded>(&value); }
    [[nodiscard]] const Error *asError() const { return std::get_if<Error>(&value); }

    // "VocabularyState.loaded(words: [...], hasMore: true)".
    [[nodiscard]] QString toString() const;
    bool operator==(const VocabularyState &) const = default;
};

// "[word, word]" with each word's text form, for the states' text forms.
[[nodiscard]] QString vocabularyWordListText(const QList<VocabularyWord> &words);
