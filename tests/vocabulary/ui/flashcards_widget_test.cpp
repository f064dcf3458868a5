// The flashcard deck on its own: turning, rating, feedback, moving on, completion, the keys.
#include "vocabulary/ui/flashcards_widget.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScopeGuard>
#include <QTest>

#include "frame/i18n/app_localizations.h"
#include "frame/i18n/transloco.h"
#include "support/wait_until.h"
#include "ui/motion.h"
#include "vocabulary/ui/tts_sound_button.h"
#include "vocabulary/word_study_fakes.h"

using namespace Qt::StringLiterals;

namespace {

// Every card carries the same details, repetitions and ease, so the tests on the back can expect
// fixed texts. The two labelled lines are written in English because the localising code reads
// those labels, and the third has no label on purpose.
FlashcardItem card(const QString &id, const QString &front, const QString &back) {
    FlashcardItem item;
    item.id = id;
    item.front = front;
    item.back = back;
    item.details = {u"Pronunciation: hʊnt"_s, u"Part of Speech: noun"_s, u"Der Hund bellt."_s};
    item.repetitions = 2;
    item.easeFactor = 2.36;
    return item;
}

class FlashcardsWidgetTest : public ::testing::Test {
protected:
    // The callbacks write into the fixture's own members, so a test acts on the deck and then
    // reads ratings, completions and flips. The height is 700 in each case and only the width
    // varies, which the size test at the end counts on.
    void make(QList<FlashcardItem> cards, int width = 1000) {
        FlashcardsWidget::Inputs inputs;
        inputs.flashcards = std::move(cards);
        // Id and quality are joined into one string, such as "w1:4", so a single list comparison
        // checks the card, its value and the order of the ratings.
        inputs.onRating = [this](const QString &id, int quality) {
            ratings.append(id + u':' + QString::number(quality));
        };
        inputs.onComplete = [this] { ++completions; };
        inputs.onFlip = [this] { ++flips; };
        inputs.targetLanguage = u"de"_s;
        deck = std::make_unique<FlashcardsWidget>(std::move(inputs), &tts);
        deck->resize(width, 700);
        deck->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(deck.get()));
    }
    void tapCard() { QTest::mouseClick(deck->card(), Qt::LeftButton, {}, QPoint(20, 20)); }
    // The slot is a place in the row of buttons and not the quality reported: slot 0 reports 0,
    // but slot 2 reports 4.
    void tapRating(int slot) {
        FlashcardRatingButton *button = deck->ratingButtons().at(slot);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // Looks inside the visible face alone, so text on the hidden side cannot satisfy a test. A
    // face without the label reads as an empty string.
    [[nodiscard]] QString shownText() const {
        const FlashcardFace *face = deck->card()->visibleFace();
        const auto *text = face->findChild<QLabel *>(u"flashcardText"_s);
        return text ? text->text() : QString();
    }
    // Asks for visibility relative to the deck, which leaves the state of the window out of the
    // answer. It takes the first button, so it must not be called on an empty deck, which has
    // none.
    [[nodiscard]] bool ratingsShown() const {
        return deck->ratingButtons().first()->isVisibleTo(deck.get());
    }

    // Declared before the deck, which receives its address, so that it is destroyed after the
    // deck.
    CacheOnlyTts tts;
    std::unique_ptr<FlashcardsWidget> deck;
    QStringList ratings;
    int completions = 0;
    int flips = 0;
};

TEST_F(FlashcardsWidgetTest, AnEmptyDeckShowsOnlyItsNotice) {
    make({});
    const auto *notice = deck->findChild<QLabel *>(u"flashcardsEmpty"_s);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), Transloco::tr("flashcards.no_flashcards"));
    EXPECT_TRUE(deck->ratingButtons().isEmpty());
    // With no cards there is no card widget at all, so code that uses card() has to expect null
    // here.
    EXPECT_EQ(deck->card(), nullptr);
}

