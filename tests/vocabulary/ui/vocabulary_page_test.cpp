// The vocabulary page against the in-process stand-in: the learner's words load, search on the
// server, page with load more, show their details beside the list and in the narrow pager, and
// open the drill with the loaded words.
#include "vocabulary/ui/vocabulary_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "app/frame_fixture.h"
#include "data/vocabulary/amplify_vocabulary_repository.h"
#include "data/vocabulary/local_vocabulary_repository.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "support/fixed_time.h"
#include "support/local_cloud_fixture.h"
#include "support/test_database.h"
#include "ui/style/theme.h"
#include "ui/vamu_button.h"
#include "vocabulary/ui/frosted_card.h"
#include "vocabulary/ui/vocabulary_list.h"
#include "vocabulary/ui/vocabulary_pager.h"
#include "vocabulary/ui/vocabulary_style.h"
#include "vocabulary/ui/vocabulary_widget.h"
#include "vocabulary/ui/word_detail_view.h"
#include "vocabulary/vocabulary_fakes.h"
#include "vocabulary/vocabulary_practice_request.h"
#include "vocabulary/word_list_cubit.h"

using namespace Qt::StringLiterals;

namespace {

// Reduces words to their texts, so a failed comparison prints two readable lists.
QStringList textsOf(const QList<VocabularyWord> &words) {
    QStringList texts;
    for (const VocabularyWord &w : words) texts.append(w.word);
    return texts;
}

class VocabularyPageTest : public FrameFixture {
protected:
    // The profile is stored before the sign-in, and the router is built after both. The dashboard
    // lies under the vocabulary page on the stack, so going back has somewhere to lead and the
    // drill becomes the third entry.
    void SetUp() override {
        storeFinishedProfile(u"de"_s);
        signIn();
        router = std::make_unique<AppRouter>(bloc, profile, locationOf(RoutePaths::kDashboard));
        router->push(locationOf(RoutePaths::kVocabulary));
    }
    void TearDown() override {
        // The page holds a pointer to the cubit, so it goes first and cannot hear from a cubit
        // that is closing.
        page.reset();
        cubit.close();
    }

    // Words "Wort00" ... in the learner's cloud list, each with an example and a level.
    void enrol(int count) {
        QList<VocabularyWord> words;
        for (int i = 0; i < count; ++i) {
            // Padding to two digits keeps the texts in number order and makes the search
            // countable: of 25 words, "wort1" begins just Wort10 to Wort19, while Wort01 does not
            // match.
            const QString number = u"%1"_s.arg(i, 2, 10, QChar(u'0'));
            words.append({.id = u"w-"_s + number,
                          .word = u"Wort"_s + number,
                          .translation = u"word "_s + number,
                          .partOfSpeech = u"noun"_s,
                          .cefrLevel = u"A1"_s,
                          .examples = {u"Das Wort"_s + number + u". | The word."_s}});
        }
        // Goes straight to the cloud and not through the cubit, so it has to run before open()
        // starts the load. The language pair, native then target, must be the one the cubit asks
        // for.
        ASSERT_TRUE(
            runTask(cloudWords.enrollLessonVocabulary(std::nullopt, u"en"_s, u"de"_s, words)).ok());
    }

    // The width decides the layout: 1100 gives the list with details beside it, 700 the pager. The
    // load is merely started here, so a test has to wait with loadedWith before it looks at any
    // words.
    void open(int width) {
        page = std::make_unique<VocabularyPage>(
            VocabularyPageServices{&cubit, &tts, *router, u"de"_s, u"en"_s, QString()});
        page->resize(width, 900);
        page->show();
        cubit.loadWords();
    }
    // Asks the cubit and the panel together, because the state can be ready before the page has
    // placed or updated its panel. Until both agree on the count the answer is false, which makes
    // it fit for polling.
    bool loadedWith(int count, bool hasMore) {
        const auto *loaded = cubit.state().asLoaded();
        return loaded && loaded->words.size() == count && loaded->hasMore == hasMore &&
               page->panel() && page->panel()->filteredWords().size() == count;
    }
    // Can be null, for one while the narrow pager is showing a word, so waits test the pointer
    // first.
    VocabularyListView *list() { return page->findChild<VocabularyListView *>(u"wordList"_s); }
    // There may be more than one detail view under the page, and this picks the one not hidden.
    // Call it again after each turn or click, as the visible view may be another one by then.
    WordDetailView *details() {
        for (WordDetailView *view : page->findChildren<WordDetailView *>())
            if (view->isVisibleTo(page.get())) return view;
        return nullptr;
    }
    void clickRow(int row) {
        VocabularyListView *view = list();
        ASSERT_NE(view, nullptr);
        const QModelIndex index = view->model()->index(row, 0);
        // The row has to be scrolled into view before its rectangle is read, since that rectangle
        // follows the scroll position. Row 20 of a long list would otherwise lie outside the area
        // that can be clicked.
        view->scrollTo(index);
        const QRect box = view->visualRect(index);
        // The left of the row: the speaker sits on the right of a card.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          QPoint(box.left() + 30, box.center().y()));
    }

