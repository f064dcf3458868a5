// Flashcards in the application's own window against the in-process stand-in: nothing to cram
// at first; then the learner's words are turned and rated through to the session's XP, the
// missed word comes back in cram mode, and "review again" starts another round.
#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include "account/user_profile_cubit.h"
#include "app/ui/my_app.h"
#include "app/ui/page_wrapper.h"
#include "app/ui/restart_widget.h"
#include "data/auth/auth_repository.h"
#include "data/roadmap/roadmap_repository.h"
#include "data/vocabulary/vocabulary_repository.h"
#include "frame/router/app_router.h"
#include "frame/service_registry.h"
#include "frame/ui/navigation_host.h"
#include "journey/app_window_fixture.h"
#include "ui/alert_dialog.h"
#include "vocabulary/ui/flashcards_page.h"
#include "vocabulary/ui/flashcards_widget.h"

using namespace Qt::StringLiterals;

namespace {

// Milliseconds, so each single wait may last up to twenty seconds. A wait ends as soon as its
// condition holds, so the limit costs time only in a failing run.
constexpr int kPatience = 20'000;

class FlashcardsWindowTest : public AppWindowTest {
protected:
    // The account and its roadmap are made through a second app on the same cloud, which is gone
    // before the window opens. The window then signs in to a learner who already has a roadmap.
    // The ASSERT_NO_FATAL_FAILURE wrappers are needed because a failed ASSERT inside a helper
    // returns from that helper alone.
    void SetUp() override {
        AppWindowTest::SetUp();
        const QString email = u"flashcards@example.com"_s;
        {
            JourneyApp otherDevice(cloud);
            const QString userId = signUpAndSignIn(otherDevice, email);
            ASSERT_TRUE(saveRoadmap(otherDevice.get<IRoadmapRepository>(), userId).id);
        }
        ASSERT_NO_FATAL_FAILURE(openWindow());
        ASSERT_NO_FATAL_FAILURE(signInToWindow(email));
    }

    // Null while another screen is showing, which lets the waits below poll it during navigation.
    [[nodiscard]] FlashcardsPage *page() const { return qobject_cast<FlashcardsPage *>(screen()); }
    // Passes over hidden widgets of the same name and returns null when there is no screen or no
    // match, so it can serve both as a condition to wait for and as the target of a click.
    template <typename T = QWidget>
    [[nodiscard]] T *visible(const QString &name) const {
        if (!screen()) return nullptr;
        for (T *found : screen()->findChildren<T *>(name))
            if (found->isVisible()) return found;
        return nullptr;
    }
    // A missing target is reported as a test failure here, before anything is dereferenced.
    static void click(QWidget *target) {
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }
    // Pass the deck already seen as `other` to wait for its replacement, since the old one may
    // still be visible for a while. The EXPECT does not stop the test, so callers assert on the
    // result themselves.
    FlashcardsWidget *waitForDeck(const FlashcardsWidget *other = nullptr) {
        FlashcardsWidget *deck = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                deck = page() ? page()->deck() : nullptr;
                return deck && deck != other && deck->isVisible();
            },
            kPatience));
        return deck;
    }
    // Turns every card with a tap and rates it with the tile that `slotFor` names.
    void rate(FlashcardsWidget &deck, const std::function<int(const QString &front)> &slotFor) {
        // Walks the list in step with the deck: a rating brings in the next card at once, so the
        // card on show is the one the loop has reached. The slot is a place in the row of tiles,
        // not a quality.
        for (const FlashcardItem &card : deck.flashcards()) {
            ASSERT_NE(deck.card(), nullptr);
            click(deck.card());
            ASSERT_TRUE(deck.isFlipped());
            click(deck.ratingButtons().at(slotFor(card.front)));
        }
    }
    AlertDialog *waitForDialog() {
        AlertDialog *dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // When several dialogs are open, the last in the list is taken.
                const QList<AlertDialog *> open = AlertDialog::openOn(screen());
                dialog = open.isEmpty() ? nullptr : open.last();
                return dialog != nullptr;
            },
            kPatience));
        return dialog;
    }
    static QStringList frontsOf(const FlashcardsWidget &deck) {
        QStringList fronts;
        for (const FlashcardItem &card : deck.flashcards()) fronts.append(card.front);
        // Sorted so that the tests compare which words are in the deck and do not depend on the
        // order in which it deals them.
        fronts.sort();
        return fronts;
    }
};

