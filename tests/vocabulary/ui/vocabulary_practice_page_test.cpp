// The pronunciation drill page with the speaking practice standing in: the test finishes each
// word with the assessment it chooses, through to the summary and the hard words' second round.
#include "vocabulary/ui/vocabulary_practice_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "app/frame_fixture.h"
#include "frame/router/app_router.h"
#include "roadmap/learning/spaced_repetition_service.h"
#include "support/fixed_time.h"
#include "support/run_task.h"
#include "support/wait_until.h"
#include "vocabulary/pronunciation_drill_cubit.h"
#include "vocabulary/word_study_fakes.h"

using namespace Qt::StringLiterals;
namespace M = DrillPageModel;

namespace {

// One fixed UTC moment serves both the fixture's clock and the model tests, so schedules are
// judged against a known now and not the machine's time.
const DateTime kNow = DateTime::utc(2026, 3, 7, 9, 0);

// The id is "w-" plus the text, which lets a test predict the name of a word's practice view. The
// IPA is blank but not empty, and the example has the "sentence | translation" form: "uno" gives
// "uno aquí." and "uno here.".
VocabularyWord drillWord(const QString &text) {
    return {.id = u"w-"_s + text,
            .word = text,
            .translation = text + u" (en)"_s,
            .ipa = u"  "_s,
            .examples = {text + u" aquí. | "_s + text + u" here."_s}};
}

class VocabularyPracticePageTest : public FrameFixture {
protected:
    // The practice route is pushed on top of the dashboard, so leaving the page has a place to
    // return to; the tests that click a way out expect /dashboard afterwards.
    void SetUp() override {
        storeFinishedProfile(u"es"_s);
        signIn();
        router = std::make_unique<AppRouter>(bloc, profile, locationOf(RoutePaths::kDashboard));
        router->push(locationOf(RoutePaths::kVocabularyPractice));
    }

    // Builds and shows the page before the session starts, so it is there to follow the session
    // from its first state.
    void start(QList<VocabularyWord> words) {
        // Stands in for the speaking practice: it notes what the page asked for and keeps the
        // completion callback, so finish() can end the word with a chosen result.
        MakeDrillPractice practice =
            [this](const Sentence &sentence, const QString &language,
                   std::function<void(std::optional<SpeechAssessment>)> onComplete) -> QWidget * {
            practised.append(language + u':' + sentence.target.text + u'|' + sentence.source.text);
            // Overwritten for each practice built, so finish() answers for the newest one.
            finishWord = std::move(onComplete);
            // The widget gets no name here, so the name "practice-cubit-w-uno" that a test reads
            // has to come from the page.
            return new QWidget;
        };
        page = std::make_unique<VocabularyPracticePage>(
            VocabularyPracticePageServices{session, *router, clock, u"es"_s, practice});
        page->resize(900, 800);
        page->show();
        runTask(session.startSession(std::move(words)));
    }
    // Ends the current word. A number is used for both scores of the assessment; std::nullopt
    // passes on an empty optional, as for a word that ended without one.
    void finish(std::optional<qint64> score) {
        // Calling an empty std::function would throw, so a page that never built a practice fails
        // here instead.
        ASSERT_TRUE(finishWord);
        std::optional<SpeechAssessment> assessment;
        if (score) assessment = SpeechAssessment{u"ok"_s, *score, *score, {}};
        finishWord(assessment);
    }
    // Takes the first visible label of that name. A hidden label and a missing one both give an
    // empty string, so an empty result means only that nothing is shown.
    QString text(const QString &name) {
        for (QLabel *label : page->findChildren<QLabel *>(name))
            if (label->isVisible()) return label->text();
        return {};
    }
    // A hidden button counts as absent and gives nullptr, which is how a test checks that an
    // action is not offered.
    QAbstractButton *button(const QString &name) {
        for (QAbstractButton *found : page->findChildren<QAbstractButton *>(name))
            if (found->isVisible()) return found;
        return nullptr;
    }
    // Collects every visible label of the name, for texts such as the pills that share one object
    // name.
    QStringList texts(const QString &name) {
        QStringList all;
        for (QLabel *label : page->findChildren<QLabel *>(name))
            if (label->isVisible()) all.append(label->text());
        return all;
    }