TEST_F(FlashcardsWidgetTest, CardsAreTurnedRatedAndLeftUntilTheLastReportsCompletion) {
    Motion::ManualClock clock;
    // Time now moves only when the test advances it, so the ends of the feedback and of the
    // completion delay can be checked to the millisecond.
    Motion::setClockForTesting(&clock);
    make({card(u"w1"_s, u"Hund"_s, u"dog"_s), card(u"w2"_s, u"Haus"_s, u"house"_s)});
    EXPECT_EQ(deck->counterText(), u"1 / 2"_s);
    EXPECT_FALSE(ratingsShown());
    EXPECT_EQ(shownText(), u"Hund"_s);

    // The front's speaker plays and leaves the card as it is.
    auto *speaker = deck->card()->front()->findChild<TtsSoundButton *>(u"flashcardSpeaker"_s);
    ASSERT_NE(speaker, nullptr);
    QTest::mouseClick(speaker, Qt::LeftButton, {}, speaker->rect().center());
    EXPECT_FALSE(deck->isFlipped());

    // Each turn to the back is reported, the turn to the front is not.
    tapCard();
    EXPECT_TRUE(deck->isFlipped());
    EXPECT_TRUE(ratingsShown());
    EXPECT_EQ(shownText(), u"dog"_s);
    tapCard();
    EXPECT_FALSE(deck->isFlipped());
    tapCard();
    // Three taps went back, front, back, which makes two reports.
    EXPECT_EQ(flips, 2);

    tapRating(2);
    EXPECT_EQ(ratings, QStringList{u"w1:4"_s});
    EXPECT_EQ(deck->feedbackText(), Transloco::tr("flashcards.feedback.good_job"));
    EXPECT_EQ(deck->feedbackColor(), FlashcardColors::kKnow);
    // The next card comes in on its front.
    EXPECT_EQ(deck->currentIndex(), 1);
    EXPECT_FALSE(deck->isFlipped());
    EXPECT_EQ(deck->counterText(), u"2 / 2"_s);
    EXPECT_EQ(shownText(), u"Haus"_s);
    clock.advance(FlashcardsWidget::kFeedbackStay);
    // Once its time is up the feedback is absent, not an empty text.
    EXPECT_EQ(deck->feedbackText(), std::nullopt);

    tapCard();
    tapRating(0);
    EXPECT_EQ(ratings, (QStringList{u"w1:4"_s, u"w2:0"_s}));
    EXPECT_EQ(deck->feedbackText(), Transloco::tr("flashcards.feedback.keep_going"));
    // Stops one millisecond short and then adds the last one, which pins the delay from both
    // sides: a completion that came early or late would fail.
    clock.advance(FlashcardsWidget::kCompletionDelay - std::chrono::milliseconds(1));
    EXPECT_EQ(completions, 0);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(completions, 1);
    // The last card stays, and the finished deck takes no more ratings.
    EXPECT_EQ(deck->currentIndex(), 1);
    tapCard();
    EXPECT_FALSE(deck->isFlipped());
    // Calls the deck directly instead of pressing a button, so the refusal has to come from rate
    // itself.
    deck->rate(4);
    EXPECT_EQ(ratings.size(), 2);
    // The clock lives in this test's stack frame, so it has to be taken out before the frame ends.
    Motion::setClockForTesting(nullptr);
}

TEST_F(FlashcardsWidgetTest, SpaceTurnsTheCardAndTheDigitsRateItOnceTurned) {
    make({card(u"w1"_s, u"Hund"_s, u"dog"_s), card(u"w2"_s, u"Haus"_s, u"house"_s),
          card(u"w3"_s, u"Baum"_s, u"tree"_s)});
    deck->card()->setFocus();
    QTest::keyClick(deck->card(), Qt::Key_2);
    EXPECT_TRUE(ratings.isEmpty()) << "a card is rated only from its back";
    QTest::keyClick(deck->card(), Qt::Key_Space);
    EXPECT_TRUE(deck->isFlipped());
    QTest::keyClick(deck->card(), Qt::Key_2);
    ASSERT_EQ(ratings, QStringList{u"w1:3"_s});
    // The rating brings in the next card, and the following keys are sent to whatever card()
    // returns by then. Waiting for the focus shows that the learner could go on typing without
    // touching the mouse.
    ASSERT_TRUE(waitUntil([&] { return deck->card() && deck->card()->hasFocus(); }));
    QTest::keyClick(deck->card(), Qt::Key_Space);
    QTest::keyClick(deck->card(), Qt::Key_1);
    QTest::keyClick(deck->card(), Qt::Key_Space);
    QTest::keyClick(deck->card(), Qt::Key_3);
    // The digits count the buttons from one: key 1 gives quality 0, key 2 gives 3 and key 3 gives
    // 4.
    EXPECT_EQ(ratings, (QStringList{u"w1:3"_s, u"w2:0"_s, u"w3:4"_s}));
    // No manual clock is installed in this test, so the completion delay really passes and has to
    // be waited for.
    EXPECT_TRUE(waitUntil([&] { return completions == 1; }));
}

