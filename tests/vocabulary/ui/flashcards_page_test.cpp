// The flashcards page over a session whose cloud answers are the test's: the error view with
// its snack bar and retry, the empty view, and the completion dialog with its two ways on.
#include "vocabulary/ui/flashcards_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "app/frame_fixture.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "roadmap/learning/flashcard_adapter_service.h"
#include "roadmap/learning/spaced_repetition_service.h"
#include "support/fixed_time.h"
#include "support/run_task.h"
#include "support/test_database.h"
#include "support/wait_until.h"
#include "ui/alert_dialog.h"
#include "ui/snack_bar.h"
#include "ui/state_views.h"
#include "vocabulary/flashcard_session_cubit.h"
#include "vocabulary/ui/flashcards_widget.h"
#include "vocabulary/word_study_fakes.h"

using namespace Qt::StringLiterals;

namespace {

// The texts are given separately from the id, as a card on the page would show them.
VocabularyWord wordFlashcardsPage(const QString &id, const QString &text,
                                  const QString &translation) {
    return {.id = id, .word = text, .translation = translation};
}

// The page is declared last and so is destroyed first, while the session, router and languages it
// was given still exist. New members that the page uses belong above it.
class FlashcardsPageTest : public FrameFixture {
protected:
    // The router starts on the dashboard and the flashcards route is pushed on top, so finding
    // "/dashboard" later proves that the page has navigated.
    void SetUp() override {
        storeFinishedProfile(u"es"_s);
        signIn();
        router = std::make_unique<AppRouter>(bloc, profile, locationOf(RoutePaths::kDashboard));
        router->push(locationOf(RoutePaths::kFlashcards));
    }

