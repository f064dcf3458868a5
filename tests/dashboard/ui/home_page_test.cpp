// The landing page as a visitor sees it, driven with real key and mouse events: its sections,
// the arrival scroll, the ways in, the widths it changes at and the keyboard.
#include "dashboard/ui/home_page.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/ui/footer.h"
#include "app/ui/frame_view_fixture.h"
#include "app/ui/header.h"
#include "dashboard/home_cubit.h"
#include "dashboard/ui/home_sections.h"
#include "support/account_fakes.h"
#include "ui/frame_button.h"
#include "ui/motion.h"

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

namespace {

// Listed from top to bottom. The first test walks the list and expects each section further down
// than the one before it.
const QStringList kSections = {u"heroSection"_s,         u"languagesSection"_s,
                               u"featuresSection"_s,     u"howItWorksSection"_s,
                               u"testimonialsSection"_s, u"ctaSection"_s};

// Drives a real page over a real cubit. The session, profile, theme and router come from the frame
// fixture, and each test starts signed out as a visitor.
class HomePageTest : public FrameViewFixture {
protected:
    HomePageTest() : cubit({&bloc, &profile, &theme, &guests}, router, time, random) { signOut(); }

    // Builds the page with a real top bar and footer and shows it at the given size. The caller
    // owns the page, so a test decides when it is destroyed, which matters where a manual clock is
    // installed.
    std::unique_ptr<HomePage> open(std::optional<QString> section = std::nullopt,
                                   QSize size = {1440, 900}) {
        HomeFrame frame{
            .makeHeader = [this](std::function<void(const QString &)> scroll) -> QWidget * {
                // The page passes in its own scroll function, which is how the top bar's items can
                // move a page that the header knows nothing about.
                return new Header(services(), {.onNavigateToSection = std::move(scroll)});
            },
            .makeFooter = [this]() -> QWidget * { return new Footer(services()); }};
        auto page = std::make_unique<HomePage>(cubit, std::move(frame), std::move(section));
        page->resize(size);
        page->show();
        QCoreApplication::processEvents();
        return page;
    }

    // Measured within the scrolled content and not in the window, so it does not change while
    // scrolling and can be compared with the scroll bar's value. A missing section gives -1.
    static int topOf(const HomePage &page, const QString &name) {
        QWidget *view = page.findChild<QWidget *>(name);
        return view ? view->mapTo(page.scrollArea()->widget(), QPoint(0, 0)).y() : -1;
    }

    static int scrolled(const HomePage &page) {
        return page.scrollArea()->verticalScrollBar()->value();
    }

    QString location() const { return AppLocation::text(router.location()); }

    // Declared before the cubit, as is the random source, because members are built in the order
    // of their declaration and the cubit's constructor receives both.
    FakeGuestSessions guests;
    // A fixed seed gives the same random choices on each run.
    SeededRandomSource random{7};
    HomeCubit cubit;
};

TEST_F(HomePageTest, AVisitorSeesTheTopBarTheHeroEverySectionAndTheFooterInOrder) {
    auto page = open();
    // Starts at -1, the value topOf() gives for a missing view, so the top bar passes at 0 and a
    // missing one could not.
    int previous = -1;
    for (const QString &name : QStringList{u"header"_s} + kSections) {
        SCOPED_TRACE(name.toStdString());
        QWidget *view = page->findChild<QWidget *>(name);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isVisible());
        EXPECT_GT(topOf(*page, name), previous);
        previous = topOf(*page, name);
    }
    Footer *footer = page->findChild<Footer *>();
    ASSERT_NE(footer, nullptr);
    EXPECT_GT(footer->mapTo(page->scrollArea()->widget(), QPoint()).y(), previous);
    EXPECT_EQ(page->findChild<QWidget *>(u"languageGrid"_s)->findChildren<FrameButton *>().size(),
              11);
    EXPECT_EQ(page->findChildren<QWidget *>(u"testimonialCard"_s).size(), 3);
    EXPECT_TRUE(page->hero()->picture()->isVisible());
    EXPECT_EQ(page->hero()->picture()->language(), cubit.state().shownLanguage());