TEST_F(FlashcardsWidgetTest, TheBackTellsItsDetailsAndLevelInTheInterfaceLanguage) {
    Transloco::setCurrent(AppLocalizations::forLocale(QLocale(u"en"_s)));
    // The current translation is shared by the whole process. The guard puts it back even when an
    // ASSERT leaves the test early.
    const auto reset = qScopeGuard([] { Transloco::setCurrent(nullptr); });
    make({card(u"w1"_s, u"Hund"_s, u"dog"_s)});
    tapCard();
    const auto *details = deck->card()->back()->findChild<QLabel *>(u"flashcardDetails"_s);
    ASSERT_NE(details, nullptr);
    // The label "Part of Speech" comes out in the translation's own spelling, while the example
    // sentence, having no label, passes through unchanged.
    EXPECT_EQ(details->text(), u"Pronunciation: hʊnt\nPart of speech: noun\nDer Hund bellt."_s);
    const auto *level = deck->card()->back()->findChild<QLabel *>(u"flashcardLevelText"_s);
    ASSERT_NE(level, nullptr);
    // The level is the card's repetitions, and its ease of 2.36 is rounded to one decimal, 2.4.
    EXPECT_EQ(level->text(), u"Level 2 · Ease 2.4"_s);
    EXPECT_EQ(deck->card()->back()->findChild<TtsSoundButton *>(), nullptr);
}

TEST(FlashcardDetails, PrefixesAreReadInAnyCaseAndUnknownPartsOfSpeechStayAsTheyCame) {
    Transloco::setCurrent(AppLocalizations::forLocale(QLocale(u"de"_s)));
    const auto reset = qScopeGuard([] { Transloco::setCurrent(nullptr); });
    // Label and value are handled apart. Spaces around both are dropped, "Noun" is known and
    // becomes "Nomen", and "gerundive" is unknown, so just its label is translated. No lines give
    // an empty text.
    const struct {
        QStringList lines;
        QString shown;
    } cases[] = {
        {{}, {}},
        {{u"  pronunciation:   ˈhaʊs "_s}, u"Aussprache: ˈhaʊs"_s},
        {{u"PART OF SPEECH: Noun"_s}, u"Wortart: Nomen"_s},
        {{u"part of speech: gerundive"_s}, u"Wortart: gerundive"_s},
        {{u"Ein Beispiel."_s, u"Noch eins."_s}, u"Ein Beispiel.\nNoch eins."_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(localizedFlashcardDetails(c.lines), c.shown) << c.lines.join(u'|').toStdString();
}

TEST_F(FlashcardsWidgetTest, TheCardHasItsFixedSizeOnlyInAWideWindow) {
    make({card(u"w1"_s, u"Hund"_s, u"dog"_s)}, 1000);
    EXPECT_TRUE(deck->usesWideCard());
    EXPECT_EQ(deck->card()->size(), FlashcardsWidget::kWideCard);
    deck->resize(640, 700);
    ASSERT_TRUE(waitUntil([&] { return !deck->usesWideCard(); }));
    // Below the wide layout the card takes the full width of 640 and whatever height is left once
    // kSlotHeight is set aside.
    EXPECT_EQ(deck->card()->size(), QSize(640, 700 - FlashcardsWidget::kSlotHeight));
}

}  // namespace
