/*
 * Checks, case by case, the rules that turn listening data into what a page shows: how a
 * transcript is cut into turns, which avatar a speaker gets, which texts and actions belong to a
 * status or score, and how far the halo's bars reach. The functions under test are called with
 * plain values and no widget is made. Where there are many cases, a test walks a table of inputs
 * and expected results under a trace that names the case. Each test builds its own input, so none
 * relies on another having run.
 */
#include "listening/ui/listening_rules.h"

#include <gtest/gtest.h>

#include "support/listening_samples.h"

namespace listening_rules_test {

using namespace Qt::StringLiterals;
using namespace ListeningRules;

// A segment without a speaker prints "-" in the name's place, so narration of Hi reads "-: Hi". An
// empty name would print nothing before the colon, which keeps the two apart in the output.
inline void PrintTo(const TranscriptSegment &segment, std::ostream *out) {
    *out << (segment.speaker ? segment.speaker->toStdString() : std::string("-")) << ": "
         << segment.text.toStdString();
}
// A key is printed in place of the status, so two cards that differ only in status look the same
// here. The status text appears only when there is no key.
inline void PrintTo(const LoadingCard &card, std::ostream *out) {
    *out << (card.key ? card.key->toStdString()
                      : std::string("status ") + card.status.toStdString())
         << (card.offersBack ? " +back" : "");
}

namespace {

TranscriptSegment turn(const QString &speaker, const QString &text) { return {speaker, text}; }
// The speaker holds no value at all, which std::optional treats as unequal to an empty name. The
// expected lists below therefore tell narration from a turn with a blank speaker.
TranscriptSegment narration(const QString &text) { return {std::nullopt, text}; }

struct SegmentCase {
    // Shown through the trace when the case fails, so it should name the rule that the case holds.
    const char *why;
    QString transcript;
    QList<TranscriptSegment> expected;
};

TEST(ListeningTranscript, SplitsSpeakerTurnsAsTheLearnerReadsThem) {
    // A name at the start of a line is taken as it stands, even "the time is 10". Further along a
    // line it needs both a sentence end before it and a likely name: "Wait, Anna:" fails the first
    // test and "Wait! then:" the second, and both stay whole as narration. Text that is turned
    // down stays with the segment before it, so "Hello there. B: Hi!" is all spoken by A. An empty
    // transcript gives an empty list, not one empty segment.
    const SegmentCase cases[] = {
        {"a sentence end before a capitalised name opens a turn",
         u"Welcome! Maria: Thanks. How are you? Tom: Fine"_s,
         {narration(u"Welcome!"_s), turn(u"Maria"_s, u"Thanks. How are you?"_s),
          turn(u"Tom"_s, u"Fine"_s)}},
        {"a match at the start of a line is always a turn",
         u"Note: bring a pen"_s,
         {turn(u"Note"_s, u"bring a pen"_s)}},
        {"even a time at the start of a line",
         u"the time is 10: 30"_s,
         {turn(u"the time is 10"_s, u"30"_s)}},
        {"square brackets around the name",
         u"[Speaker 2]: Yes"_s,
         {turn(u"Speaker 2"_s, u"Yes"_s)}},
        {"a semicolon ends a sentence, a title keeps its period",
         u"Ok; Dr. Smith: hello"_s,
         {narration(u"Ok;"_s), turn(u"Dr. Smith"_s, u"hello"_s)}},
        {"a small-letter word is no speaker",
         u"Wait! then: go"_s,
         {narration(u"Wait! then: go"_s)}},
        {"the listed roles are speakers in small letters",
         u"Wait! narrator: go"_s,
         {narration(u"Wait!"_s), turn(u"narrator"_s, u"go"_s)}},
        {"a name that starts with a digit",
         u"Wait! 2: go"_s,
         {narration(u"Wait!"_s), turn(u"2"_s, u"go"_s)}},
        {"a comma ends no sentence", u"Wait, Anna: hi"_s, {narration(u"Wait, Anna: hi"_s)}},
        {"a rejected candidate uses up its text",
         u"A: Hello there. B: Hi!"_s,
         {turn(u"A"_s, u"Hello there. B: Hi!"_s)}},
        {"a colon without a blank after it", u"Ann:"_s, {narration(u"Ann:"_s)}},
        {"markup is removed before the split",
         u"<speak>Ann: Hi</speak>"_s,
         {turn(u"Ann"_s, u"Hi"_s)}},
        {"a tag that spans lines goes whole",
         u"<break\ntime=\"1s\"/>Ann: Hi"_s,
         {turn(u"Ann"_s, u"Hi"_s)}},
        {"blank lines give nothing and lines are trimmed",
         u"  Ann:  Hi  \n\n \t \nBen: Yo"_s,
         {turn(u"Ann"_s, u"Hi"_s), turn(u"Ben"_s, u"Yo"_s)}},
        {"an ellipsis ends a sentence",
         u"Ann: \u2026 Ben: hi"_s,
         {turn(u"Ann"_s, u"\u2026"_s), turn(u"Ben"_s, u"hi"_s)}},
        {"letters beyond ASCII",
         u"Olá! José: Bom dia"_s,
         {narration(u"Olá!"_s), turn(u"José"_s, u"Bom dia"_s)}},
        {"an empty transcript", u""_s, {}},
    };
    for (const SegmentCase &c : cases) {
        // The trace lasts for one pass of the loop only. Since the check below is an EXPECT, a
        // failing case does not stop the ones after it.
        SCOPED_TRACE(c.why);
        EXPECT_EQ(parseSegments(c.transcript), c.expected);
    }
}

TEST(ListeningTranscript, StripsMarkupAndFoldsBlanksLineByLine) {
    // Blanks on both sides of a removed tag must fold into one, or "Hola" and "amigo" would stand
    // several blanks apart. The line break is kept, because the split into turns depends on where
    // lines start.
    EXPECT_EQ(stripSsmlTags(u"<speak> Hola  <break time=\"1s\"/>\tamigo </speak>\n  x  y "_s),
              u"Hola amigo\nx y"_s);
    // A lone "<" that opens no tag stays.
    EXPECT_EQ(stripSsmlTags(u"3 < 4 and <1>"_s), u"3 < 4 and <1>"_s);
}

TEST(ListeningTranscript, InlineSpeakerRules) {
    // Small letters are refused in general ("then") but accepted for role words such as "narrator"
    // and "speaker 1". A leading digit is accepted too. The two spellings of Émile show that the
    // capital test covers letters beyond ASCII, and " Speaker " that blanks around a name do not
    // count against it.
    const struct {
        QString name;
        bool likely;
    } names[] = {{u""_s, false},           {u"  "_s, false},        {u"Maria"_s, true},
                 {u"speaker 1"_s, true},   {u"Woman"_s, true},      {u"female"_s, true},
                 {u"narrator"_s, true},    {u"then"_s, false},      {u"9 pm"_s, true},
                 {u"\u00e9mile"_s, false}, {u"\u00c9mile"_s, true}, {u" Speaker "_s, true}};
    for (const auto &c : names) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(isLikelyInlineSpeaker(c.name), c.likely);
    }
    // The number is the position of the blank before the name: in "Hi. Ann: x" the period is at 2
    // and the blank at 3. At position 0 nothing comes before, so the answer is no, although
    // parseSegments does accept a name at the start of a line.
    EXPECT_FALSE(hasInlineSpeakerBoundary(u"Ann: hi", 0));
    EXPECT_TRUE(hasInlineSpeakerBoundary(u"Hi. Ann: x", 3));
    EXPECT_TRUE(hasInlineSpeakerBoundary(u"Hi\u2026 Ann: x", 3));
    EXPECT_FALSE(hasInlineSpeakerBoundary(u"Hi, Ann: x", 3));
}

TEST(ListeningTranscript, AvatarsFollowTheSpeakersOrAGuessFromTheName) {
    const QList<Speaker> speakers = {{u"Kim"_s, u"female"_s}, {u"Lena"_s, u"Female"_s}};
    // The guess goes by the length of the name: Kim has 3 letters and comes out male, Lena has 4
    // and comes out female. A list entry replaces the guess even when its gender is not the exact
    // word "female", which is why the listed Lena turns male. The name "kim" finds no entry and
    // falls back to the guess for 3 letters. Woman has 5 letters yet is female, so role words come
    // before the length.
    const struct {
        const char *why;
        std::optional<QList<Speaker>> speakers;
        QString speaker;
        bool female;
    } cases[] = {
        {"odd length guesses male", std::nullopt, u"Kim"_s, false},
        {"even length guesses female", std::nullopt, u"Lena"_s, true},
        {"the listed gender wins over the guess", speakers, u"Kim"_s, true},
        {"only \"female\" in small letters counts", speakers, u"Lena"_s, false},
        {"names match exactly", speakers, u"kim"_s, false},
        {"a role name", std::nullopt, u"Woman"_s, true},
        {"a fixed male name", std::nullopt, u"Marco"_s, false},
        {"an empty list guesses", QList<Speaker>{}, u"Lena"_s, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(showsFemaleAvatar(speakerGender(c.speakers, c.speaker)), c.female);
    }
}

TEST(ListeningPageRules, LoadingCardTexts) {
    // The key is found without regard to case, outer blanks or closing dots, while the card keeps
    // the status exactly as it came in. A blank status gets the plain loading key. The way back
    // depends on the status telling of generating, not on the key: "Loading session, generating"
    // has both, "Generating audio " only the way back, and "Almost there" neither.
    const struct {
        QString status;
        LoadingCard expected;
    } cases[] = {
        {u"Loading session..."_s, {u"listening.loader.loading_session"_s, u"Loading session..."_s}},
        {u"  LOADING...  "_s, {u"listening.loader.loading"_s, u"  LOADING...  "_s}},
        {u""_s, {u"listening.loader.loading"_s, u""_s}},
        {u"Preparing your Listening Session"_s,
         {u"listening.loader.preparing"_s, u"Preparing your Listening Session"_s}},
        {u"Generating audio "_s, {std::nullopt, u"Generating audio "_s, true}},
        {u"Loading session, generating"_s,
         {u"listening.loader.loading_session"_s, u"Loading session, generating"_s, true}},
        {u"Almost there"_s, {std::nullopt, u"Almost there"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        EXPECT_EQ(loadingCard(c.status), c.expected);
    }
}

TEST(ListeningPageRules, LevelLabels) {
    // A known level is matched in either case and becomes a translation key. Other text, such as
    // B1 or an empty level, comes back unchanged, so a caller must be ready for a result that is
    // no key.
    EXPECT_EQ(levelLabelKey(u"INTRO"_s), u"listening.section_level.intro"_s);
    EXPECT_EQ(levelLabelKey(u"advanced"_s), u"listening.section_level.advanced"_s);
    EXPECT_EQ(levelLabelKey(u"B1"_s), u"B1"_s);
    EXPECT_EQ(levelLabelKey(u""_s), u""_s);
}

TEST(ListeningPageRules, TotalsOverEverySection) {
    ListeningSession session = sampleListeningSession();
    // Both lists need the same length, since the index runs over the seconds and is used to read
    // the question counts too.
    const auto sized = [&](QList<qint64> seconds, QList<int> questions) {
        // The lambda changes the one captured session, so without this the sections of an earlier
        // call would be counted again. Callers receive a copy.
        session.sections.clear();
        for (qsizetype i = 0; i < seconds.size(); ++i) {
            ListeningSection section;
            section.estimatedDurationSeconds = seconds.at(i);
            for (int q = 0; q < questions.at(i); ++q)
                section.questions.append({u"Q"_s, {u"a"_s}, 0, u""_s});
            session.sections.append(section);
        }
        return session;
    };
    // 30 + 31 is 61 seconds, one more than a minute, and rounds up to 2. An exact 60 stays at 1
    // and a total of 0 stays at 0.
    EXPECT_EQ(totalMinutes(sized({30, 31}, {4, 5})), 2);
    EXPECT_EQ(totalMinutes(sized({60}, {0})), 1);
    EXPECT_EQ(totalMinutes(sized({61}, {0})), 2);
    EXPECT_EQ(totalMinutes(sized({0, 0}, {0, 0})), 0);
    EXPECT_EQ(totalQuestions(sized({1, 1, 1}, {4, 5, 0})), 9);
}

TEST(ListeningHalo, EnvelopeSampling) {
    // Progress is spread over the gaps between values: with three values there are two gaps, so
    // 0.75 lands at 1.5, halfway from 1 down to 0, and gives 0.5. At 1.0 the position is the last
    // value itself, with no next one to blend in. An empty envelope gives 0.
    const struct {
        const char *why;
        QList<double> envelope;
        double progress;
        double level;
    } cases[] = {
        {"no envelope", {}, 0.5, 0},
        {"one value everywhere", {0.7}, 0.3, 0.7},
        {"between two values", {0, 1}, 0.25, 0.25},
        {"on the way down", {0, 1, 0}, 0.75, 0.5},
        {"the end gives the last value", {0.2, 0.4, 0.9}, 1.0, 0.9},
        {"below 0 is clamped", {0.2, 0.4}, -3, 0.2},
        {"above 1 is clamped", {0.2, 0.4}, 7, 0.4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_NEAR(sampleEnvelope(c.envelope, c.progress), c.level, 1e-9);
    }
}

TEST(ListeningHalo, BarsReachFromRestToTheFullLength) {
    for (int k = 0; k < kHaloBars; ++k) {
        for (const double phase : {0.0, 0.3, 0.9}) {
            // At level 0 the wave must have no effect, so that all bars rest at the same length.
            EXPECT_DOUBLE_EQ(haloBarLength(haloWave(k, phase), 0), 0.1);
            const double wave = haloWave(k, phase);
            EXPECT_GE(wave, 0);
            EXPECT_LE(wave, 1);
        }
    }
    // By the sum used in the next check, wave 1 at level 1 would give 0.1 + 0.95 = 1.05, so the
    // length has to be capped at 1. With both at 0.5 it is 0.1 + 0.95 * 0.25 = 0.3375.
    EXPECT_DOUBLE_EQ(haloBarLength(1, 1), 1.0);
    EXPECT_DOUBLE_EQ(haloBarLength(0.5, 0.5), 0.1 + 0.95 * 0.25);
    EXPECT_NEAR(haloWave(0, 0), 0.55, 1e-12);
}

TEST(ListeningFeedbackRules, ScoreBandsMessagesAndActions) {
    // The rows sit on both sides of the limits at 70 and 80. Being the last section matters only
    // after a pass: 69 in the last section still means trying again, while 79 there finishes.
    const struct {
        qint64 score;
        bool last;
        ScoreBand band;
        QString message;
        QString detail;
        FeedbackAction action;
    } cases[] = {
        {0, false, ScoreBand::low, u"listening.keep_practicing"_s, u"listening.score_below_min"_s,
         FeedbackAction::tryAgain},
        {69, true, ScoreBand::low, u"listening.keep_practicing"_s, u"listening.score_below_min"_s,
         FeedbackAction::tryAgain},
        {70, false, ScoreBand::fair, u"listening.good_work"_s, u"listening.completed_section"_s,
         FeedbackAction::continueToPart},
        {79, true, ScoreBand::fair, u"listening.good_work"_s, u"listening.completed_section"_s,
         FeedbackAction::finish},
        {80, false, ScoreBand::high, u"listening.excellent_job"_s, u"listening.completed_section"_s,
         FeedbackAction::continueToPart},
        {100, true, ScoreBand::high, u"listening.excellent_job"_s, u"listening.completed_section"_s,
         FeedbackAction::finish},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(scoreBand(c.score), c.band);
        EXPECT_EQ(scoreMessageKey(c.score), c.message);
        EXPECT_EQ(scoreDetailKey(c.score), c.detail);
        EXPECT_EQ(feedbackAction(c.score, c.last), c.action);
    }
}

TEST(ListeningFeedbackRules, OptionMarks) {
    // The arguments are the option, the right option and the chosen one. The right option is
    // marked even when nothing was chosen, and a wrong option only when it was the choice.
    EXPECT_EQ(optionMark(1, 1, 1), OptionMark::correct);
    EXPECT_EQ(optionMark(1, 1, std::nullopt), OptionMark::correct);
    EXPECT_EQ(optionMark(0, 1, 0), OptionMark::wrong);
    EXPECT_EQ(optionMark(2, 1, 0), OptionMark::neutral);
    EXPECT_EQ(optionMark(0, 1, std::nullopt), OptionMark::neutral);
    // With no questions nothing is left unanswered, so an empty list counts as complete.
    EXPECT_TRUE(allAnswered({}));
    EXPECT_TRUE(allAnswered({0, 2}));
    EXPECT_FALSE(allAnswered({0, std::nullopt}));
}

}  // namespace

}  // namespace listening_rules_test
