/*
 * Checks the tolerant reading of phrase drills. PhraseDrill::fromJson goes through the phrases
 * list, skips items that are not maps, reads the others as cards and keeps the usable ones. Odd
 * lists and indexes fall back to defaults, but a text field holding another type raises
 * FormatException and loses the whole drill.
 */
#include "domain/phrase_card.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include "core/exceptions.h"
#include "core/json_read.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject parsePhraseCard(const char *text) { return JsonRead::parseObject(QByteArray(text)); }

}  // namespace

TEST(PhraseDrill, KeepsOnlyUsableCardsTrimmed) {
    // Of the three items only p1 stays: the first is plain text, and p2 has a naturalMeaning that
    // is empty once trimmed.
    const PhraseDrill drill = PhraseDrill::fromJson(parsePhraseCard(R"({"phrases": [
        "not a card",
        {"id": " p1 ", "sentenceId": "s1", "sentenceTarget": "¿Me pones un café?",
         "sentenceSource": "Can I have a coffee?", "phrase": "  me pones  ",
         "naturalMeaning": "can I have", "literalMeaning": "you put me",
         "explanation": "Casual way to order in Spain.",
         "wordBreakdown": [{"token": " me ", "gloss": "to me"}, {"token": ""}, 5],
         "meaningChoice": {"options": [" can I have ", "", null, 3], "correctIndex": "1"},
         "cloze": {"options": ["me"], "tokenToBlank": "pones", "correctIndex": 0},
         "transfer": {"prompt": "Order a tea", "tokens": ["me", "pones"]}},
        {"id": "p2", "sentenceTarget": "Hola", "phrase": "Hola", "naturalMeaning": "   "}
    ]})"));
    ASSERT_EQ(drill.phrases.size(), 1);
    const PhraseCard &card = drill.phrases[0];
    EXPECT_EQ(card.id, u"p1");
    EXPECT_EQ(card.phrase, u"me pones");
    // The empty token and the number 5 are dropped, which leaves one entry with its token trimmed.
    EXPECT_EQ(card.wordBreakdown, (QList<PhraseWordToken>{{u"me"_s}}));
    // Four raw options become two: the first is trimmed, the empty text and the null are dropped,
    // and the number 3 turns into text. The index given as "1" is read as 1 and points into this
    // shortened list.
    EXPECT_EQ(card.meaningChoice.options, (QStringList{u"can I have"_s, u"3"_s}));
    EXPECT_EQ(card.meaningChoice.correctIndex, 1);
    EXPECT_TRUE(card.meaningChoice.isUsable());
}

TEST(PhraseDrill, MissingOrOddPartsGiveDefaults) {
    EXPECT_TRUE(PhraseDrill::fromJson(parsePhraseCard("{}")).phrases.isEmpty());
    EXPECT_TRUE(
        PhraseDrill::fromJson(parsePhraseCard(R"({"phrases": {"a": 1}})")).phrases.isEmpty());

    // An index that is negative, past the end, fractional or not a number becomes 0, so 1.5 is not
    // cut to 1. A choice with two options is usable and one with a single option is not, whatever
    // its index.
    const struct {
        const char *name;
        const char *json;
        QStringList options;
        qint64 index;
        bool usable;
    } choices[] = {
        {"index as text",
         R"({"options": ["a", "b"], "correctIndex": "1"})",
         {u"a"_s, u"b"_s},
         1,
         true},
        {"index past the end",
         R"({"options": ["a", "b"], "correctIndex": 5})",
         {u"a"_s, u"b"_s},
         0,
         true},
        {"negative index",
         R"({"options": ["a", "b"], "correctIndex": -1})",
         {u"a"_s, u"b"_s},
         0,
         true},
        {"index not a number",
         R"({"options": ["a", "b"], "correctIndex": "two"})",
         {u"a"_s, u"b"_s},
         0,
         true},
        {"fractional index",
         R"({"options": ["a", "b"], "correctIndex": 1.5})",
         {u"a"_s, u"b"_s},
         0,
         true},
        {"one option", R"({"options": ["a"], "correctIndex": 0})", {u"a"_s}, 0, false},
        {"options not a list", R"({"options": "a", "correctIndex": 0})", {}, 0, false},
        {"booleans become words",
         R"({"options": [true, false]})",
         {u"true"_s, u"false"_s},
         0,
         true},
    };
    for (const auto &c : choices) {
        SCOPED_TRACE(c.name);
        const auto choice = PhraseMeaningChoice::fromJson(parsePhraseCard(c.json));
        EXPECT_EQ(choice.options, c.options);
        EXPECT_EQ(choice.correctIndex, c.index);
        EXPECT_EQ(choice.isUsable(), c.usable);
    }

    // A meaningChoice of the wrong shape becomes the default choice instead of an error. The card
    // itself stays usable, so callers have to ask the choice separately.
    for (const char *meaning : {R"("meaningChoice": ["a", "b"])", R"("meaningChoice": "a")"}) {
        SCOPED_TRACE(meaning);
        // This card has only a phrase, a target sentence and a natural meaning besides the odd
        // part, and that is enough for it to be usable.
        const QByteArray json =
            R"({"phrase": "x", "sentenceTarget": "x y", "naturalMeaning": "m", )" +
            QByteArray(meaning) + "}";
        const PhraseCard card = PhraseCard::fromJson(JsonRead::parseObject(json));
        EXPECT_TRUE(card.isUsable());
        EXPECT_EQ(card.meaningChoice, PhraseMeaningChoice{});
        EXPECT_FALSE(card.meaningChoice.isUsable());
    }
}

TEST(PhraseDrill, AWrongTypedTextFailsTheWholeDrill) {
    // Each drill has one text field of the wrong type: a number, a list, a number inside transfer,
    // and a boolean. Options turn numbers and booleans into text, but these fields do not.
    const char *drills[] = {
        R"({"phrases": [{"phrase": 42, "sentenceTarget": "x", "naturalMeaning": "m"}]})",
        R"({"phrases": [{"phrase": "x", "sentenceTarget": "x", "naturalMeaning": "m",
            "wordBreakdown": [{"token": "x", "gloss": ["a"]}]}]})",
        R"({"phrases": [{"phrase": "x", "sentenceTarget": "x", "naturalMeaning": "m",
            "transfer": {"prompt": 1}}]})",
        R"({"phrases": [{"phrase": "x", "sentenceTarget": "x", "naturalMeaning": "m",
            "literalMeaning": false}]})",
    };
    for (const char *json : drills) {
        SCOPED_TRACE(json);
        // The error must leave PhraseDrill::fromJson; dropping just the bad card, as is done for
        // unusable ones, would fail this test.
        EXPECT_THROW((void)PhraseDrill::fromJson(parsePhraseCard(json)), FormatException);
    }
}
