/*
 * Renders a session state as text by visiting its variant with one overload per alternative, so an
 * alternative added without an overload fails to compile.
 */
#include "vocabulary/flashcard_session_state.h"

#include <QStringList>
#include <algorithm>

QString FlashcardsState::toString() const {
    struct Text {
        QString operator()(const Initial &) const {
            return QStringLiteral("FlashcardsState.initial()");
        }
        QString operator()(const Loading &) const {
            return QStringLiteral("FlashcardsState.loading()");
        }
        QString operator()(const Loaded &loaded) const {
            QStringList cards;
            for (const FlashcardItem &card : loaded.flashcards) cards.append(card.toString());
            QStringList cached(loaded.cachedWords.begin(), loaded.cachedWords.end());
            // QSet iterates in no fixed order, so the copy is sorted to let equal states print the
            // same text: a set holding b and a prints as {a, b} whatever order it yields.
            std::sort(cached.begin(), cached.end());
            return u"FlashcardsState.loaded(flashcards: [" + cards.join(u", ") +
                   u"], cachedWords: {" + cached.join(u", ") + u"})";
        }
        QString operator()(const Empty &) const {
            return QStringLiteral("FlashcardsState.empty()");
        }
        QString operator()(const Error &error) const {
            return u"FlashcardsState.error(message: " + error.message + u')';
        }
    };
    return std::visit(Text{}, value);
}
