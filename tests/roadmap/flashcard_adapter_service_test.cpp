/*
 * Turns three vocabulary words into flashcards and checks the result: a complete word, one with a
 * definition but no translation, and one with neither. The back shows the translation if there is
 * one, else the definition, else empty text, and the review schedule is carried over unchanged.
 */
#include "roadmap/learning/flashcard_adapter_service.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(FlashcardAdapterService, TurnsWordsIntoCardsInOrder) {
    VocabularyWord full;
    full.id = u"w1"_s;
    full.word = u"la manzana"_s;
    full.translation = u"the apple"_s;
    full.definition = u"a fruit"_s;
    full.ipa = u"la manˈθana"_s;
    full.partOfSpeech = u"noun"_s;
    full.examples = {u"Como una manzana."_s, u"La manzana es roja."_s};
    full.interval = 6;
    full.easeFactor = 2.36;
    full.repetitions = 2;
    full.nextReview = DateTime::local(2026, 12, 20, 9);
    full.isHardWord = true;

    VocabularyWord definitionOnly;
    definitionOnly.id = u"w2"_s;
    definitionOnly.word = u"sobremesa"_s;
    definitionOnly.definition = u"time spent talking at the table after a meal"_s;

    VocabularyWord bare;
    bare.id = u"w3"_s;
    bare.word = u"hola"_s;

    const QList<FlashcardItem> cards =
        FlashcardAdapterService().fromVocabularyWords({full, definitionOnly, bare});
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0].id, u"w1");
    EXPECT_EQ(cards[0].front, u"la manzana");
    EXPECT_EQ(cards[0].back, u"the apple");
    // Labelled lines come first, then the examples in their own order. The definition "a fruit"
    // appears neither here nor on the back, because the translation took that place.
    EXPECT_EQ(cards[0].details,
              (QStringList{u"Pronunciation: la manˈθana"_s, u"Part of Speech: noun"_s,
                           u"Como una manzana."_s, u"La manzana es roja."_s}));
    EXPECT_EQ(cards[0].interval, 6);
    EXPECT_DOUBLE_EQ(cards[0].easeFactor, 2.36);
    EXPECT_EQ(cards[0].repetitions, 2);
    EXPECT_EQ(cards[0].nextReview, full.nextReview);
    EXPECT_TRUE(cards[0].isHardWord);
    EXPECT_EQ(cards[1].back, u"time spent talking at the table after a meal");
    // Without pronunciation, part of speech and examples there are no lines at all, not labels
    // with nothing behind them.
    EXPECT_TRUE(cards[1].details.isEmpty());
    EXPECT_EQ(cards[2].back, u"");
}
