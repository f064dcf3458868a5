/*
 * Drives a router through `go`, `push` and `pop` and checks what the host makes of it: which page
 * widgets exist, which one shows, where a page stands on its way and what is painted meanwhile.
 * Screens come from factories registered by route; a known route without one shows a
 * `PlaceholderPage` carrying its path. Motion runs on a clock moved by hand, so positions and
 * colours can be asked for at exact moments. That clock and the reduced-motion switch are
 * process-wide and have to be put back, because tests without a clock expect a page change to be
 * complete at once. The last fixture opens the application's own tutor routes.
 */
#include "frame/ui/navigation_host.h"

#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

#include "account/user_context_service.h"
#include "app/frame_fixture.h"
#include "app/ui/app_routes.h"
#include "frame/router/app_router.h"
#include "frame/service_registry.h"
#include "frame/ui/placeholder_page.h"
#include "support/account_fakes.h"
#include "support/practice_fakes.h"
#include "ui/motion.h"
#include "ui/ui_test_support.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A page-scoped holder that tells what happened to it.
class ProbeHolder final : public QObject {
public:
    // Keeps a reference, so the list has to outlive the holder, which still writes to it while
    // being destroyed.
    explicit ProbeHolder(QStringList &events) : _events(events) {}
    ~ProbeHolder() override { _events.append(u"holder deleted"_s); }
    // The destructor does not call this, so the event appears only if the page's scope closes the
    // holder before deleting it.
    void close() { _events.append(u"holder closed"_s); }

private:
    QStringList &_events;
};

class NavigationHostTest : public FrameFixture {
protected:
    NavigationHostTest() : router(bloc, profile) {
        routes.add(RoutePaths::kListening.toString(), [this](const RouteMatch &match,
                                                             RouteContext &, PageScope &scope) {
            // The scope takes the holder over, while the screen goes back to the host as a bare
            // pointer. Both report to one list, which makes their order of deletion readable.
            scope.own(std::make_unique<ProbeHolder>(events));
            auto *screen = new QLabel(SessionArgs::from(match).sessionId.value_or(QString()));
            QObject::connect(screen, &QObject::destroyed,
                             [this] { events.append(u"screen deleted"_s); });
            return screen;
        });
        routes.add(RoutePaths::kVocabulary.toString(),
                   [](const RouteMatch &, RouteContext &, PageScope &) -> QWidget * {
                       // Besides testing failure, this route serves the sliding tests, where the
                       // page's content does not matter: an error page moves like any other.
                       throw StateError(u"the word list is unavailable"_s);
                   });
    }

    // Empty when the screen is no placeholder. On an error page `route()` holds the title, such as
    // `Page not found`, instead of a path.
    QString shownRoute(NavigationHost &host) {
        auto *placeholder = qobject_cast<PlaceholderPage *>(host.currentScreen());
        return placeholder ? placeholder->route() : QString();
    }

    AppRouter router;
    ServiceRegistry registry;
    RouteFactories routes;
    QStringList events;
};

TEST_F(NavigationHostTest, PagesFollowTheStackAndKeepTheirWidgetWhileCovered) {
    NavigationHost host(router, routes, RouteContext{registry, router});
    host.resize(800, 600);
    host.show();
    EXPECT_EQ(shownRoute(host), u"/"_s);
    // A `QPointer` turns null when its widget is deleted, which tells a covered page, hidden but
    // alive, from one that is gone.
    QPointer<QWidget> root = host.currentScreen();

    router.push(SettingsArgs{u"storage"_s}.toLocation());
    EXPECT_EQ(shownRoute(host), u"/settings"_s);
    EXPECT_EQ(host.pageCount(), 2);
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->isVisible());

    router.pop();
    EXPECT_EQ(host.currentScreen(), root.data());
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(host.pageCount(), 1);

    // Unlike `push`, `go` replaces the stack, so the root page is deleted rather than covered.
    router.go(locationOf(RoutePaths::kRoadmap));
    EXPECT_EQ(shownRoute(host), u"/roadmap"_s);
    EXPECT_TRUE(root.isNull());
}