    // The order of the members matters: the client comes from the cloud, the repositories from the
    // client and the database, and the cubit from the repositories. Destruction runs the other
    // way, so the page and the router go before what they refer to.
    LocalCloudFixture cloud;
    std::unique_ptr<HttpGraphQLClient> client = cloud.makeClient(u"learner-1"_s);
    AmplifyVocabularyRepository cloudWords{*client};
    TestDatabase device{u"learner-1"_s};
    FixedClock clock{DateTime::local(2026, 3, 7, 9, 0)};
    LocalVocabularyRepository local{device.database, clock};
    ScriptedTts tts;
    // Stands in for the timer behind the search field, so a test decides when the pause after
    // typing is over.
    ManualTime searchTimers;
    VocabularyCubit cubit{cloudWords, local, tts, u"de"_s, u"en"_s, searchTimers};
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<VocabularyPage> page;
};

TEST_F(VocabularyPageTest, TheListLoadsShowsDetailsBesideItPagesAndOpensTheDrill) {
    enrol(25);
    open(1100);
    // A page of the list holds twenty words, so 25 load as 20 with more to come and then as 25
    // with nothing left. On a time-out the message prints the state the cubit was stuck in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loadedWith(20, true); }, 10000))
        << cubit.state().toString().toStdString();
    VocabularyWidget *panel = page->panel();
    EXPECT_TRUE(panel->isTwoPane());
    EXPECT_EQ(list()->model()->rowCount(), 21) << "twenty words and the load-more row";
    // The first word is selected at once and its details stand beside the list.
    ASSERT_TRUE(panel->selectedWord());
    EXPECT_EQ(*panel->selectedWord(), panel->filteredWords().first());
    ASSERT_NE(details(), nullptr);
    EXPECT_EQ(details()->word(), panel->filteredWords().first());
    // With the list in view there is nothing to go back to, so the details have no back button.
    EXPECT_EQ(details()->findChild<QToolButton *>(u"backToListButton"_s), nullptr);

    clickRow(2);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return details() && details()->word() == panel->filteredWords()[2]; }));
    EXPECT_EQ(*panel->selectedWord(), panel->filteredWords()[2]);

    // The words fill rows 0 to 19, so row 20 is the one that loads more.
    clickRow(20);  // load more
    ASSERT_TRUE(QTest::qWaitFor([&] { return loadedWith(25, false); }, 10000));
    // The same object must still be there, because the selection lives in the panel and would be
    // lost with it.
    EXPECT_EQ(page->panel(), panel) << "load more keeps the panel";
    EXPECT_EQ(list()->model()->rowCount(), 25) << "no load-more row after the last page";
    EXPECT_EQ(*panel->selectedWord(), panel->filteredWords()[2]) << "the selection stays";

    VamuButton *practice = page->practiceButton();
    ASSERT_TRUE(practice->isVisible());
    ASSERT_TRUE(practice->isEnabled());
    QTest::mouseClick(practice, Qt::LeftButton);
    // Dashboard, vocabulary page and drill.
    EXPECT_EQ(router->stack().size(), 3);
    EXPECT_EQ(AppLocation::path(router->top().location),
              QString::fromUtf16(kVocabularyPracticePath));
    ASSERT_TRUE(router->top().match);
    // Checked before the value is read, because a variant of another type would quietly yield a
    // default request.
    ASSERT_TRUE(router->top().match->extra.canConvert<VocabularyPracticeRequest>());
    const auto request = router->top().match->extra.value<VocabularyPracticeRequest>();
    // The drill gets all 25 words, including those from the second load, in the order in which the
    // cubit holds them.
    EXPECT_EQ(textsOf(request.words), textsOf(cubit.state().asLoaded()->words));
    EXPECT_EQ(request.targetLanguage, u"de"_s);
    EXPECT_EQ(request.nativeLanguage, u"en"_s);
}

