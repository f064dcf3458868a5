/*
 * Pins how the tutor's records turn text and JSON into typed values and back. Each test builds its
 * own values and shares no state, so the tests can run in any order. Parsing has two tempers: goal
 * and category texts fall back to a default when they are not recognised, while a level estimate
 * throws FormatException when its JSON cannot be read. Expected JSON is compared as whole strings,
 * so key order and spelling count as much as the values.
 */
#include "domain/tutor_records.h"

#include <gtest/gtest.h>

#include "core/json_read.h"

using namespace Qt::StringLiterals;

TEST(TutorRecords, GoalMetParsingIgnoresCase) {
    const struct {
        std::optional<QString> text;
        SessionGoalMet expected;
    } cases[] = {{u"YES"_s, SessionGoalMet::Yes},
                 {u"Partial"_s, SessionGoalMet::Partial},
                 {u"maybe"_s, SessionGoalMet::No},
                 {std::nullopt, SessionGoalMet::No}};
    // "maybe" and an absent text both land on No, so a caller cannot tell an unknown answer from a
    // missing one.
    for (const auto &row : cases) {
        SCOPED_TRACE(row.text.value_or(u"<null>"_s).toStdString());
        EXPECT_EQ(SessionOutcome::parseGoalMet(row.text), row.expected);
    }
}

TEST(TutorRecords, TipCategoryFallsBackToGrammar) {
    EXPECT_EQ(parseTipCategory(u"Sentence_Structure"_s), TipCategory::SentenceStructure);
    // An unrecognised category reads as Grammar instead of failing; "spelling" shows this for
    // text, the next line for no text at all.
    EXPECT_EQ(parseTipCategory(u"spelling"_s), TipCategory::Grammar);
    EXPECT_EQ(parseTipCategory(std::nullopt), TipCategory::Grammar);
    const TutorTip tip{TipCategory::SentenceStructure, u"I go yesterday"_s, u"I went yesterday"_s,
                       u"Past tense"_s, u"2026-03-05T14:07:09Z"_s};
    // The tip's time comes out exactly as given, without milliseconds, and the keys mix two
    // spellings: original_sentence beside recordedAt.
    EXPECT_EQ(tip.toJson().toJsonString(),
              uR"({"category":"sentence_structure","original_sentence":"I go yesterday",)"
              uR"("corrected_sentence":"I went yesterday","explanation":"Past tense",)"
              uR"("recordedAt":"2026-03-05T14:07:09Z"})"_s);
    EXPECT_TRUE(tip.toString().startsWith(u"TutorTip(category: "));
}

TEST(TutorRecords, LevelEstimateValidity) {
    const struct {
        const char *name;
        QString band;
        QString confidence;
        bool valid;
    } cases[] = {{"valid band and confidence", u"B1"_s, u"medium"_s, true},
                 {"C2 is not a placement band", u"C2"_s, u"high"_s, false},
                 {"confidence is case-sensitive", u"B1"_s, u"High"_s, false},
                 {"band is case-sensitive", u"b1"_s, u"low"_s, false}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // The outer parentheses keep the commas of the braced initialiser from being taken as
        // separate macro arguments.
        EXPECT_EQ((LevelEstimate{row.band, row.confidence, DateTime::utc(2026, 1, 1)}.isValid()),
                  row.valid);
    }
}

TEST(TutorRecords, LevelEstimateReadsOffsetsAsUtc) {
    const LevelEstimate estimate = LevelEstimate::fromJson(JsonRead::parseObject(
        R"({"cefrBand":"A2","confidence":"low","recordedAt":"2026-03-05T12:00:00+02:00"})"));
    // Noon at +02:00 is 10:00 UTC, and the offset is gone when the estimate is written again.
    EXPECT_EQ(estimate.recordedAt, DateTime::utc(2026, 3, 5, 10));
    EXPECT_EQ(estimate.toJson().toJsonString(),
              uR"({"cefrBand":"A2","confidence":"low","recordedAt":"2026-03-05T10:00:00.000Z"})"_s);
    EXPECT_EQ(estimate.toString(),
              u"LevelEstimate(cefrBand=A2, confidence=low, recordedAt=2026-03-05T10:00:00.000Z)"_s);
    // One input for each way to fail: recordedAt absent, confidence a number instead of text, and
    // a time that does not parse.
    for (const char *json : {R"({"cefrBand":"A2","confidence":"low"})",
                             R"({"cefrBand":"A2","confidence":1,"recordedAt":"2026-03-05"})",
                             R"({"cefrBand":"A2","confidence":"low","recordedAt":"soon"})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW((void)LevelEstimate::fromJson(JsonRead::parseObject(json)), FormatException);
    }
}

TEST(TutorRecords, RecapContentIgnoresEmptyFocusAndXp) {
    SessionRecap recap;
    recap.goalMet = SessionGoalMet::Yes;
    recap.totalXp = 12;
    recap.topFocusArea = QString();
    // A met goal and 12 XP do not make a recap worth showing by themselves; one meaningful
    // exchange or a non-empty focus area does.
    EXPECT_FALSE(recap.hasContent());
    recap.meaningfulExchanges = 1;
    EXPECT_TRUE(recap.hasContent());
    SessionRecap focused;
    focused.topFocusArea = u"articles"_s;
    EXPECT_TRUE(focused.hasContent());
}

TEST(TutorRecords, OutcomeMetadataAndVoices) {
    const SessionOutcome outcome{
        SessionGoalMet::Partial, u"Short"_s, {u"clear"_s}, {}, {u"Brot"_s}};
    EXPECT_EQ(outcome.toMetadata().toJsonString(),
              uR"({"goalMet":"partial","reason":"Short","strengths":["clear"],)"
              uR"("areasToImprove":[],"usedTargetWords":["Brot"]})"_s);
    const auto &voices = tutorVoices();
    EXPECT_EQ(voices[0], (Voice{u"Zephyr"_s, u"Sarah"_s, u"Conversational"_s, u"Female"_s,
                                u"res/avatars/female/4140047.png"_s}));
    EXPECT_EQ(voices[3].displayName, u"Emma"_s);
    // Hashing a copy shows that the hash follows the voice's contents and not its address.
    EXPECT_EQ(qHash(voices[1]), qHash(Voice(voices[1])));
}