TEST_F(NavigationHostTest, APagesHoldersCloseAfterItsScreenGoes) {
    NavigationHost host(router, routes, RouteContext{registry, router});
    router.push(SessionArgs{u"s-1"_s}.toLocation(RoutePaths::kListening));
    auto *screen = qobject_cast<QLabel *>(host.currentScreen());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->text(), u"s-1"_s);
    EXPECT_TRUE(events.isEmpty());
    router.pop();
    // A screen may use its holders up to its own end, so it has to go first. The holder is then
    // closed while still whole, and deleted last.
    EXPECT_EQ(events, (QStringList{u"screen deleted"_s, u"holder closed"_s, u"holder deleted"_s}));
}

// The exception ends up as a page with a fixed title, and its message goes into the detail label.
// An unknown path takes another way and has its own title.
TEST_F(NavigationHostTest, AFailingFactoryShowsAnErrorPageInsteadOfEndingTheProgram) {
    NavigationHost host(router, routes, RouteContext{registry, router});
    router.go(locationOf(RoutePaths::kVocabulary));
    auto *page = qobject_cast<PlaceholderPage *>(host.currentScreen());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->route(), u"This page could not be opened"_s);
    EXPECT_TRUE(page->findChild<QLabel *>(u"placeholderDetail"_s)
                    ->text()
                    .contains(u"the word list is unavailable"));
    router.go(AppLocation::fromText(u"/no/such/page"_s));
    EXPECT_EQ(shownRoute(host), u"Page not found"_s);
}

TEST_F(NavigationHostTest, APushedPageSlidesInAndAPoppedOneSlidesOut) {
    Motion::ManualClock clock;
    Motion::setClockForTesting(&clock);
    Motion::setReduced(false);
    NavigationHost host(router, routes, RouteContext{registry, router});
    host.resize(800, 600);
    host.show();
    router.push(locationOf(RoutePaths::kVocabulary));
    // The host moves a frame widget around the screen, so the position is read from the screen's
    // parent.
    QWidget *incoming = host.currentScreen()->parentWidget();
    EXPECT_EQ(incoming->x(), 800);  // one frame in, still off to the side
    // Pages are shown one 16 ms frame ahead of the clock: 134 + 16 = 150 ms is half of the 300 ms
    // way, and half of 800 is 400. The next step brings 284 + 16 = 300 ms, the end.
    clock.advance(134ms);
    EXPECT_EQ(incoming->x(), 400);  // half way along the ease-in-out curve, a frame ahead
    clock.advance(150ms);
    EXPECT_EQ(incoming->x(), 0);

    // A popped page leaves the page count at once, but its widget lives on until it has slid out.
    // At x = 800 it still exists; it goes when pending events are run.
    QPointer<QWidget> leaving = incoming;
    router.pop();
    EXPECT_EQ(host.pageCount(), 1);
    ASSERT_TRUE(leaving);
    EXPECT_TRUE(leaving->isVisible());
    clock.advance(300ms);
    EXPECT_EQ(leaving->x(), 800);
    QCoreApplication::processEvents();
    EXPECT_TRUE(leaving.isNull());
    Motion::setReduced(true);
    Motion::setClockForTesting(nullptr);
}

