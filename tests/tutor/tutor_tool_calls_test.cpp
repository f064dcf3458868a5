/*
 * Checks how the model's loosely typed tool arguments become typed values. Each test feeds small
 * JSON objects to the parsers and compares the result with a fixed time stamp, so no clock is
 * involved. The parsers differ in strictness: some convert or drop a value of the wrong type,
 * others throw a FormatException, and the tests fix which does what. The last test covers the step
 * before them, reading a call's name, id and arguments.
 */
#include "tutor/tutor_tool_calls.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include "core/exceptions.h"

using namespace Qt::StringLiterals;

namespace {

// Text that is not a JSON object yields an empty object and no error, so a typing mistake in a
// case would behave like {}.
QJsonObject json(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

// Passed in by the tests and expected back unchanged in the results that carry a time.
const QString kStamp = u"2026-03-07T09:00:00Z"_s;

}  // namespace

TEST(TutorToolCallsTest, XpAwardsAreRoundedCappedAndDroppedWhenNotPositive) {
    // Awards are capped at 5 and numbers are rounded, so 2.6 gives 3. A text must hold a whole
    // number: "3" counts, "2.5" is dropped. The huge 1e300 has to be capped before it is
    // converted, as a qint64 cannot hold it. A null amount lets xp take its place.
    const std::pair<QString, std::optional<qint64>> cases[] = {
        {uR"({"amount":7})"_s, 5},
        {uR"({"amount":2.6})"_s, 3},
        {uR"({"amount":1e300})"_s, 5},
        {uR"({"amount":0})"_s, std::nullopt},
        {uR"({"amount":"-2"})"_s, std::nullopt},
        {uR"({"amount":"3"})"_s, 3},
        {uR"({"amount":"2.5"})"_s, std::nullopt},
        {uR"({"xp":2})"_s, 2},
        {uR"({"amount":null,"xp":4})"_s, 4},
        {uR"({})"_s, std::nullopt},
    };
    for (const auto &[arguments, amount] : cases) {
        const std::optional<XpAward> award = TutorToolCalls::xpAward(json(arguments), kStamp);
        // Reduces the award to its amount, so a dropped award and a wrong amount are both caught
        // by one comparison.
        EXPECT_EQ(award ? std::optional<qint64>(award->amount) : std::nullopt, amount)
            << arguments.toStdString();
    }
    // A reason given as a number is kept as its text, 42 becoming "42".
    const std::optional<XpAward> award =
        TutorToolCalls::xpAward(json(uR"({"amount":1,"reason":42})"_s), kStamp);
    ASSERT_TRUE(award);
    EXPECT_EQ(*award, (XpAward{.amount = 1, .reason = u"42"_s, .timestamp = kStamp}));
}

TEST(TutorToolCallsTest, SpeechScoresFallBackOnlyWhereEachToolAllows) {
    // The flag fluencyTool picks the parser, since the same arguments can give different scores in
    // the two tools.
    struct Case {
        QString arguments;
        bool fluencyTool;
        qint64 pronunciation;
        qint64 fluency;
    };
    // In speechScore a missing score falls back on another: 87.5 alone rounds to 88 for both, and
    // a lone pronunciation of 61.4 also gives 61 for fluency. A score that is present but
    // unreadable, such as "fast", becomes 0 instead. The fluency tool has no fallback, so its
    // score of 87 leaves 0 and 0. Results are kept within 0 to 100.
    const Case cases[] = {
        {uR"({"score":87.5})"_s, false, 88, 88},
        {uR"({"pronunciation_score":140,"fluency_score":"fast"})"_s, false, 100, 0},
        {uR"({"pronunciationScore":"61.4"})"_s, false, 61, 61},
        {uR"({"pronunciation_score":-3,"fluencyScore":"70","score":10})"_s, false, 0, 70},
        {uR"({"score":87})"_s, true, 0, 0},
        {uR"({"pronunciation_score":55})"_s, true, 55, 0},
        {uR"({"pronunciationScore":"40","fluencyScore":99.5})"_s, true, 40, 100},
    };
    for (const Case &item : cases) {
        const QJsonObject arguments = json(item.arguments);
        const SpeechScore score = item.fluencyTool
                                      ? TutorToolCalls::fluencyAssessment(arguments, kStamp)
                                      : TutorToolCalls::speechScore(arguments, kStamp);
        EXPECT_EQ(score.pronunciationScore, item.pronunciation) << item.arguments.toStdString();
        EXPECT_EQ(score.fluencyScore, item.fluency) << item.arguments.toStdString();
        EXPECT_EQ(score.timestamp, kStamp);
    }
    // Not a number cannot be rounded into a score, so it is refused, unlike "fast" above, which
    // ends as 0.
    EXPECT_THROW((void)TutorToolCalls::parseScore(u"nan"_s), FormatException);
    EXPECT_EQ(TutorToolCalls::speechScore(json(uR"({"feedback":3})"_s), kStamp).feedback, u"3"_s);
}

TEST(TutorToolCallsTest, LanguageTipsMapTheirCategoryAndRefuseNonTexts) {
    // Case is ignored, and both an unknown category and a missing one end as Grammar.
    const std::pair<QString, TipCategory> cases[] = {
        {uR"({"category":"Sentence_Structure"})"_s, TipCategory::SentenceStructure},
        {uR"({"category":"style"})"_s, TipCategory::Grammar},
        {uR"({"category":"PRONUNCIATION"})"_s, TipCategory::Pronunciation},
        {uR"({})"_s, TipCategory::Grammar},
    };
    for (const auto &[arguments, category] : cases)
        EXPECT_EQ(TutorToolCalls::languageTip(json(arguments), kStamp).category, category)
            << arguments.toStdString();
    // The sentences keep their markup here, unlike suggestions and encouragements, which are
    // stripped. The missing explanation becomes an empty text.
    const TutorTip tip = TutorToolCalls::languageTip(
        json(uR"({"original_sentence":"Ich <b>gehen</b>","corrected_sentence":"Ich gehe"})"_s),
        kStamp);
    EXPECT_EQ(tip, (TutorTip{.category = TipCategory::Grammar,
                             .originalSentence = u"Ich <b>gehen</b>"_s,
                             .correctedSentence = u"Ich gehe"_s,
                             .explanation = u""_s,
                             .recordedAt = kStamp}));
    // A field that is present with the wrong type throws. The defaults above apply to missing
    // fields and unknown category names.
    for (const QString &arguments :
         {uR"({"category":3})"_s, uR"({"explanation":["x"]})"_s, uR"({"original_sentence":1})"_s})
        EXPECT_THROW((void)TutorToolCalls::languageTip(json(arguments), kStamp), FormatException)
            << arguments.toStdString();
}

TEST(TutorToolCallsTest, SuggestionsEncouragementsOutcomesAndEstimatesAreCleanedAndChecked) {
    // No list at all gives nullopt, while a list whose entries are all blank after stripping gives
    // an empty list. Callers can tell the two apart.
    EXPECT_EQ(TutorToolCalls::suggestions(json(uR"({})"_s)), std::nullopt);
    EXPECT_EQ(TutorToolCalls::suggestions(json(uR"({"suggestions":["<b> </b>","  "]})"_s)),
              QStringList());
    EXPECT_EQ(TutorToolCalls::suggestions(json(uR"({"suggestions":["Ja, <i>gern</i>",7]})"_s)),
              (QStringList{u"Ja, gern"_s, u"7"_s}));
    // A single text is not taken as a list of one.
    EXPECT_THROW((void)TutorToolCalls::suggestions(json(uR"({"suggestions":"Ja"})"_s)),
                 FormatException);

    // Text that is blank once its tags are gone yields no encouragement at all.
    EXPECT_EQ(TutorToolCalls::encouragement(json(uR"({"text":"<p> </p>"})"_s), kStamp),
              std::nullopt);
    EXPECT_EQ(TutorToolCalls::encouragement(json(uR"({"text":"Super <b>gemacht</b>"})"_s), kStamp),
              (Encouragement{.text = u"Super gemacht"_s, .timestamp = kStamp}));

    // More lenient than suggestions: the text "x" in place of a list gives an empty list and no
    // exception. The blank strength is dropped and the number 2 becomes text.
    const SessionOutcome outcome = TutorToolCalls::sessionOutcome(
        json(uR"({"goalMet":"YES","reason":"ok","strengths":["a","",2],"areasToImprove":"x"})"_s));
    EXPECT_EQ(outcome.goalMet, SessionGoalMet::Yes);
    EXPECT_EQ(outcome.reason, u"ok"_s);
    EXPECT_EQ(outcome.strengths, (QStringList{u"a"_s, u"2"_s}));
    EXPECT_TRUE(outcome.areasToImprove.isEmpty());
    EXPECT_EQ(TutorToolCalls::sessionOutcome(json(u"{}"_s)).goalMet, SessionGoalMet::No);

    const DateTime now = DateTime::utc(2026, 3, 7, 9, 0);
    // An unusable estimate does not throw but comes back with isValid false. The band is
    // case-sensitive, so b1 fails where B1 passes, and a missing confidence also makes it invalid.
    const std::pair<QString, bool> estimates[] = {
        {uR"({"cefrBand":"B1","confidence":"high"})"_s, true},
        {uR"({"cefrBand":"b1","confidence":"high"})"_s, false},
        {uR"({"cefrBand":"C2","confidence":"low"})"_s, false},
        {uR"({"cefrBand":"A2"})"_s, false},
    };
    for (const auto &[arguments, valid] : estimates)
        EXPECT_EQ(TutorToolCalls::levelEstimate(json(arguments), now).isValid(), valid)
            << arguments.toStdString();
}

TEST(TutorToolCallsTest, CallsReadTheirArgumentsAndRefuseNonTextNamesAndIds) {
    // This call holds its parameters under "arguments", while the refused one further down uses
    // "args"; both keys are read.
    const TutorToolCalls::Call call =
        TutorToolCalls::readCall(json(uR"({"id":"c1","name":"awardXp","arguments":{"xp":1}})"_s));
    EXPECT_EQ(call.id, u"c1"_s);
    EXPECT_EQ(TutorToolCalls::argumentObject(call), json(uR"({"xp":1})"_s));
    // A call may lack an id and arguments: the id is then nullopt and the arguments are an empty
    // object.
    const TutorToolCalls::Call bare = TutorToolCalls::readCall(json(uR"({"name":"x"})"_s));
    EXPECT_EQ(bare.id, std::nullopt);
    EXPECT_EQ(TutorToolCalls::argumentObject(bare), QJsonObject());
    // Arguments must be an object. A list is refused and not treated as if it were absent.
    EXPECT_THROW((void)TutorToolCalls::argumentObject(
                     TutorToolCalls::readCall(json(uR"({"name":"x","args":[1]})"_s))),
                 FormatException);
    EXPECT_THROW((void)TutorToolCalls::readCall(json(uR"({"name":7,"id":"c"})"_s)),
                 FormatException);
    // An id may be missing, as above, but one that is present must be a text.
    EXPECT_THROW((void)TutorToolCalls::readCall(json(uR"({"name":"x","id":7})"_s)),
                 FormatException);
}
