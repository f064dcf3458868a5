#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <variant>

#include "domain/flashcard_item.h"

// One flashcard session: nothing yet, a deck being assembled, the deck, no word to review,
// or a failed load.
struct FlashcardsState {
    struct Initial {
        bool operator==(const Initial &) const = default;
    };
    struct Loading {
        bool operator==(const Loading &) const = default;
    };
    struct Loaded {
        QList<FlashcardItem> flashcards;
        // Fronts whose speech audio is already in the local cache; empty at first.
        QSet<QString> cachedWords;
        bool operator==(const Loaded &) const = default;
    };
    struct Empty {
        bool operator==(const Empty &) const = default;
    };
    struct Error {
        QString message;
        bool operator==(const Error &) const = default;
    };

    std::variant<Initial, Loading, Loaded, Empty, Error> value;

    [[nodiscard]] static FlashcardsState initial() { return {Initial{}}; }
    [[nodiscard]] static FlashcardsState loading() { return {Loading{}}; }
    [[nodiscard]] static FlashcardsState loaded(QList<FlashcardItem> flashcards,
                                                QSet<QString> cachedWords = {}) {
        return {Loaded{std::move(flashcards), std::move(cachedWords)}};
    }
    [[nodiscard]] static FlashcardsState empty() { return {Empty{}}; }
    [[nodiscard]] static FlashcardsState error(QString message) {
        return {Error{std::move(message)}};
    }

    [[nodiscard]] const Loaded *asLoaded() const { return std::get_if<Loaded>(&value); }
    [[nodiscard]] const Error *asError() const { return std::get_if<Error>(&value); }

    // "FlashcardsState.loaded(flashcards: [...], cachedWords: {...})", the set sorted.
    [[nodiscard]] QString toString() const;
    bool operator==(const FlashcardsState &) const = default;
};
