/*
 * Checks how exercise records are read from JSON, written back and compared. JSON text goes
 * through JsonRead::parseObject into a record's fromJson, and the tests then look at the fields,
 * the written text or whether a FormatException came out. Round trips pass through QJsonObject,
 * which does not keep the order of keys, so field order is pinned separately on JSON text.
 */
#include "domain/exercise.h"

#include <gtest/gtest.h>

#include "core/exceptions.h"
#include "core/json_read.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject parseExercise(const char *text) { return JsonRead::parseObject(QByteArray(text)); }

// Turns the outcome of a read into a bool, so that the table of malformed inputs can hold plain
// values. The parse runs inside the try as well, so a case text must be well-formed JSON if the
// failure is to come from the record T.
template <typename T>
bool readFailsExercise(const char *text) {
    try {
        (void)T::fromJson(parseExercise(text));
    } catch (const FormatException &) {
        // Only FormatException counts as a failed read. Another exception type would leave this
        // function and end the calling test.
        return true;
    }
    return false;
}

}  // namespace

TEST(ExerciseType, WireNamesAndInfos) {
    const QList<ExerciseTypeInfo> &infos = ExerciseTypeInfo::all();
    // The loop below indexes four entries, so a different size has to stop the test before it
    // reads past the end.
    ASSERT_EQ(infos.size(), 4);
    const char16_t *names[] = {u"sentenceScramble", u"fillInBlank", u"matchingPairs", u"swipe"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The position in the list must equal the numeric value of the enum: entry 3, for example,
        // is the type with value 3. Reordering either side alone breaks this.
        EXPECT_EQ(static_cast<int>(infos[i].type), i);
        EXPECT_EQ(exerciseTypeWireName(infos[i].type), QString::fromUtf16(names[i]));
        EXPECT_EQ(exerciseTypeFromWireName(QString::fromUtf16(names[i])), infos[i].type);
    }
    // An unknown wire name gives an empty optional, not a default type.
    EXPECT_EQ(exerciseTypeFromWireName(u"phraseDrill"), std::nullopt);
    EXPECT_EQ(
        infos[3].toJson().toJsonString(),
        uR"({"type":"swipe","displayName":"exercises.swipe.title","icon":"👆","description":"exercises.swipe.description"})"_s);
    EXPECT_EQ(infos[0].icon, u"🔀"_s);
    EXPECT_TRUE(infos[3].toString().startsWith(u"ExerciseTypeInfo(type: ExerciseType.swipe, "_s));
}

TEST(ExerciseRecords, ReadNumbersChunksAndExtraKeys) {
    const auto scramble = SentenceScrambleExercise::fromJson(parseExercise(R"({
        "sentenceId": "s1", "sourceText": "I am here", "scrambledWords": ["aquí", "Estoy"],
        "correctOrder": [2.0, 0, 1.7], "targetLanguage": "es", "extra": true})"));
    // Numbers are cut to whole values, not rounded: 2.0 gives 2 and 1.7 gives 1. The unknown key
    // "extra" is ignored, and the missing "chunks" key becomes an empty list.
    EXPECT_EQ(scramble.correctOrder, (QList<qint64>{2, 0, 1}));
    EXPECT_TRUE(scramble.chunks.isEmpty());
    EXPECT_EQ(scramble.toString(),
              u"SentenceScrambleExercise(sentenceId: s1, sourceText: I am here, scrambledWords: "
              u"[aquí, Estoy], correctOrder: [2, 0, 1], targetLanguage: es, chunks: [])"_s);

    // An empty list of cards is valid content and must not be treated like a malformed one.
    EXPECT_TRUE(SwipeExercise::fromJson(parseExercise(R"({"cards": []})")).cards.isEmpty());
    const auto pairs = MatchingPairsExercise::fromJson(parseExercise(R"({
        "sourceWords": [{"id": "s1", "word": "bread"}], "targetWords": [{"id": "t1", "word": "pan"}],
        "correctPairs": [{"sourceId": "s1", "targetId": "t1"}], "hint": "x"})"));
    EXPECT_EQ(pairs.correctPairs, (QList<CorrectPair>{{u"s1"_s, u"t1"_s}}));
}

