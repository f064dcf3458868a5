/*
 * Builds the table that maps route paths to page factories, and supplies the parts that feature
 * pages need from the application around them. A factory looks up its services in the registry
 * when the page is made, hands the page's state holder to the page scope, and returns a widget
 * that refers to it. Features add their own routes; those for settings and word review also
 * receive a frame of callbacks, which keeps the header and other shared widgets out of the
 * features.
 */
#include "app/ui/app_routes.h"

#include <QGuiApplication>
#include <QPalette>

#include "account/auth_bloc.h"
#include "account/guest_session_service.h"
#include "account/ui/account_routes.h"
#include "account/user_context_service.h"
#include "account/user_profile_cubit.h"
#include "app/ui/footer.h"
#include "app/ui/frame_services.h"
#include "app/ui/header.h"
#include "app/ui/language_switching.h"
#include "app/ui/root_gate_page.h"
#include "app/ui/splash_screen.h"
#include "core/random_source.h"
#include "dashboard/dashboard_cubit_factory.h"
#include "dashboard/home_cubit.h"
#include "dashboard/ui/dashboard_page.h"
#include "dashboard/ui/home_page.h"
#include "domain/guest_session.h"
#include "frame/coach/coach_marks.h"
#include "frame/service_registry.h"
#include "frame/state/active_languages_cubit.h"
#include "frame/state/theme_cubit.h"
#include "lesson/ui/lesson_flow_page.h"
#include "lesson/ui/lesson_routes.h"
#include "lesson/ui/practice_step_body.h"
#include "listening/ui/listening_routes.h"
#include "listening/ui/reading_routes.h"
#include "practice/practice_cubit_factory.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/ui/roadmap_routes.h"
#include "settings/ui/admin_tab_factory.h"
#include "settings/ui/developer_tab_factory.h"
#include "settings/ui/settings_routes.h"
#include "speech/tts_service.h"
#include "tutor/guest_welcome_cubit.h"
#include "tutor/tutor_visit.h"
#include "tutor/ui/guest_welcome_page.h"
#include "tutor/ui/tutor_view.h"
#include "ui/style/theme.h"
#include "vocabulary/ui/flashcard_routes.h"
#include "vocabulary/ui/vocabulary_routes.h"