// A bar beside the host may come or go as a page comes in, which widens the host: the page
// sliding in keeps its place along the way across the new width rather than jumping into view
// by the bar's width until its next frame.
TEST_F(NavigationHostTest, APageSlidingInKeepsItsPlaceAlongTheWayWhenTheHostWidens) {
    MovingClock clock;
    NavigationHost host(router, routes, RouteContext{registry, router});
    host.resize(800, 600);
    host.show();
    router.push(locationOf(RoutePaths::kVocabulary));
    QWidget *incoming = host.currentScreen()->parentWidget();
    // The place along the way is a share of the width. Were x left near 800 in a host now 1000
    // wide, about 200 pixels of the page would jump into view.
    host.resize(1000, 600);
    EXPECT_GE(incoming->x(), 999);  // still one frame in, as good as off to the side
    EXPECT_EQ(incoming->width(), 1000);
    clock.advance(134);
    // Again 134 + 16 = 150 ms, half way. The new place follows from the resize itself, without
    // another tick of the clock: half of 900 is 450.
    host.resize(900, 600);
    EXPECT_EQ(incoming->x(), 450);  // half way, across the width it has now
    clock.advance(150);
    EXPECT_EQ(incoming->x(), 0);
}

// The colour a widget shows at a point, with what lies over it among its children.
QColor shownAt(QWidget &widget, QPoint point) {
    const QImage picture = widget.grab().toImage();
    // The picture is measured in device pixels: with a ratio of 2, the point (15, 25) is read at
    // (30, 50).
    return picture.pixelColor((QPointF(point) * picture.devicePixelRatio()).toPoint());
}

// `over` shown at `opacity` over `under`, a channel at a time.
void expectBlend(const QColor &shown, const QColor &under, const QColor &over, double opacity) {
    // A linear mix: 240 below and 10 above at opacity 0.5 give 240 - 115 = 125. The tolerance of 2
    // in the checks leaves room for rounding to whole channel values.
    const auto channel = [&](int below, int above) { return below + (above - below) * opacity; };
    EXPECT_NEAR(shown.red(), channel(under.red(), over.red()), 2.0);
    EXPECT_NEAR(shown.green(), channel(under.green(), over.green()), 2.0);
    EXPECT_NEAR(shown.blue(), channel(under.blue(), over.blue()), 2.0);
}

// The opacity of a page fading in, that long after it was asked for.
double fadeInOpacityAt(double elapsedMs) {
    // 250 is the length of a fade-in in milliseconds, so 125 gives a progress of 0.5. The opacity
    // is taken from `transitionFrame`, so the colour tests follow its curve and test the painting
    // alone.
    return transitionFrame(PageTransition::Fade, TransitionDirection::In, elapsedMs / 250).opacity;
}

TEST_F(NavigationHostTest, TheDashboardFadesIn) {
    routes.add(
        RoutePaths::kDashboard.toString(),
        [](const RouteMatch &, RouteContext &, PageScope &) -> QWidget * { return new Squares; });
    Motion::ManualClock clock;
    Motion::setClockForTesting(&clock);
    Motion::setReduced(false);
    NavigationHost host(router, routes, RouteContext{registry, router});
    host.resize(800, 600);
    router.go(locationOf(RoutePaths::kDashboard));
    QWidget *frame = host.currentScreen()->parentWidget();
    const QColor background = host.palette().color(QPalette::Window);
    const QColor square(10, 20, 128);
    // The first frame is one frame in: the very start would show nothing of it.
    EXPECT_GT(fadeInOpacityAt(16), 0.0);
    expectBlend(shownAt(host, {15, 25}), background, square, fadeInOpacityAt(16));
    clock.advance(125ms);
    // 125 ms on the clock and the 16 ms frame ahead make 141.
    expectBlend(shownAt(host, {15, 25}), background, square, fadeInOpacityAt(141));
    EXPECT_EQ(frame->graphicsEffect(), nullptr) << "painted straight into the window";
    // 250 + 16 ms lies past the end of the fade, so the square has its full colour and no picture
    // may be left over.
    clock.advance(125ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownAt(host, {15, 25}), square);
    EXPECT_EQ(host.findChild<QWidget *>(u"coveredPicture"_s), nullptr);
    Motion::setReduced(true);
    Motion::setClockForTesting(nullptr);
}