    // Only builds and shows the page; the tests start the load themselves. The languages are
    // handed over as a function that reads the fixture's member when called. Waiting for exposure
    // makes the later visibility checks and clicks meaningful.
    void show(bool cram = false) {
        FlashcardsPageServices services{session, *router, &tts, cram, [this] { return languages; },
                                        {}};
        page = std::make_unique<FlashcardsPage>(std::move(services));
        page->resize(1000, 800);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    // Returns the first visible widget of that name and skips hidden ones, so a view that exists
    // but is not on screen counts as absent.
    template <typename T = QWidget>
    T *shown(const QString &name) {
        for (T *found : page->findChildren<T *>(name))
            if (found->isVisible()) return found;
        return nullptr;
    }
    // The check stops a missing button from being dereferenced. It leaves only this helper, so the
    // test records a failure and continues.
    void tap(QAbstractButton *button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // Waits for the deck, since loading finishes asynchronously. Each card is flipped before its
    // rating button is pressed. The slot picks the button by position: in these tests slot 2
    // counts as a right answer and slot 0 does not.
    void rateEveryCard(int slot) {
        ASSERT_TRUE(waitUntil([&] { return page->deck() != nullptr; }));
        FlashcardsWidget *deck = page->deck();
        for (int i = 0; i < deck->flashcards().size(); ++i) {
            deck->toggleFlip();
            tap(deck->ratingButtons().at(slot));
        }
    }
    // Takes the last of the open dialogs, or null when none is open; the tests wait on this to see
    // one appear or close.
    AlertDialog *dialog() {
        const QList<AlertDialog *> open = AlertDialog::openOn(page.get());
        return open.isEmpty() ? nullptr : open.last();
    }

    std::unique_ptr<AppRouter> router;
    FakeVocabularyRepository cloud;
    TestDatabase device{u"learner-1"_s};
    FixedClock clock{DateTime::local(2026, 3, 7, 9, 0)};
    LocalVocabularyRepository local{device.database, clock};
    SpacedRepetitionService spacedRepetition{clock};
    FlashcardAdapterService adapter;
    RecordingPerformance performance;
    CacheOnlyTts tts;
    FlashcardsCubit session{local, cloud, spacedRepetition, adapter, performance, tts};
    FlashcardLanguages languages{u"es"_s, u"en"_s};
    std::unique_ptr<FlashcardsPage> page;
};

TEST_F(FlashcardsPageTest, AFailedLoadShowsItsMessageTwiceAndTryAgainLoadsAnew) {
    show();
    // The empty target goes straight to the session and forces the failure. The page's own
    // languages stay valid, so trying again can succeed.
    runTask(session.loadFlashcards(QString(), false, u"en"_s));
    auto *error = shown<AppErrorView>(u"flashcardsError"_s);
    ASSERT_NE(error, nullptr);
    // The view wraps the message in a translated sentence, while the snack bar shows it bare.
    EXPECT_EQ(error->message(),
              Transloco::tr("flashcards.load_failed", {{u"message"_s, u"Language not set"_s}}));
    ASSERT_NE(SnackBarHost::of(page.get()), nullptr);
    EXPECT_EQ(SnackBarHost::of(page.get())->currentText(), u"Language not set"_s);

    // The new queue must be set before the retry button is pressed. The retry then takes its
    // target from the page's languages, which is why the request says "es".
    cloud.queue = {wordFlashcardsPage(u"w1"_s, u"perro"_s, u"dog"_s)};
    tap(error->retryButton());
    ASSERT_TRUE(waitUntil([&] { return page->deck() != nullptr; }));
    EXPECT_EQ(page->deck()->flashcards().size(), 1);
    EXPECT_TRUE(cloud.calls.contains(u"getReviewQueue es all 20"_s))
        << cloud.calls.join(u", ").toStdString();
}

// Cloud queue and local store are both empty, so cramming finds nothing and the empty card
// appears.
TEST_F(FlashcardsPageTest, NothingToCramShowsTheEmptyCardWhichLeadsToTheDashboard) {
    show(true);
    page->reload();
    ASSERT_TRUE(waitUntil([&] { return shown(u"flashcardsEmpty"_s) != nullptr; }));
    EXPECT_TRUE(cloud.calls.contains(u"getReviewQueue es hard 20"_s));
    EXPECT_FALSE(cloud.calls.contains(u"getWords es/en 50"_s)) << "cramming never seeds";
    tap(shown<QAbstractButton>(u"flashcardsEmptyBack"_s));
    EXPECT_EQ(AppLocation::path(router->location()), u"/dashboard"_s);
}

// Two cards rated in slot 2 give the award pair {2, 2}: two ratings, both right. The XP text comes
// from the amount the performance fake returns.
TEST_F(FlashcardsPageTest, TheLastRatingOpensTheXpDialogAndReviewAgainStartsAFreshSession) {
    cloud.queue = {wordFlashcardsPage(u"w1"_s, u"perro"_s, u"dog"_s),
                   wordFlashcardsPage(u"w2"_s, u"gato"_s, u"cat"_s)};
    performance.xp = 15;
    show();
    page->reload();
    rateEveryCard(2);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(performance.awards, (QList<std::pair<qint64, qint64>>{{2, 2}}));
    auto *xp = dialog()->findChild<QLabel *>(u"flashcardsCompletionXp"_s);
    ASSERT_NE(xp, nullptr);
    EXPECT_EQ(xp->text(), u"+15 XP"_s);
    // A tap beside the card and Escape leave it open.
    QTest::mouseClick(dialog(), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::keyClick(dialog(), Qt::Key_Escape);
    // Checked again because the steps that follow press a button inside this dialog.
    ASSERT_NE(dialog(), nullptr);

    // Replaced before the button is pressed, because reviewing again loads a new deck from the
    // cloud.
    cloud.queue = {wordFlashcardsPage(u"w3"_s, u"casa"_s, u"house"_s)};
    tap(dialog()->findChild<QAbstractButton *>(u"reviewAgainButton"_s));
    // The finished two-card deck may still be there, so the wait asks for a deck of one card and
    // for the dialog to be gone.
    ASSERT_TRUE(waitUntil(
        [&] { return page->deck() && page->deck()->flashcards().size() == 1 && !dialog(); }));
    EXPECT_EQ(page->deck()->counterText(), u"1 / 1"_s);
    // The counters started again at zero.
    rateEveryCard(0);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    // The second pair is {1, 0}. Counters carried over from the first session would have given {3,
    // 2}.
    EXPECT_EQ(performance.awards, (QList<std::pair<qint64, qint64>>{{2, 2}, {1, 0}}));
    tap(dialog()->findChild<QAbstractButton *>(u"finishButton"_s));
    EXPECT_EQ(AppLocation::path(router->location()), u"/dashboard"_s);
}

}  // namespace