namespace {

// In system mode the choice follows the palette: a window colour with lightness below 128, on a
// scale of 0 to 255, counts as dark.
bool prefersDark(ServiceRegistry &registry) {
    const ThemeMode mode = registry.get<ThemeCubit>().state().themeMode;
    if (mode == ThemeMode::System)
        return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    return mode == ThemeMode::Dark;
}

// The landing page with the frame's top bar and footer; its holder lives as long as the page.
QWidget *makeHomePage(const RootArgs &args, RouteContext &context, PageScope &scope) {
    ServiceRegistry &registry = context.registry;
    // One random source serves every home page; being static, it outlives the holders that are
    // given it.
    static SystemRandomSource random;
    const HomeCubit::Services services{&registry.get<AuthBloc>(), &registry.get<UserProfileCubit>(),
                                       &registry.get<ThemeCubit>(),
                                       registry.find<IGuestSessionService>()};
    // The scope takes ownership and hands back a reference, which stays usable after this function
    // returns because the scope keeps the holder.
    HomeCubit &cubit = scope.own(
        std::make_unique<HomeCubit>(services, context.router, QtTimerSource::instance(), random));
    const FrameServices frame = FrameServices::resolve(registry, context.router);
    // The frame services are captured by value, since the page may call these makers after this
    // function has returned.
    HomeFrame parts{
        .makeHeader = [frame](std::function<void(const QString &)> scrollToSection) -> QWidget * {
            return new Header(frame, {.onNavigateToSection = std::move(scrollToSection)});
        },
        .makeFooter = [frame]() -> QWidget * { return new Footer(frame); }};
    return new HomePage(cubit, std::move(parts), args.section);
}

// The gate receives a maker instead of a finished home page, so the landing page and its holder
// are created only if the gate asks for them. The context and scope are captured as pointers and
// must still exist at that moment; the route arguments are copied.
QWidget *rootGate(const RouteMatch &match, RouteContext &context, PageScope &scope) {
    const RootArgs args = RootArgs::from(match);
    RouteContext *routeContext = &context;
    PageScope *pageScope = &scope;
    return new RootGatePage(
        context.registry.get<AuthBloc>(), prefersDark(context.registry),
        [args, routeContext, pageScope] { return makeHomePage(args, *routeContext, *pageScope); });
}

// The signed-in home; its holder lives as long as the page.
QWidget *dashboard(const RouteMatch &, RouteContext &context, PageScope &scope) {
    DashboardCubit &cubit = scope.own(makeDashboardCubit(context.registry, context.router));
    return new DashboardPage(cubit);
}

// "/onboarding" has no screen: while a signed-in learner's profile loads it shows the splash
// until the redirect moves on.
QWidget *formerOnboarding(const RouteMatch &, RouteContext &context, PageScope &) {
    return new SplashScreen(prefersDark(context.registry));
}

// The visitor's welcome conversation: the page owns the guest holder, which makes the
// tutor's visit once the guest session stands.
QWidget *guestTutor(const TutorArgs &args, RouteContext &context, PageScope &scope) {
    ServiceRegistry *registry = &context.registry;
    AppRouter *router = &context.router;
    // Runs later, when a guest session is available, so it carries its own copy of the arguments
    // and pointers to the registry and router, not references to this function's locals.
    auto makeVisit = [registry, router, args](const GuestSession &session) {
        return registry->get<TutorVisitFactory>().makeGuest(session, args, *router);
    };
    GuestWelcomeCubit &cubit = scope.own(std::make_unique<GuestWelcomeCubit>(
        GuestWelcomeCubit::Services{.guestSessions = registry->find<IGuestSessionService>(),
                                    .makeVisit = std::move(makeVisit),
                                    .router = *router},
        args));
    return new GuestWelcomePage(
        {cubit, *router, registry->get<ICoachMarks>(), privacyPageOpener(*registry)});
}

// The signed-in tutor sets up the next session each time its page is made: a topic from the
// location makes it a guided conversation, none a free one.
QWidget *tutor(const RouteMatch &match, RouteContext &context, PageScope &scope) {
    const TutorArgs args = TutorArgs::from(match);
    // Guests branch off before the user context is touched; the session set-up below applies only
    // to the signed-in tutor.
    if (args.guest) return guestTutor(args, context, scope);
    ServiceRegistry &registry = context.registry;
    UserContextService &userContext = registry.get<UserContextService>();
    // Both branches write to the user context before the visit is made, so each page starts from
    // its own location. A topic of "Travel" sets the guided title "Practicing: Travel" together
    // with the bare topic.
    if (args.topic)
        userContext.setGuidedSession(u"Practicing: " + *args.topic, *args.topic);
    else
        userContext.setMode();
    // The scope owns the visit, while the page gets only its view and credits, so the visit has to
    // last as long as the page.
    TutorVisit &visit = scope.own(registry.get<TutorVisitFactory>().make(args, context.router));
    return new TutorPage({.cubit = visit.view(),
                          .router = context.router,
                          .coachMarks = registry.get<ICoachMarks>(),
                          .credits = visit.credits(),
                          .openPrivacyPage = privacyPageOpener(registry)});
}

// The review pages' top bar, and the drill's speaking practice: the lesson's, one sentence at a
// time, each with a fresh holder.
WordReviewFrame wordReviewFrame() {
    WordReviewFrame frame;
    frame.makeHeader = [](RouteContext &context, std::function<void()> onBack) -> QWidget * {
        return new Header(FrameServices::resolve(context.registry, context.router),
                          {.showBackButton = true, .onBack = std::move(onBack)});
    };
    frame.makePractice = [](RouteContext &context) -> MakeDrillPractice {
        // The returned maker is called once per sentence, after this call has ended. It captures
        // the registry pointer and looks the services up again each time.
        ServiceRegistry *registry = &context.registry;
        return [registry](const Sentence &sentence, const QString &targetLanguage,
                          std::function<void(std::optional<SpeechAssessment>)> onComplete) {
            SingleSentencePracticeServices services{
                &registry->get<ITtsService>(), &registry->get<ICoachMarks>(),
                &registry->get<ILearningProgressService>(), registry->get<AudioInputSource>()};
            // The practice holder comes fresh from the factory for each sentence, and the dark
            // setting is read at the same moment, so a theme change between sentences is picked up
            // by the next one.
            return makeSingleSentencePractice(
                sentence, targetLanguage, registry->get<PracticeCubitFactory>().make(),
                std::move(services), std::move(onComplete), Theme::isDark());
        };
    };
    return frame;
}

// The settings screen's top bar outside the shell, the language switch sheet, and the admin
// and developer tabs.
SettingsFrame settingsFrame() {
    SettingsFrame frame;
    frame.makeHeader = [](RouteContext &context) -> QWidget * {
        return new Header(FrameServices::resolve(context.registry, context.router), {});
    };
    frame.askLanguageSwitch = [](RouteContext &context, QWidget *from, const QString &code) {
        showLanguageSwitchSheet(from, code, context.registry.get<ActiveLanguagesCubit>());
    };
    // The registry gives a tab maker, which is called at once with the parent. The page scope is
    // left unnamed because nothing is handed to it here; the developer tab works the same way.
    frame.makeAdminTab = [](RouteContext &context, PageScope &, QWidget *parent) {
        return adminTabMaker(context.registry)(parent);
    };
    frame.makeDeveloperTab = [](RouteContext &context, PageScope &, QWidget *parent) {
        return developerTabMaker(context.registry)(parent);
    };
    return frame;
}

}  // namespace

// The order matters in one place: the roadmap routes have to be added before the lookup at the
// end, which otherwise finds nothing to wrap.
RouteFactories appRouteFactories() {
    RouteFactories routes;
    // The root and home paths share one factory, so both go through the same sign-in gate.
    routes.add(RoutePaths::kRoot.toString(), rootGate);
    routes.add(RoutePaths::kHome.toString(), rootGate);
    routes.add(RoutePaths::kOnboarding.toString(), formerOnboarding);
    routes.add(RoutePaths::kTutor.toString(), tutor);
    routes.add(RoutePaths::kDashboard.toString(), dashboard);
    addRoadmapRoutes(routes);
    addAccountRoutes(routes);
    addLessonRoutes(routes);
    addListeningRoutes(routes);
    addReadingRoutes(routes);
    addSettingsRoutes(routes, settingsFrame());
    addVocabularyRoutes(routes);
    addWordReviewRoutes(routes, wordReviewFrame());
    // Lessons open from the roadmap: their artwork is read while the learner looks at it.
    if (const RouteFactory *roadmap = routes.find(RoutePaths::kRoadmap.toString())) {
        // Registers a wrapper under the same path. The earlier factory is captured by copy,
        // because the found pointer refers into the table being changed and the wrapper must call
        // the earlier factory, not itself.
        routes.add(
            RoutePaths::kRoadmap.toString(),
            [made = *roadmap](const RouteMatch &match, RouteContext &context, PageScope &scope) {
                // The page is made first and the artwork is requested afterwards, so the
                // preparation comes on top of an already built roadmap.
                QWidget *page = made(match, context, scope);
                LessonFlowPage::prepareArtwork();
                return page;
            });
    }
    return routes;
}

#include "moc_language_switching.cpp"
