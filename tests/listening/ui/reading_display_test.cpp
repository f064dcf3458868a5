/*
 * Checks the rules that prepare a reading session for display: the facts shown before the start,
 * the countdown, the width of the article, its paragraphs and the result. The functions take plain
 * values and return texts, numbers or colours, so no widget is needed. Tables hold the cases on
 * both sides of each limit, and a trace names the row that fails. The ready facts bring the
 * separate rules for minutes and tags together and are checked as one value.
 */
#include "listening/ui/reading_display.h"

#include <gtest/gtest.h>

#include "listening/ui/reading_style.h"

namespace reading_display_test {

using namespace Qt::StringLiterals;
using namespace ReadingDisplay;

namespace {

// Passed in by the caller and also compared with the topic, so a session that only has this
// stand-by topic gets no tag from it.
const QString kFallbackTopic = u"everyday life"_s;

// An estimate of 0 stands for an unknown duration, which makes readyMinutes go by the words.
ReadingSession sessionOf(qint64 estimatedSeconds, qint64 words) {
    ReadingSession session;
    session.estimatedDurationSeconds = estimatedSeconds;
    session.wordCount = words;
    return session;
}

TEST(ReadingDisplayTest, TheReadyViewRoundsTheReadingTimeUpToWholeMinutes) {
    // The word counts fit 200 words a minute, rounded up: 450 / 200 is 2.25 and gives 3, and 3000
    // gives 15. A known duration leaves the words out altogether, so 60 seconds stay 1 minute even
    // with 9999 words.
    const struct {
        const char *why;
        qint64 estimated;
        qint64 words;
        qint64 minutes;
    } cases[] = {
        {"from the words", 0, 450, 3},
        {"a second over a minute", 61, 0, 2},
        {"exactly a minute", 60, 9999, 1},
        {"nothing known", 0, 0, 0},
        {"not capped like the countdown", 0, 3000, 15},
        {"a given duration wins over the words", 1200, 200, 20},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(readyMinutes(sessionOf(row.estimated, row.words)), row.minutes);
    }
}

TEST(ReadingDisplayTest, PracticeTagsTakeTwoPiecesOfTheTopicAndTheLevel) {
    // The topic is split first, pieces of two characters are dropped, the first two that remain
    // are kept and the level goes last. "AI e tu" shows that the word "e" splits as well: unsplit,
    // its seven characters would have made a tag. "And" with a capital does not split, and neither
    // do the letters "and" inside Sandwiches.
    const struct {
        const char *why;
        QString topic;
        std::optional<QString> level;
        QStringList tags;
    } cases[] = {
        {"comma and the word and",
         u"Travel, food and culture"_s,
         u"B1"_s,
         {u"Travel"_s, u"food"_s, u"B1"_s}},
        {"pieces of two characters are dropped", u"AI e tu"_s, u"A2"_s, {u"A2"_s}},
        {"the split words are lower-case only",
         u"Travel And Food"_s,
         u"B1"_s,
         {u"Travel And Food"_s, u"B1"_s}},
        {"the fallback topic gives no tag", kFallbackTopic, u"C1"_s, {u"C1"_s}},
        {"an empty topic gives no tag", u"  "_s, u"A1"_s, {u"A1"_s}},
        {"no level, no tag for it",
         u"Sports; music / art | film"_s,
         std::nullopt,
         {u"Sports"_s, u"music"_s}},
        {"a word holding 'and' is not split",
         u"Sandwiches and candy"_s,
         std::nullopt,
         {u"Sandwiches"_s, u"candy"_s}},
        {"nothing at all", QString(), std::nullopt, {}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(practiceTags(row.topic, row.level, kFallbackTopic), row.tags);
    }
}

TEST(ReadingDisplayTest, ReadyFactsTrimAndFallBack) {
    ReadingSession session = sessionOf(0, 450);
    session.title = u"  "_s;
    session.topic = u" Travel, food "_s;
    session.cefrLevel = u" b1 "_s;
    session.questions = {ReadingQuestion{}, ReadingQuestion{}};
    const ReadyFacts facts = readyFacts(session, u"Reading practice"_s, kFallbackTopic);
    // Title, topic, level, minutes, number of questions and tags, in that order. The blank title
    // gives way to the fallback, the level is trimmed and put in capitals, and 450 words make 3
    // minutes.
    EXPECT_EQ(facts, (ReadyFacts{u"Reading practice"_s,
                                 u"Travel, food"_s,
                                 u"B1"_s,
                                 3,
                                 2,
                                 {u"Travel"_s, u"food"_s, u"B1"_s}}));

    session.topic.clear();
    session.cefrLevel = u"  "_s;
    const ReadyFacts bare = readyFacts(session, u"Reading practice"_s, kFallbackTopic);
    EXPECT_EQ(bare.topic, kFallbackTopic);
    EXPECT_EQ(bare.level, std::nullopt);
    // The topic shown is now the fallback, which gives no tag, and a blank level counts as none,
    // so nothing is left to list.
    EXPECT_TRUE(bare.practiceTags.isEmpty());
}

TEST(ReadingDisplayTest, TheCountdownShowsMinutesAndPaddedSeconds) {
    // The colour changes between 29 and 30: 30 seconds are not yet red. Minutes are not padded and
    // seconds are, as in "1:01".
    const struct {
        qint64 seconds;
        const char *text;
        bool red;
    } cases[] = {{0, "0:00", true},   {5, "0:05", true},     {9, "0:09", true},
                 {29, "0:29", true},  {30, "0:30", false},   {59, "0:59", false},
                 {61, "1:01", false}, {600, "10:00", false}, {1200, "20:00", false}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(formatTime(row.seconds), QString::fromLatin1(row.text));
        EXPECT_EQ(countdownColour(row.seconds),
                  row.red ? ReadingStyle::kRunningOut : ReadingStyle::kTeal);
    }
    // In C++ -5 % 60 is -5, so a plain remainder would print a minus sign. The expected 55 is -5 +
    // 60.
    EXPECT_EQ(formatTime(-5), u"0:55"_s) << "the seconds within the minute are never negative";
}

TEST(ReadingDisplayTest, WidthClassesLimitTheArticle) {
    // 600 and 1280 already belong to the wider class. A compact width has no limit, which is an
    // empty optional and not 0.
    const struct {
        int width;
        WidthClass widthClass;
        std::optional<int> limit;
    } cases[] = {{599, WidthClass::compact, std::nullopt},
                 {600, WidthClass::medium, 720},
                 {1279, WidthClass::medium, 720},
                 {1280, WidthClass::wide, 780}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.width);
        EXPECT_EQ(widthClassOf(row.width), row.widthClass);
        EXPECT_EQ(articleMaxWidth(row.widthClass), row.limit);
    }
}

TEST(ReadingDisplayTest, BlankLinesPartParagraphsAndLineBreaksJoinLines) {
    // Carriage returns count as line breaks, alone or paired. Text without content still gives one
    // empty paragraph, so a caller can count on a first entry in both of those cases.
    const struct {
        const char *why;
        QString content;
        QStringList paragraphs;
    } cases[] = {
        {"carriage returns, one blank line",
         u"One\r\ntwo\r\n\r\nThree\r\nfour"_s,
         {u"One two"_s, u"Three four"_s}},
        {"a lone carriage return breaks a line", u"One\rtwo"_s, {u"One two"_s}},
        {"three blank lines count as one", u"A\n\n\n\nB"_s, {u"A"_s, u"B"_s}},
        {"a blank line of spaces counts as one", u"A\n   \nB"_s, {u"A"_s, u"B"_s}},
        {"spaces around a line break collapse", u"  A  \n  b  "_s, {u"A b"_s}},
        {"only white space", u" \n\t\n "_s, {QString()}},
        {"nothing", QString(), {QString()}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(paragraphs(row.content), row.paragraphs);
    }
}

TEST(ReadingDisplayTest, ScoresFallIntoBandsAndSeventyPasses) {
    // Passing and the bands have different limits: 60 to 69 reads "good work" in orange and still
    // fails. These bands also differ from the listening ones, where 69 is already low.
    const struct {
        qint64 score;
        QColor colour;
        const char *message;
        bool passes;
    } cases[] = {
        {100, ReadingStyle::kGreen, "reading.excellent_job", true},
        {80, ReadingStyle::kGreen, "reading.excellent_job", true},
        {79, ReadingStyle::kOrange, "reading.good_work", true},
        {70, ReadingStyle::kOrange, "reading.good_work", true},
        {69, ReadingStyle::kOrange, "reading.good_work", false},
        {60, ReadingStyle::kOrange, "reading.good_work", false},
        {59, ReadingStyle::kRed, "reading.keep_practicing", false},
        {0, ReadingStyle::kRed, "reading.keep_practicing", false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.score);
        const ScoreBand band = scoreBand(row.score);
        EXPECT_EQ(band.colour, row.colour);
        // The key is a C string, so STREQ compares the characters; EXPECT_EQ would compare the
        // pointers.
        EXPECT_STREQ(band.messageKey, row.message);
        EXPECT_EQ(passes(row.score), row.passes);
    }
}

TEST(ReadingDisplayTest, AnOptionOutsideTheQuestionReadsAsNothing) {
    const ReadingQuestion question{u"Q"_s, {u"a"_s, u"b"_s}, 1, QString()};
    EXPECT_EQ(optionText(question, 1), u"b"_s);
    // With two options the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(optionText(question, 2), QString());
    EXPECT_EQ(optionText(question, -1), QString());
    // Option 0 is a real choice and counts as answered; only the entries without a value are left
    // out.
    EXPECT_EQ(answeredCount({std::nullopt, 0, std::nullopt, 2}), 2);
}

}  // namespace

}  // namespace reading_display_test