// A page fading in over the dashboard, in a window of its own: the dashboard is a backdrop of
// coloured squares, so a picture of it shows where it was taken.
class StillBeneathTest : public NavigationHostTest {
protected:
    StillBeneathTest() {
        routes.add(RoutePaths::kDashboard.toString(),
                   [](const RouteMatch &, RouteContext &, PageScope &) -> QWidget * {
                       auto *screen = new Squares;
                       screen->setObjectName(u"squares"_s);
                       return screen;
                   });
        // One page fades in, the other slides in.
        for (const QStringView path : {RoutePaths::kRoadmap, RoutePaths::kReading}) {
            routes.add(path.toString(),
                       [](const RouteMatch &, RouteContext &, PageScope &) -> QWidget * {
                           auto *screen = new QWidget;
                           screen->setObjectName(u"incoming"_s);
                           return screen;
                       });
        }
        window.resize(400, 300);
        // A child of the window, so that widgets can be placed beside or above it and it can be
        // moved within the window.
        host = new NavigationHost(router, routes, RouteContext{registry, router}, &window);
        host->setGeometry(window.rect());
    }

    // The dashboard shown at once and painted, then a page fading (the roadmap) or sliding (a
    // reading) on its way in.
    void comeIn(QStringView path) {
        // The order matters. The dashboard is opened while no clock is set, so it stands there at
        // once; the window is then exposed and its events run, so that it has been painted. The
        // clock starts just before the second `go`, and so that page alone is caught on its way. A
        // failed assertion leaves just this helper, so callers check `squares` or `still()`
        // themselves.
        router.go(locationOf(RoutePaths::kDashboard));
        squares = host->currentScreen();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        motion.emplace();
        router.go(path == RoutePaths::kReading ? SessionArgs{u"r-1"_s}.toLocation(path)
                                               : locationOf(path));
    }

    // Looked up anew at each call, because the picture is gone once the way in is over; the answer
    // is then null.
    [[nodiscard]] QWidget *still() const { return host->findChild<QWidget *>(u"coveredPicture"_s); }
    // The colour at a point of the host in the still picture.
    [[nodiscard]] QRgb stillAt(QPoint point) const { return shownAt(*still(), point).rgb(); }

    QWidget window;
    // Deleted by `window`, its parent. The router, registry and routes it was made with sit in the
    // base class and so outlive it.
    NavigationHost *host = nullptr;
    QPointer<QWidget> squares;
    // Empty while the dashboard is put in place. Declared last, it is destroyed before the window
    // and the host.
    std::optional<MovingClock> motion;
};