    // A card's icon, title and text stand one below the other.
    for (const QString &grid : {u"featureGrid"_s, u"testimonialGrid"_s}) {
        // Just the direct children of the grid are cards, and just those of a card are its parts.
        // Widgets nested deeper would upset the order by height.
        for (QWidget *card : page->findChild<QWidget *>(grid)->findChildren<QWidget *>(
                 Qt::FindDirectChildrenOnly)) {
            QList<QWidget *> parts = card->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
            // Children come in the order they were added, which need not be their order on screen,
            // so they are sorted by their y first.
            std::sort(parts.begin(), parts.end(),
                      [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
            for (qsizetype i = 1; i < parts.size(); ++i)
                EXPECT_GE(parts[i]->y(), parts[i - 1]->geometry().bottom()) << grid.toStdString();
            EXPECT_LE(parts.last()->geometry().bottom(), card->height());
        }
    }
}

TEST_F(HomePageTest, TheFooterSitsAtTheBottomOfAWindowTallerThanTheContent) {
    auto page = open(std::nullopt, {1440, 9000});
    Footer *footer = page->findChild<Footer *>();
    ASSERT_NE(footer, nullptr);
    // The footer's lower edge has to meet the page's exactly, so the spare height goes above the
    // footer and not below it.
    EXPECT_EQ(footer->mapTo(page.get(), QPoint()).y() + footer->height(), page->height());
}

TEST_F(HomePageTest, ASectionAskedForOnArrivalIsScrolledToOnce) {
    auto page = open(u"features"_s);
    // The position is compared as soon as it is above zero, so the test counts on a jump and not
    // on a glide.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scrolled(*page) > 0; }, 3000));
    EXPECT_EQ(scrolled(*page), topOf(*page, u"featuresSection"_s));

    // The same name again scrolls nowhere; another one does.
    page->scrollArea()->verticalScrollBar()->setValue(0);
    page->setSection(u"features"_s);
    QTest::qWait(50);
    EXPECT_EQ(scrolled(*page), 0);
    page->setSection(u"how-it-works"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scrolled(*page) > 0; }, 3000));
    EXPECT_EQ(scrolled(*page), topOf(*page, u"howItWorksSection"_s));

    // The top bar's items scroll on "/home"; "hero" goes back to the top.
    router.go(locationOf(RoutePaths::kHome));
    EXPECT_TRUE(page->scrollToSection(u"hero"_s));
    // The top bar lies in the scrolled content too, so going back to the hero leaves the bar's
    // height scrolled and does not end at 0.
    EXPECT_EQ(scrolled(*page), topOf(*page, u"heroSection"_s)) << "just below the top bar";
    EXPECT_TRUE(page->scrollToSection(u"languages"_s));
    EXPECT_EQ(scrolled(*page), topOf(*page, u"languagesSection"_s));
}

TEST_F(HomePageTest, ASectionThatCannotBeScrolledToIsTriedSixtyOneTimes) {
    // With a manual clock the fifteen seconds of retries pass without waiting. The inner block
    // destroys the page before the clock is taken away, since the page's timing depends on it.
    Motion::ManualClock clock;
    Motion::setClockForTesting(&clock);
    {
        auto page = open(u"testimonials"_s);
        // Advancing by nothing runs what is already due, which is the first attempt.
        clock.advance(milliseconds(0));
        EXPECT_EQ(page->scrollAttempts(), 1);
        // Sixty retries at 250 ms each, together with the first attempt, make 61. The further 5000
        // ms would leave room for 20 more if the page went on.
        for (int retry = 0; retry < 60; ++retry) clock.advance(milliseconds(250));
        EXPECT_EQ(page->scrollAttempts(), 61);
        clock.advance(milliseconds(5000));
        EXPECT_EQ(page->scrollAttempts(), 61) << "no retry after the sixtieth";
        EXPECT_EQ(scrolled(*page), 0);
    }
    Motion::setClockForTesting(nullptr);
}