TEST_F(VocabularyPageTest, ASearchGoesToTheServerAndPracticeTakesOnlyTheWordsFound) {
    enrol(25);
    open(1100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loadedWith(20, true); }, 10000));
    auto *search = page->findChild<QLineEdit *>(u"vocabularySearch"_s);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->placeholderText(), Transloco::tr("vocabulary.search_short"));
    search->setFocus();
    // Typed in lower case although the words begin with a capital, so the match must ignore case.
    QTest::keyClicks(search, u"wort1"_s);
    // The panel keeps the owner's words until the owner has new ones.
    EXPECT_EQ(page->panel()->filteredWords().size(), 20);
    // The search goes out once typing has rested for this long. Advancing the manual timer makes
    // it due at once, and only the answer has to be waited for.
    searchTimers.advance(VocabularyCubit::kSearchDebounce);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loadedWith(10, false); }, 10000))
        << cubit.state().toString().toStdString();
    for (const VocabularyWord &word : page->panel()->filteredWords())
        EXPECT_TRUE(word.word.startsWith(u"Wort1"_s)) << word.word.toStdString();
    // The panel placed for the words found shows what was searched, and the keyboard is back
    // in its field.
    search = page->findChild<QLineEdit *>(u"vocabularySearch"_s);
    // The field is looked up anew because the earlier pointer belongs to the panel from before the
    // search.
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->text(), u"wort1"_s);
    EXPECT_EQ(page->focusWidget(), search);

    QTest::mouseClick(page->practiceButton(), Qt::LeftButton);
    EXPECT_EQ(AppLocation::path(router->top().location),
              QString::fromUtf16(kVocabularyPracticePath));
    ASSERT_TRUE(router->top().match);
    // Ten and not 25: the drill follows the search result, not the learner's whole list.
    EXPECT_EQ(router->top().match->extra.value<VocabularyPracticeRequest>().words.size(), 10);
}

TEST_F(VocabularyPageTest, TheNarrowPagerOpensOnTheFirstWordAndSwipesAndGoesBackToTheList) {
    enrol(3);
    open(700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loadedWith(3, false); }, 10000));
    VocabularyWidget *panel = page->panel();
    EXPECT_FALSE(panel->isTwoPane());
    auto *dots = page->findChild<VocabularyPageDots *>();
    ASSERT_NE(dots, nullptr);
    // One dot for each word, with the current one counted from zero.
    EXPECT_EQ(dots->count(), 3);
    EXPECT_EQ(dots->current(), 0);
    EXPECT_EQ(page->findChild<QLineEdit *>(u"vocabularySearch"_s), nullptr) << "no search field";
    ASSERT_NE(details(), nullptr);
    EXPECT_EQ(details()->word().word, u"Wort00"_s);

    // A swipe to the left turns to the next word.
    auto *pager = page->findChild<VocabularyDetailPager *>();
    // The swipe begins on a card inside the page, where a finger would land, so the pager has to
    // notice it through its child.
    QWidget *surface = pager->pageView()->findChild<QWidget *>(u"heroCard"_s);
    ASSERT_NE(surface, nullptr);
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(200, 40));
    // The pointer ends 120 pixels to the left and 4 lower, which is plainly sideways. There is no
    // move event between press and release, so the two end points have to be enough.
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(80, 44));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return details() && details()->word().word == u"Wort01"_s; }));
    EXPECT_EQ(panel->currentPage(), 1);
    EXPECT_EQ(panel->selectedWord()->word, u"Wort01"_s);

    // Taken from the view that is visible now, as the swipe has brought in the details of another
    // word.
    auto *back = details()->findChild<QToolButton *>(u"backToListButton"_s);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->accessibleName().isEmpty());
    QTest::mouseClick(back, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list() && list()->isVisible(); }));
    // In the narrow layout the selection is what opens the pager, so going back to the list has to
    // clear it.
    EXPECT_FALSE(panel->selectedWord());
    auto *search = page->findChild<QLineEdit *>(u"vocabularySearch"_s);
    ASSERT_NE(search, nullptr);
    // The narrow list has room for the longer prompt, so its key differs from the one used beside
    // the details.
    EXPECT_EQ(search->placeholderText(), Transloco::tr("vocabulary.search_words"));

    clickRow(2);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return details() && details()->word().word == u"Wort02"_s; }));
    // The row clicked is also the page the pager opens on. The dots are looked up again because
    // the pager has been closed in between.
    EXPECT_EQ(page->findChild<VocabularyPageDots *>()->current(), 2);
}