TEST_F(StillBeneathTest, APageComingInFadesInBeneathAStillPictureOfThePageItCovers) {
    // With a widget stacked above the host, the window's picture would hold it too: the page
    // going out is painted once into a picture instead, without the widget above.
    for (const bool somethingAbove : {false, true}) {
        SCOPED_TRACE(somethingAbove ? "a widget above the host" : "nothing above the host");
        auto *above = new QWidget(&window);
        above->setAutoFillBackground(true);
        above->setPalette(QPalette(Qt::red));
        // Covers (15, 25), the point read below, so red would show up if this widget had got into
        // the picture.
        above->setGeometry(10, 20, 20, 20);
        above->setVisible(somethingAbove);
        comeIn(RoutePaths::kRoadmap);
        ASSERT_FALSE(squares.isNull());
        // Counts from here on, after the picture was made, so painting the dashboard into it is
        // not included.
        PaintCounter paints(squares);

        ASSERT_NE(still(), nullptr);
        EXPECT_TRUE(still()->isVisible());
        EXPECT_FALSE(squares->isVisible()) << "the picture stands in for it";
        QWidget *incoming = host->currentScreen()->parentWidget();
        // Among sibling widgets the later child lies on top, so the index tells the stacking.
        EXPECT_GT(host->children().indexOf(still()), host->children().indexOf(incoming))
            << "the page fades in beneath the picture";
        EXPECT_EQ(incoming->graphicsEffect(), nullptr);
        const QColor background = host->palette().color(QPalette::Window);
        // The picture at opacity 1 - p over the page gives the same mix as the page at p over the
        // picture, hence this order of arguments. At p = 0.25 three quarters of the square's
        // colour would remain.
        expectBlend(shownAt(*host, {15, 25}), QColor(10, 20, 128), background, fadeInOpacityAt(16));
        EXPECT_EQ(paints.count, 0);
        // Four frames bring 64 + 16 = 80 ms, well within the 250 ms of the fade.
        for (int frame = 0; frame < 4; ++frame) {
            motion->advance(16);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(paints.count, 0) << "frames of the way in paint the picture, not the page";
        motion->advance(250);
        QCoreApplication::processEvents();
        EXPECT_EQ(still(), nullptr);
        EXPECT_EQ(shownAt(*host, {15, 25}), background);
        EXPECT_TRUE(squares.isNull());

        // The next round opens the dashboard again and needs it there at once, so the clock goes
        // first.
        motion.reset();
        delete above;
    }
}

TEST_F(StillBeneathTest, APageSlidingInMovesOverTheStillPicture) {
    comeIn(RoutePaths::kReading);
    ASSERT_NE(still(), nullptr);
    QWidget *incoming = host->currentScreen()->parentWidget();
    // The reverse of the fade: a sliding page lies above the picture and covers it as it moves.
    // One frame in it is still off to the side, so the dashboard's colour shows at the point read
    // next.
    EXPECT_LT(host->children().indexOf(still()), host->children().indexOf(incoming));
    EXPECT_EQ(shownAt(*host, {15, 25}), QColor(10, 20, 128));
    EXPECT_FALSE(squares->isVisible());
    motion->advance(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(still(), nullptr);
}

TEST_F(StillBeneathTest, APageTheWindowHasNotShownYetIsPaintedIntoThePicture) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    // Replaced before the window has painted it: the window holds none of it.
    router.go(locationOf(RoutePaths::kDashboard));
    // No events are run between the two `go` calls, unlike in `comeIn`, so the dashboard's colour
    // has to come from painting the page itself.
    motion.emplace();
    router.go(SessionArgs{u"r-1"_s}.toLocation(RoutePaths::kReading));
    ASSERT_NE(still(), nullptr);
    EXPECT_EQ(stillAt({15, 25}), QColor(10, 20, 128).rgb());
}

TEST_F(StillBeneathTest, ThePictureStaysWhereItWasInTheWindowWhenTheHostMoves) {
    // A bar beside the host, hidden for the page coming in.
    host->setGeometry(100, 0, 300, 300);
    comeIn(RoutePaths::kReading);
    ASSERT_NE(still(), nullptr);
    QWidget *incoming = host->currentScreen()->parentWidget();

    // The host's left edge moves from 100 to 0. What lay at (15, 25) in the host was at (115, 25)
    // in the window, and it has to be found there now that the two share an origin.
    host->setGeometry(window.rect());
    ASSERT_NE(still(), nullptr);
    EXPECT_EQ(still()->geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(stillAt({115, 25}), QColor(10, 20, 128).rgb());
    EXPECT_EQ(stillAt({50, 25}), host->palette().color(QPalette::Window).rgb())
        << "where the bar was, the background";
    EXPECT_EQ(incoming->size(), QSize(400, 300)) << "the page on its way fits the host at once";

    QCoreApplication::processEvents();
    // Back at the old place the colour is at (15, 25) again, so shifts do not add up over several
    // moves. The covered page must stay hidden through all of this.
    host->setGeometry(100, 0, 300, 300);
    EXPECT_EQ(stillAt({15, 25}), QColor(10, 20, 128).rgb());
    EXPECT_FALSE(squares->isVisible());
    EXPECT_EQ(incoming->size(), QSize(300, 300));
}

// A view tagged on the page going out flies, as a still picture, to its counterpart on the
// page coming in, which shows once the picture has landed.
TEST_F(NavigationHostTest, ASharedViewFliesToItsPlaceOnThePageComingIn) {
    const auto pageWithOrb = [](QPoint at) {
        // `at` is captured by value because the factory runs later, when the outer call has long
        // returned.
        return [at](const RouteMatch &, RouteContext &, PageScope &) -> QWidget * {
            auto *screen = new QWidget;
            auto *orb = new QWidget(screen);
            orb->setObjectName(u"orb"_s);
            // The equal tag on both pages is what pairs the two views. The object name just lets
            // the test find them.
            orb->setProperty(NavigationHost::kSharedElement, u"vamu-orb"_s);
            orb->setGeometry(QRect(at, QSize(96, 96)));
            return screen;
        };
    };
    routes.add(RoutePaths::kReading.toString(), pageWithOrb({100, 40}));
    routes.add(RoutePaths::kTutor.toString(), pageWithOrb({300, 240}));
    NavigationHost host(router, routes, RouteContext{registry, router});
    host.resize(800, 600);
    host.show();
    router.go(locationOf(RoutePaths::kReading));
    Motion::ManualClock clock;
    Motion::setClockForTesting(&clock);
    Motion::setReduced(false);
    // Runs on an early return from a failed assertion as well. Declared after `clock`, it takes
    // the clock out of use before that object is destroyed.
    const auto still = qScopeGuard([] {
        Motion::setReduced(true);
        Motion::setClockForTesting(nullptr);
    });

    router.go(locationOf(RoutePaths::kTutor));
    auto *flight = host.findChild<QLabel *>(u"sharedElementFlight"_s);
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(flight->geometry(), QRect(100, 40, 96, 96));
    QPointer<QWidget> landing = host.currentScreen()->findChild<QWidget *>(u"orb"_s);
    ASSERT_FALSE(landing.isNull());
    EXPECT_NE(landing->graphicsEffect(), nullptr) << "the counterpart waits for the picture";
    // Half of the 300 ms flight: from (100, 40) to (300, 240) the middle is (200, 140). The flight
    // begins at its very start and not a frame ahead, as the pages do.
    clock.advance(150ms);
    EXPECT_EQ(flight->geometry(), QRect(200, 140, 96, 96));
    clock.advance(150ms);
    // No events have run since the landing, so the label can still be asked; it has to be hidden
    // already.
    EXPECT_TRUE(flight->isHidden());
    EXPECT_EQ(landing->graphicsEffect(), nullptr);
}

TEST_F(NavigationHostTest, AViewFlyingToAPageFadingInFliesAboveThePictureItFadesBeneath) {
    const auto pageWithOrb = [](const RouteMatch &, RouteContext &, PageScope &) -> QWidget * {
        auto *screen = new QWidget;
        auto *orb = new QWidget(screen);
        orb->setProperty(NavigationHost::kSharedElement, u"vamu-orb"_s);
        orb->setGeometry(40, 40, 96, 96);
        return screen;
    };
    routes.add(RoutePaths::kReading.toString(), pageWithOrb);
    routes.add(RoutePaths::kDashboard.toString(), pageWithOrb);
    NavigationHost host(router, routes, RouteContext{registry, router});
    host.resize(800, 600);
    host.show();
    router.go(SessionArgs{u"r-1"_s}.toLocation(RoutePaths::kReading));
    MovingClock motion;

    router.go(locationOf(RoutePaths::kDashboard));
    auto *flight = host.findChild<QLabel *>(u"sharedElementFlight"_s);
    ASSERT_NE(flight, nullptr);
    ASSERT_NE(host.findChild<QWidget *>(u"coveredPicture"_s), nullptr);
    // The last child lies on top. Beneath the picture, the flying view would be covered by it for
    // much of the fade.
    EXPECT_EQ(host.children().constLast(), flight);
}

TEST(PageTransition, FramesRunFromTheStartToTheEndOfEachKind) {
    struct Case {
        PageTransition kind;
        TransitionDirection direction;
        double progress;
        TransitionFrame frame;
    };
    using enum PageTransition;
    using enum TransitionDirection;
    // Each frame is opacity, then offset as a share of the width: 1.0 is wholly off to the side,
    // 0.0 in place. For `Back`, progress runs towards the page being gone, so at 1.0 a fade ends
    // at opacity 0 and a slide at offset 1.
    const Case cases[] = {
        {Fade, In, 0.0, {0.0, 0.0}},   {Fade, In, 1.0, {1.0, 0.0}},
        {Fade, Back, 1.0, {0.0, 0.0}}, {Slide, In, 0.0, {1.0, 1.0}},
        {Slide, In, 1.0, {1.0, 0.0}},  {Slide, Back, 1.0, {1.0, 1.0}},
        {Slide, In, 0.5, {1.0, 0.5}},  {Standard, In, 1.0, {1.0, 0.0}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(row.kind)) + " at " +
                     std::to_string(row.progress));
        const TransitionFrame frame = transitionFrame(row.kind, row.direction, row.progress);
        EXPECT_NEAR(frame.opacity, row.frame.opacity, 1e-9);
        EXPECT_NEAR(frame.offset, row.frame.offset, 1e-9);
    }
    EXPECT_GT(transitionFrame(Fade, In, 0.5).opacity, 0.5);  // eases out
    // `fadeInOpacityAt` divides by this same 250, so the two have to change together.
    EXPECT_EQ(transitionDuration(Fade, In).count(), 250);
    EXPECT_EQ(transitionDuration(Fade, Back).count(), 300);
    EXPECT_EQ(transitionDuration(Slide, Back).count(), 300);
}

}  // namespace

