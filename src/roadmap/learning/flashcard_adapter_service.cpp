/*
 * Turns vocabulary words into flashcards, copying the review fields and composing the back and the
 * detail lines from what each word offers.
 */
#include "roadmap/learning/flashcard_adapter_service.h"

QList<FlashcardItem> FlashcardAdapterService::fromVocabularyWords(
    const QList<VocabularyWord> &words) const {
    QList<FlashcardItem> cards;
    cards.reserve(words.size());
    for (const VocabularyWord &word : words) {
        FlashcardItem card;
        card.id = word.id;
        card.front = word.word;
        // The translation comes first, then the definition; with neither, the back is empty.
        card.back =
            !word.translation.isEmpty() ? word.translation : word.definition.value_or(QString());
        if (word.ipa && !word.ipa->isEmpty()) card.details.append(u"Pronunciation: " + *word.ipa);
        if (word.partOfSpeech && !word.partOfSpeech->isEmpty())
            card.details.append(u"Part of Speech: " + *word.partOfSpeech);
        // Examples follow the labelled lines, so they start at index 0 when both are missing.
        card.details.append(word.examples);
        card.interval = word.interval;
        card.easeFactor = word.easeFactor;
        card.repetitions = word.repetitions;
        card.nextReview = word.nextReview;
        card.isHardWord = word.isHardWord;
        cards.append(card);
    }
    return cards;
}
