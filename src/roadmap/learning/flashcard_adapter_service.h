#pragma once

#include <QList>

#include "domain/flashcard_item.h"
#include "domain/vocabulary_word.h"

class IFlashcardAdapterService {
public:
    virtual ~IFlashcardAdapterService() = default;
    // One flashcard per word, in the same order, carrying the word's review fields.
    [[nodiscard]] virtual QList<FlashcardItem> fromVocabularyWords(
        const QList<VocabularyWord> &words) const = 0;
};

class FlashcardAdapterService final : public IFlashcardAdapterService {
public:
    [[nodiscard]] QList<FlashcardItem> fromVocabularyWords(
        const QList<VocabularyWord> &words) const override;
};