TEST_F(HomePageTest, EveryStartActionEntersTheWelcomeFlow) {
    const struct {
        const char *name;
        QString button;
        QString location;
    } rows[] = {
        {"hero start", u"heroStart"_s, u"/welcome"_s},
        {"Spanish card", u"languageCard_es"_s, u"/welcome?target=es"_s},
        {"Japanese card", u"languageCard_ja"_s, u"/welcome?target=ja"_s},
        {"call to action", u"ctaButton"_s, u"/welcome"_s},
        {"sign in", u"heroSignIn"_s, u"/login"_s},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the root, so the expected location cannot be left over from the row
        // before.
        router.go(locationOf(RoutePaths::kRoot));
        auto page = open();
        auto *button = page->findChild<QAbstractButton *>(row.button);
        ASSERT_NE(button, nullptr);
        // Most of these buttons lie below the visible part of the page, and a mouse event should
        // reach them where a visitor could click.
        page->scrollArea()->ensureWidgetVisible(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return location() == row.location; }, 3000))
            << location().toStdString();
    }
    EXPECT_EQ(theme.state().themeMode, ThemeMode::Light);
}

TEST_F(HomePageTest, ASignedInLearnerIsSentHome) {
    // The profile is stored before the sign-in, so the learner counts as finished from the start
    // and is not sent through the welcome flow.
    storeFinishedProfile();
    signIn();
    router.go(locationOf(RoutePaths::kHome));
    auto page = open();
    QTest::mouseClick(page->findChild<QAbstractButton *>(u"heroStart"_s), Qt::LeftButton);
    // Checked without a wait, unlike the visitor's rows: a signed-in learner is sent on during the
    // click itself.
    EXPECT_EQ(location(), u"/dashboard"_s);
    router.go(locationOf(RoutePaths::kHome));
    auto again = open();
    auto *card = again->findChild<QAbstractButton *>(u"languageCard_fr"_s);
    again->scrollArea()->ensureWidgetVisible(card);
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    // The language card leads to adding a language here, and the location carries no target,
    // unlike the visitor's "/welcome?target=es".
    EXPECT_EQ(location(), u"/add-language"_s);
    EXPECT_EQ(guests.clears, 0);
}

TEST_F(HomePageTest, TheLayoutChangesAtItsWidths) {
    // Each limit is tested on both sides. From 1200 to 1199 the languages drop from 4 columns to
    // 3, from 1100 to 1099 the features from 3 to 2. At 599 the languages reach one column and the
    // steps leave their row.
    const struct {
        int width;
        int languages;
        int features;
        bool stepsInARow;
    } rows[] = {{1200, 4, 3, true}, {1199, 3, 3, true}, {1100, 3, 3, true}, {1099, 3, 2, true},
                {900, 3, 2, true},  {899, 2, 2, true},  {700, 2, 2, true},  {699, 2, 1, true},
                {600, 2, 1, true},  {599, 1, 1, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.width);
        EXPECT_EQ(HomeSections::languageColumns(row.width), row.languages);
        EXPECT_EQ(HomeSections::featureColumns(row.width), row.features);
        EXPECT_EQ(StepsRow::isRowAt(row.width), row.stepsInARow);
    }

    // The hero's picture stands beside the text from 1024 px of width on.
    auto page = open(std::nullopt, {1023, 800});
    EXPECT_FALSE(page->hero()->isWide());
    EXPECT_FALSE(page->hero()->picture()->isVisible());
    // The same page is resized by one pixel, so the switch has to happen on a live page and not
    // just when it is built.
    page->resize(1024, 800);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->hero()->isWide());
    EXPECT_TRUE(page->hero()->picture()->isVisible());

    // A band's grid gets the window less the band's sides: 1248 px leave 1200 for 4 columns.
    page->resize(1248, 800);
    QCoreApplication::processEvents();
    const auto cards = page->findChild<QWidget *>(u"languageGrid"_s)->findChildren<FrameButton *>();
    ASSERT_EQ(cards.size(), 11);
    // Four columns put cards 0 to 3 in the first row and start the second with card 4.
    EXPECT_EQ(cards[3]->y(), cards[0]->y());
    EXPECT_GT(cards[4]->y(), cards[0]->y());
    EXPECT_EQ(cards[0]->height(), 320);
}