namespace {

class TutorRouteTest : public FrameFixture {
protected:
    TutorRouteTest() : userContext(profile, userPool, currentUser, time) {
        // Services go into the registry before `open` builds a page from the factories.
        registry.publishValue<UserContextService>(&userContext);
        registry.publishValue<ICoachMarks>(&coachMarks);
    }

    // Answers the class of the screen shown.
    QString open(const QString &location) {
        // Router and host live for one call, and the page is built from the starting location
        // without any navigation. `userContext` belongs to the fixture, so what a page sets there
        // stays for the next call.
        AppRouter router(bloc, profile, AppLocation::fromText(location));
        NavigationHost host(router, routes, RouteContext{registry, router});
        return QString::fromLatin1(host.currentScreen()->metaObject()->className());
    }

    FakeUserPoolClient userPool;
    FakeCoachMarks coachMarks;
    // Built from `userPool`, which therefore has to be declared above it.
    UserContextService userContext;
    ServiceRegistry registry;
    // The application's own factories, not ones registered by the test.
    RouteFactories routes = appRouteFactories();
};

TEST_F(TutorRouteTest, OpeningTheTutorSetsUpAFreeOrAGuidedSession) {
    // `%20%26%20` decodes to ` & `; written plainly, the `&` would end the parameter after `Food`.
    EXPECT_EQ(open(u"/tutor?topic=Food%20%26%20Drink"_s), u"PlaceholderPage"_s);
    EXPECT_EQ(userContext.config(), (TutorSessionConfig{u"scenario"_s, u"Food & Drink"_s,
                                                        u"Practicing: Food & Drink"_s, true}));
    // The guest welcome conversation has its own page and leaves the next session alone.
    EXPECT_EQ(open(u"/tutor?guest=1&intent=welcome"_s), u"GuestWelcomePage"_s);
    EXPECT_EQ(userContext.config().mode, u"scenario"_s);
    // A roadmap step without a topic: the mode turns to `free`, while the other values stay from
    // the first opening. The three openings therefore depend on their order.
    EXPECT_EQ(open(u"/tutor?roadmapId=r1&stepIndex=2"_s), u"PlaceholderPage"_s);
    EXPECT_EQ(userContext.config(), (TutorSessionConfig{u"free"_s, u"Food & Drink"_s,
                                                        u"Practicing: Food & Drink"_s, true}));
}

}  // namespace