TEST_F(FlashcardsWindowTest, WordsAreReviewedToTheirXpAndTheMissedOneIsCrammedAgain) {
    const UserProfileState &profile = registry()->get<UserProfileCubit>().state();
    // A profile without a target language becomes an empty string, so the one assertion below
    // covers both a missing and an empty code.
    const QString target = profile.targetLanguageCode.value_or(QString());
    ASSERT_FALSE(target.isEmpty());

    // Nothing is hard yet: the cram deck is empty and its card leads back.
    router().go(FlashcardsArgs{true}.toLocation());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return visible(u"flashcardsEmpty"_s) != nullptr; }, kPatience));
    click(visible<QAbstractButton>(u"flashcardsEmptyBack"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return path() == u"/dashboard"_s; }, kPatience));

    QList<VocabularyWord> words;
    // Each pair makes one word: "Hund" and "dog" give the id "w-dog" and the example "Hund ist
    // hier. | The dog is here.", with the sentence and its translation on either side of the bar.
    for (const auto &[text, meaning] :
         {std::pair{u"Hund"_s, u"dog"_s}, {u"Haus"_s, u"house"_s}, {u"Apfel"_s, u"apple"_s}})
        words.append({.id = u"w-"_s + meaning,
                      .word = text,
                      .translation = meaning,
                      .cefrLevel = u"A1"_s,
                      .examples = {text + u" ist hier. | The "_s + meaning + u" is here."_s}});
    // The words go in through the repository, in the profile's own language pair, and the task is
    // finished before the page opens, so the deck finds them on its first load.
    ASSERT_TRUE(runTask(registry()->get<IVocabularyRepository>().enrollLessonVocabulary(
                            std::nullopt, profile.nativeLanguageCode, target, words))
                    .ok());

    router().go(locationOf(RoutePaths::kFlashcards));
    FlashcardsWidget *deck = waitForDeck();
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(frontsOf(*deck), (QStringList{u"Apfel"_s, u"Haus"_s, u"Hund"_s}));
    EXPECT_EQ(deck->counterText(), u"1 / 3"_s);
    // Only "Haus" gets the first tile, which reports quality 0. The other two get the third tile,
    // so "Haus" alone should turn up in the cram deck later.
    rate(*deck, [](const QString &front) { return front == u"Haus"_s ? 0 : 2; });

    AlertDialog *done = waitForDialog();
    ASSERT_NE(done, nullptr);
    auto *xp = done->findChild<QLabel *>(u"flashcardsCompletionXp"_s);
    ASSERT_NE(xp, nullptr);
    // The pattern is anchored at both ends, so the label must hold nothing but the gain: "+15 XP"
    // would capture 15. The amount itself is left open and just has to be above zero.
    const QRegularExpressionMatch gained =
        QRegularExpression(u"^\\+(\\d+) XP$"_s).match(xp->text());
    ASSERT_TRUE(gained.hasMatch()) << xp->text().toStdString();
    EXPECT_GT(gained.captured(1).toInt(), 0) << "the server grants the session's XP";
    click(done->findChild<QAbstractButton *>(u"finishButton"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return path() == u"/dashboard"_s; }, kPatience));

    // The missed word is the cram deck; another round starts over at its first card.
    router().go(FlashcardsArgs{true}.toLocation());
    FlashcardsWidget *cram = waitForDeck();
    ASSERT_NE(cram, nullptr);
    EXPECT_EQ(frontsOf(*cram), QStringList{u"Haus"_s});
    // The word is missed once more, and the next round is expected to deal it again.
    rate(*cram, [](const QString &) { return 0; });
    done = waitForDialog();
    ASSERT_NE(done, nullptr);
    click(done->findChild<QAbstractButton *>(u"reviewAgainButton"_s));
    // The new round is a new deck widget. Without `cram` as the one to leave out, the wait could
    // end at once on the finished deck.
    FlashcardsWidget *again = waitForDeck(cram);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(frontsOf(*again), QStringList{u"Haus"_s});
    EXPECT_EQ(again->counterText(), u"1 / 1"_s);
    // Starting another round must also close the completion dialog, or it would cover the new
    // deck.
    EXPECT_TRUE(AlertDialog::openOn(screen()).isEmpty());
}

}  // namespace