TEST_F(HomePageTest, TheKeyboardReachesAndPressesEveryControl) {
    auto page = open();
    // Qt reports a focus widget just for the active window. Without this step focusWidget() could
    // be null in the loop below.
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    QList<QAbstractButton *> buttons = page->findChildren<QAbstractButton *>();
    buttons.removeIf([](QAbstractButton *button) {
        return !button->isVisible() || button->focusPolicy() == Qt::NoFocus;
    });
    // Guards against a filter that removes nearly everything, after which the checks below would
    // pass with nothing to test.
    ASSERT_GT(buttons.size(), 15);
    QSet<QWidget *> reached;
    page->findChild<QWidget *>(u"heroStart"_s)->setFocus(Qt::TabFocusReason);
    // Twice as many presses as buttons leave room for stops that are not buttons and for the way
    // round past the end of the page.
    for (qsizetype press = 0; press < 2 * buttons.size(); ++press) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (QAbstractButton *button : buttons) {
        EXPECT_TRUE(reached.contains(button)) << button->objectName().toStdString();
        // Fails just when both are empty: a visible text is name enough, and a button with an icon
        // alone needs an accessible name.
        EXPECT_FALSE(button->accessibleName().isEmpty() && button->text().isEmpty())
            << "a name for screen readers: " << button->objectName().toStdString();
    }

    // A focused card shows its ring and takes Enter; the call to action takes Space.
    auto *card = page->findChild<QAbstractButton *>(u"languageCard_de"_s);
    page->scrollArea()->ensureWidgetVisible(card);
    // The focus is moved away before the first picture is taken, so the two pictures differ by the
    // focus and not by chance.
    page->findChild<QWidget *>(u"heroStart"_s)->setFocus(Qt::OtherFocusReason);
    const QImage plain = card->grab().toImage();
    card->setFocus(Qt::TabFocusReason);
    EXPECT_NE(card->grab().toImage(), plain) << "the focus ring shows";
    QTest::keyClick(card, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return location() == u"/welcome?target=de"_s; }, 3000));

    // The Enter press above has left the location at the welcome flow. Starting again from the
    // root shows that the next change comes from the Space key.
    router.go(locationOf(RoutePaths::kRoot));
    auto cta = page->findChild<QAbstractButton *>(u"ctaButton"_s);
    cta->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cta, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return location() == u"/welcome"_s; }, 3000));
}

TEST_F(HomePageTest, AtRestOnlyTheHeroRotationWaitsAndTheCardFadesOnlyOnAChange) {
    // Two clocks are at work: this one drives the animations, while the fixture's time drives the
    // cubit's rotation. That lets the test turn the picture and then step through its fade
    // separately.
    Motion::ManualClock clock;
    Motion::setClockForTesting(&clock);
    // The fade needs motion switched on, so this comes before the page is built. The setting is
    // global and is put back at the end.
    Motion::setReduced(false);
    {
        auto page = open();
        EXPECT_TRUE(cubit.isRotating()) << "the hero's turn";
        EXPECT_FALSE(page->isScrolling());
        HeroPictureCard *picture = page->hero()->picture();
        EXPECT_FALSE(picture->isFading());
        // A graphics effect makes Qt draw the widget through an off-screen image each time, so
        // none may be left on at rest.
        for (QWidget *view : page->findChildren<QWidget *>())
            EXPECT_EQ(view->graphicsEffect(), nullptr) << view->objectName().toStdString();

        time.advance(HomeCubit::kRotation);
        // One rotation interval moves the hero from item 0 to item 1.
        EXPECT_EQ(picture->language(), cubit.state().heroItems.at(1));
        EXPECT_TRUE(picture->isFading());
        // One millisecond short of the 800 the fade lasts. The next 17 bring the clock to 816.
        clock.advance(milliseconds(799));
        EXPECT_TRUE(picture->isFading());
        clock.advance(milliseconds(17));  // the first frame past 800 ms ends it
        EXPECT_FALSE(picture->isFading());

        // Hiding the page has to stop the cubit's timer as well, although the cubit belongs to the
        // fixture and outlives the page.
        page->hide();
        EXPECT_FALSE(cubit.isRotating()) << "no turns while the page is not shown";
    }
    Motion::setReduced(true);
    Motion::setClockForTesting(nullptr);
}

}  // namespace