    std::unique_ptr<AppRouter> router;
    FakeVocabularyRepository cloud;
    // Declared before the spaced repetition service, and that before the session, because members
    // are built in this order and each is handed to the next.
    FixedClock clock{kNow};
    SpacedRepetitionService spacedRepetition{clock};
    VocabularyPracticeSessionCubit session{cloud, spacedRepetition, u"en"_s, u"es"_s};
    // Declared after the router and the session it is given, so it is destroyed before them.
    std::unique_ptr<VocabularyPracticePage> page;
    std::function<void(std::optional<SpeechAssessment>)> finishWord;
    // One entry for each practice built, as "language:sentence|translation".
    QStringList practised;
};

// Five words go through with 95, 85, 70, no assessment and 90. The 70 and the missing one make
// "tres" and "cuatro" hard while 85 does not, and the second round holds just those two in their
// first order.
TEST_F(VocabularyPracticePageTest, FiveWordsAreDrilledToTheSummaryAndTheHardOnesAgain) {
    start({drillWord(u"uno"_s), drillWord(u"dos"_s), drillWord(u"tres"_s), drillWord(u"cuatro"_s),
           drillWord(u"cinco"_s)});
    ASSERT_TRUE(waitUntil([&] { return page->shownStatus() == SessionStatus::active; }));
    EXPECT_EQ(page->titleText(), u"Practice 1/5"_s);
    EXPECT_EQ(text(u"drillWord"_s), u"uno"_s);
    EXPECT_EQ(text(u"drillIpa"_s), QString()) << "a blank IPA shows nothing";
    EXPECT_EQ(practised, QStringList{u"es:uno aquí.|uno here."_s});
    // After the next word appears this pointer is only compared, not read through, so it does not
    // matter whether the page has deleted the old view by then.
    const QWidget *first = page->practiceView();
    EXPECT_EQ(first->objectName(), u"practice-cubit-w-uno"_s);

    finish(95);
    ASSERT_TRUE(waitUntil([&] { return page->titleText() == u"Practice 2/5"_s; }));
    EXPECT_EQ(text(u"drillWord"_s), u"dos"_s);
    EXPECT_NE(page->practiceView(), first) << "every word has a practice of its own";
    EXPECT_EQ(page->practiceView()->objectName(), u"practice-cubit-w-dos"_s);

    finish(85);
    finish(70);
    finish(std::nullopt);
    finish(90);
    ASSERT_TRUE(waitUntil([&] { return page->shownStatus() == SessionStatus::summary; }));
    EXPECT_EQ(text(u"drillPracticed"_s), u"You practiced 5 words"_s);
    EXPECT_EQ(text(u"drillScoreChipValue"_s), u"68%"_s);  // (95 + 85 + 70 + 0 + 90) / 5
    QStringList hard;
    // The word is read from the first label inside each chip, in the order the chips were added.
    for (QWidget *chip : page->findChildren<QWidget *>(u"drillHardWord"_s))
        hard.append(chip->findChild<QLabel *>()->text());
    EXPECT_EQ(hard, (QStringList{u"tres"_s, u"cuatro"_s}));
    // The word without an assessment is reviewed too: it counts as 0 in the average and still
    // reaches the repository.
    EXPECT_EQ(cloud.reviews.size(), 5);

    QAbstractButton *again = button(u"drillRetryHard"_s);
    ASSERT_NE(again, nullptr);
    QTest::mouseClick(again, Qt::LeftButton, {}, again->rect().center());
    ASSERT_TRUE(waitUntil([&] { return page->shownStatus() == SessionStatus::active; }));
    EXPECT_EQ(page->titleText(), u"Practice 1/2"_s);
    EXPECT_EQ(text(u"drillWord"_s), u"tres"_s);
    // Graded 3 once, the word now shows its schedule and the hard mark.
    EXPECT_TRUE(texts(u"drillPillText"_s).contains(u"Hard"_s));
    EXPECT_TRUE(texts(u"drillPillText"_s).contains(u"Seen 1\u00D7"_s));
}

// A single 93 leaves no hard word, so the heading and the retry button must both be hidden or
// absent, and the count takes the singular "1 word".
TEST_F(VocabularyPracticePageTest, ASummaryWithoutHardWordsOffersOnlyTheWayBack) {
    start({drillWord(u"uno"_s)});
    ASSERT_TRUE(waitUntil([&] { return page->shownStatus() == SessionStatus::active; }));
    finish(93);
    ASSERT_TRUE(waitUntil([&] { return page->shownStatus() == SessionStatus::summary; }));
    EXPECT_EQ(text(u"drillPracticed"_s), u"You practiced 1 word"_s);
    EXPECT_EQ(text(u"drillWorthRepeating"_s), QString());
    EXPECT_EQ(button(u"drillRetryHard"_s), nullptr);
    QAbstractButton *back = button(u"drillBack"_s);
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    EXPECT_EQ(AppLocation::path(router->location()), u"/dashboard"_s);
}

// An empty list has a status of its own, so the page shows a message and not a drill of zero
// words.
TEST_F(VocabularyPracticePageTest, NothingToDrillShowsTheMessageAndItsCloseButtonLeaves) {
    start({});
    ASSERT_TRUE(waitUntil([&] { return page->shownStatus() == SessionStatus::empty; }));
    EXPECT_EQ(text(u"drillMessageTitle"_s), u"No words ready to practice yet"_s);
    QAbstractButton *close = button(u"drillClose"_s);
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    EXPECT_EQ(AppLocation::path(router->location()), u"/dashboard"_s);
}

// A fresh word has no interval and no review date, which reads as "New" and "Due now". The "Hard"
// pill comes last and only for a hard word, so the known word has three pills and not four.
TEST(DrillPageModel, ThePillsTellTheWordsSchedule) {
    VocabularyWord fresh{.isHardWord = true};
    EXPECT_EQ(M::pills(fresh, kNow),
              (QList<M::Pill>{{Icon::repeat, u"Seen 0\u00D7"_s},
                              {Icon::event, u"New"_s, std::nullopt, M::kGreen},
                              {Icon::schedule, u"Due now"_s, std::nullopt, M::kAmber},
                              {Icon::whatshot, u"Hard"_s, M::kAmber}}));
    VocabularyWord known{.interval = 6, .repetitions = 3};
    known.nextReview = kNow.addDays(6);
    EXPECT_EQ(M::pills(known, kNow), (QList<M::Pill>{{Icon::repeat, u"Seen 3\u00D7"_s},
                                                     {Icon::event, u"Every 6d"_s},
                                                     {Icon::schedule, u"Due in 6d"_s}}));
}

// Only whole days ahead count, rounded down: 12 hours is still due, 36 hours is one day and 73
// hours is three. A date in the past and no date at all are due as well.
TEST(DrillPageModel, AWordIsDueUntilAWholeDayLiesAhead) {
    const struct {
        std::optional<qint64> hoursAhead;
        QString label;
    } cases[] = {
        {std::nullopt, u"Due now"_s}, {-30, u"Due now"_s},          {12, u"Due now"_s},
        {36, u"Due in 1d"_s},         {24 * 3 + 1, u"Due in 3d"_s},
    };
    for (const auto &c : cases) {
        VocabularyWord word;
        if (c.hoursAhead) word.nextReview = kNow.addSeconds(*c.hoursAhead * 3600);
        // The -1 only marks the case without a date in a failure text.
        EXPECT_EQ(M::dueLabel(word, kNow), c.label) << c.hoursAhead.value_or(-1);
    }
}

// Each pair of values sits on the two sides of a band's edge: 74 and 75 for amber to cyan, 89 and
// 90 for cyan to green.
TEST(DrillPageModel, TheAverageTakesItsColourFromItsBand) {
    const std::pair<int, QColor> cases[] = {
        {74, M::kAmber}, {75, M::kCyan}, {89, M::kCyan}, {90, M::kGreen}};
    for (const auto &[average, colour] : cases) EXPECT_EQ(M::averageColour(average), colour);
}

// The states that have a view of their own must give no message. An error without a text falls
// back to a general sentence, so the message body is not left blank.
TEST(DrillPageModel, AMessageStandsInOnlyForAnEmptyOrFailedStart) {
    const QString emptyText =
        u"Learn a few more words first, then come back to practice the ones worth reviewing."_s;
    const struct {
        const char *why;
        VocabularyPracticeSessionState state;
        std::optional<M::Message> shown;
    } cases[] = {
        {"nothing to drill",
         {.status = SessionStatus::empty},
         M::Message{Icon::menuBook, u"No words ready to practice yet"_s, emptyText}},
        {"a failure shows its own text",
         {.status = SessionStatus::error, .errorMessage = u"Exception: offline"_s},
         M::Message{Icon::errorOutline, u"Could not start practice"_s, u"Exception: offline"_s}},
        {"a failure without a text",
         {.status = SessionStatus::error},
         M::Message{Icon::errorOutline, u"Could not start practice"_s,
                    u"Something went wrong. Please try again."_s}},
        {"loading", {.status = SessionStatus::loading}, std::nullopt},
        {"drilling", {.status = SessionStatus::active}, std::nullopt},
        {"summing up", {.status = SessionStatus::summary}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<M::Message> shown = M::message(c.state);
        // Stops the test on a mismatch, so c.shown is known to hold a value wherever the block
        // below reads it.
        ASSERT_EQ(shown.has_value(), c.shown.has_value());
        if (shown) {
            EXPECT_EQ(shown->icon, c.shown->icon);
            EXPECT_EQ(shown->title, c.shown->title);
            EXPECT_EQ(shown->text, c.shown->text);
        }
    }
}

// The first example has no "|" and is passed over. The second is split there and loses the blanks
// around it, and the drilled word is highlighted with its translation.
TEST(DrillPageModel, TheSentenceIsTheFirstCompleteExampleElseTheWord) {
    VocabularyWord word{.id = u"w1"_s, .word = u"casa"_s, .translation = u"house"_s};
    word.examples = {u"sin traducción"_s, u"Mi casa | My house"_s};
    const Sentence withExample = M::practiceSentence(word);
    EXPECT_EQ(withExample.id, u"w1"_s);
    EXPECT_EQ(withExample.target.text, u"Mi casa"_s);
    EXPECT_EQ(withExample.source.text, u"My house"_s);
    EXPECT_EQ(withExample.target.highlightedWords,
              (QList<HighlightedWord>{{u"casa"_s, u"house"_s, {}}}));
    // With no example left, the word and its translation become the two sides of the sentence.
    word.examples.clear();
    const Sentence bare = M::practiceSentence(word);
    EXPECT_EQ(bare.target.text, u"casa"_s);
    EXPECT_EQ(bare.source.text, u"house"_s);
}

}  // namespace