TEST_F(VocabularyPageTest, TheKeyboardChoosesWordsPagesAndComesBack) {
    enrol(3);
    open(1100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loadedWith(3, false); }, 10000));
    // Qt gives the keyboard focus to widgets of the active window alone, so the focus checks below
    // depend on this.
    page->activateWindow();
    auto *search = page->findChild<QLineEdit *>(u"vocabularySearch"_s);
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->hasFocus(); }));
    // The first word is already selected, so two steps down reach row 2, which is Wort02, and
    // Return chooses it.
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Return);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return details() && details()->word().word == u"Wort02"_s; }));

    // Narrower than two panes: the pager opens; Enter on a card and Space on "back".
    page->resize(700, 900);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->panel()->isTwoPane(); }));
    auto *dots = page->findChild<VocabularyPageDots *>();
    ASSERT_NE(dots, nullptr);
    // The choice made in the list survives the change of layout: the pager opens on page 2 and not
    // on the first word.
    EXPECT_EQ(dots->current(), 2);
    dots->setFocus();
    // The dots take the arrow keys themselves, and Left turns from page 2 to page 1.
    QTest::keyClick(dots, Qt::Key_Left);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return details() && details()->word().word == u"Wort01"_s; }));
    auto *back = details()->findChild<QToolButton *>(u"backToListButton"_s);
    back->setFocus();
    QTest::keyClick(back, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list() && list()->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->hasFocus(); }));
    EXPECT_EQ(list()->currentIndex().row(), 1) << "the list comes back on the word left";
    // This is the keypad's Enter, a different key code from the Return used above, and both have
    // to open the word.
    QTest::keyClick(list(), Qt::Key_Enter);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return details() && details()->word().word == u"Wort01"_s; }));
}

TEST_F(VocabularyPageTest, NoWordsShowTheEmptyTextAndADisabledPractice) {
    open(1100);
    // Having no words is a loaded state with a count of zero, not an error, so the same wait works
    // here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loadedWith(0, false); }, 10000));
    auto *empty = page->findChild<QLabel *>(u"noWordsFound"_s);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), Transloco::tr("vocabulary.no_words_found"));
    // The button keeps its place and is just disabled, unlike the case without a learning profile
    // below, where it is hidden.
    EXPECT_TRUE(page->practiceButton()->isVisible());
    EXPECT_FALSE(page->practiceButton()->isEnabled());
}

TEST_F(VocabularyPageTest, WithoutALearningProfileThePageSaysSoAndOffersNoPractice) {
    // There is no cubit here, so the page has to live on the message alone and must not reach for
    // any words. Nothing is loaded, and the text can be checked without waiting.
    page = std::make_unique<VocabularyPage>(VocabularyPageServices{
        nullptr, &tts, *router, QString(), QString(), u"Learning profile not configured."_s});
    page->show();
    auto *error = page->findChild<QLabel *>(u"vocabularyError"_s);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), u"Error: Learning profile not configured."_s);
    EXPECT_FALSE(page->practiceButton()->isVisible());

    // The back arrow pops the page.
    QTest::mouseClick(page->findChild<QToolButton *>(u"vocabularyBack"_s), Qt::LeftButton);
    // The vocabulary page was pushed over the dashboard in SetUp, so one pop uncovers it.
    EXPECT_EQ(AppLocation::path(router->location()), RoutePaths::kDashboard.toString());
}

}  // namespace

// The page names its colour to the cards below only while it paints nothing else: the dark
// screen colour, and in the light theme no colour while its picture shows.
TEST_F(VocabularyPageTest, ThePageNamesItsPlainColourToTheCardsOnlyWhileItShowsNoPicture) {
    enrol(3);
    open(1100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loadedWith(3, false); }, 10'000));
    // The theme is one object for the whole process, so its setting is kept here and put back at
    // the end for the tests that follow.
    const bool wasDark = Theme::isDark();
    Theme::instance().setDark(true);
    // Read straight after the switch with no wait between, so the page has to update the property
    // while setDark is still running.
    EXPECT_EQ(page->property(FrostedCard::kPlainGround).value<QColor>(),
              VocabularyStyle::kDarkScreen);
    Theme::instance().setDark(false);
    // Makes sure that the picture really is showing, as the next check would mean little without
    // it.
    ASSERT_TRUE(page->showsBackgroundImage());
    // An invalid colour is how "none" is told: a property that is unset or holds no colour
    // converts to one.
    EXPECT_FALSE(page->property(FrostedCard::kPlainGround).value<QColor>().isValid());
    Theme::instance().setDark(wasDark);
}