TEST(ExerciseRecords, MalformedContentFails) {
    // Every row breaks one thing, such as a missing key, a wrong type or a bad list item. The
    // reads run while this array is built, so the loop below only reports stored results under the
    // row's name.
    const struct {
        const char *name;
        bool failed;
    } cases[] = {
        {"blankPosition as text", readFailsExercise<FillInBlankExercise>(
                                      R"({"sentenceId": "s", "sentenceWithBlank": "___ va",
            "blankPosition": "3", "correctAnswer": "Él", "options": ["Él"], "targetLanguage": "es"})")},
        {"options missing", readFailsExercise<FillInBlankExercise>(
                                R"({"sentenceId": "s", "sentenceWithBlank": "___ va",
            "blankPosition": 0, "correctAnswer": "Él", "targetLanguage": "es"})")},
        {"isCorrect as 1", readFailsExercise<SwipeCard>(R"({"id": "c", "word": "pan", "translation":
            "bread", "isCorrect": 1, "sourceLanguage": "en", "targetLanguage": "es"})")},
        {"isCorrect as text",
         readFailsExercise<SwipeCard>(R"({"id": "c", "word": "pan", "translation":
            "bread", "isCorrect": "true", "sourceLanguage": "en", "targetLanguage": "es"})")},
        {"correctPairs missing",
         readFailsExercise<MatchingPairsExercise>(R"({"sourceWords": [], "targetWords": []})")},
        {"a card that is not a map", readFailsExercise<SwipeExercise>(R"({"cards": [1]})")},
        {"correctOrder holds a text",
         readFailsExercise<SentenceScrambleExercise>(R"({"sentenceId": "s",
            "sourceText": "x", "scrambledWords": [], "correctOrder": ["1"], "targetLanguage": "es"})")},
        {"scrambled word null", readFailsExercise<SentenceScrambleExercise>(R"({"sentenceId": "s",
            "sourceText": "x", "scrambledWords": [null], "correctOrder": [], "targetLanguage": "es"})")},
        {"exercises missing", readFailsExercise<SentenceScrambleExercises>(R"({"items": []})")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.failed);
    }
}

TEST(ExerciseRecords, WrittenFormsReadBackEqual) {
    // The outermost braces open the wrapper, the next pair its list, and the third pair one
    // record. The values follow the declared field order, so moving a field in the struct changes
    // what they mean.
    const SentenceScrambleExercises scrambles{{{u"s1"_s,
                                                u"Good morning"_s,
                                                {u"días"_s, u"Buenos"_s},
                                                {1, 0},
                                                u"es"_s,
                                                {u"Buenos días"_s}}}};
    // The 1 is the blankPosition: counted from 0, the blank in this sentence is word 1, after
    // "Quiero".
    const FillInBlankExercises fills{
        {{u"s2"_s, u"Quiero ___ café."_s, 1, u"un"_s, {u"un"_s, u"una"_s, u"unos"_s}, u"es"_s}}};
    const MatchingPairsExercise matching{
        {{u"a"_s, u"bread"_s}}, {{u"b"_s, u"pan"_s}}, {{u"a"_s, u"b"_s}}};
    const SwipeExercise swipe{{{u"c1"_s, u"pan"_s, u"bread"_s, true, u"en"_s, u"es"_s}}};
    EXPECT_EQ(SentenceScrambleExercises::fromJson(scrambles.toJson().toQJson().toObject()),
              scrambles);
    EXPECT_EQ(FillInBlankExercises::fromJson(fills.toJson().toQJson().toObject()), fills);
    EXPECT_EQ(MatchingPairsExercise::fromJson(matching.toJson().toQJson().toObject()), matching);
    EXPECT_EQ(SwipeExercise::fromJson(swipe.toJson().toQJson().toObject()), swipe);
    EXPECT_EQ(
        swipe.toJson().toJsonString(),
        uR"({"cards":[{"id":"c1","word":"pan","translation":"bread","isCorrect":true,"sourceLanguage":"en","targetLanguage":"es"}]})"_s);
    // A second wrapper built from the same list must hash alike, because equal values need equal
    // hashes to work as keys.
    EXPECT_EQ(qHash(fills), qHash(FillInBlankExercises{fills.exercises}));

    FillInBlankExercise reordered = fills.exercises[0];
    // Swapping two options leaves the same set of texts, so the checks below show that order
    // counts in both equality and hash. Different hashes are not promised for unequal values in
    // general; they are expected for this pair.
    std::swap(reordered.options[0], reordered.options[1]);
    EXPECT_NE(reordered, fills.exercises[0]);
    EXPECT_NE(qHash(reordered), qHash(fills.exercises[0]));
}
