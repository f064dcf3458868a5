/*
 * Turns a vocabulary state into one line of text by visiting its variant; the word list is written
 * by a separate function, so other states can use the same form.
 */
#include "vocabulary/word_list_state.h"

#include <QStringList>

QString vocabularyWordListText(const QList<VocabularyWord> &words) {
    QStringList parts;
    parts.reserve(words.size());
    for (const VocabularyWord &word : words) parts.append(word.toString());
    return u'[' + parts.join(u", ") + u']';
}

QString VocabularyState::toString() const {
    struct Text {
        QString operator()(const Initial &) const {
            return QStringLiteral("VocabularyState.initial()");
        }
        QString operator()(const Loading &) const {
            return QStringLiteral("VocabularyState.loading()");
        }
        QString operator()(const Loaded &loaded) const {
            return u"VocabularyState.loaded(words: " + vocabularyWordListText(loaded.words) +
                   u", hasMore: " + (loaded.hasMore ? u"true" : u"false") + u')';
        }
        QString operator()(const Error &error) const {
            return u"VocabularyState.error(message: " + error.message + u')';
        }
    };
    // The held alternative picks the overload, so a new alternative without one here stops the
    // build instead of printing nothing.
    return std::visit(Text{}, value);
}
