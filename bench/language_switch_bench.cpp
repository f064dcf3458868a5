// A change of the interface language: the whole view tree (shell with its sidebar, a page with
// the header, its content and the footer) is built anew in the new language, laid out and
// painted. Baseline: the same tree built with no language put in force and no translation table
// (every text is its key). For context, a tree of the same shape from plain Qt widgets with
// fixed texts and the toolkit's default look.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "account/auth_bloc.h"
#include "account/user_profile_cubit.h"
#include "account/user_profile_service.h"
#include "app/ui/footer.h"
#include "app/ui/header.h"
#include "app/ui/vamu_app_shell.h"
#include "core/url_launcher.h"
#include "data/account/amplify_user_profile_repository.h"
#include "data/storage/local_preferences_service.h"
#include "data/storage/local_storage_service.h"
#include "frame/coach/stored_coach_marks.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/service_registry.h"
#include "frame/state/active_languages_cubit.h"
#include "frame/state/language_cubit.h"
#include "frame/state/sidebar_cubit.h"
#include "frame/state/theme_cubit.h"
#include "frame/ui/interface_locale.h"
#include "frame/ui/navigation_host.h"
#include "roadmap/learning/learning_progress_service.h"
#include "support/fake_graphql_client.h"
#include "support/fixed_current_user.h"
#include "support/frame_fakes.h"
#include "support/manual_time.h"
#include "support/ratio.h"
#include "support/run_task.h"
#include "ui/gradient_background.h"
#include "ui/motion.h"
#include "ui/themed_label.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QSize kWindow(1400, 900);

class NoBrowser final : public UrlLauncher {
public:
    bool openUrl(const QUrl &) override { return true; }
};

// The frame's holders over a store of their own.
struct Frame {
    Frame()
        : storage(folder.filePath(u"prefs.json"_s)),
          currentUser(u"learner-1"_s),
          preferences(storage, currentUser, time),
          profileRecords(graphql),
          profileService(profileRecords, currentUser, time),
          bloc(auth),
          profile(auth, preferences, profileService, roadmaps, time, time),
          router(bloc, profile, locationOf(RoutePaths::kDashboard)),
          theme(storage),
          language(storage, QLocale(u"en_US"_s)),
          sidebar(storage),
          activeLanguages(auth, roadmaps, profile),
          coachMarks(currentUser, nullptr) {
        (void)runTask(storage.load());
    }

    FrameServices services() {
        return {router,  theme,    language, sidebar,    activeLanguages,
                profile, progress, launcher, coachMarks, FrameLinks::fromBuildSettings()};
    }

    QTemporaryDir folder;
    ManualTime time;
    LocalStorageService storage;
    FixedCurrentUser currentUser;
    LocalPreferencesService preferences;
    FakeGraphQLClient graphql{FakeGraphQLClient::kEmptyDataForOthers};
    AmplifyUserProfileRepository profileRecords;
    UserProfileService profileService;
    FakeAuthRepository auth;
    ListingRoadmapRepository roadmaps;
    AuthBloc bloc;
    UserProfileCubit profile;
    AppRouter router;
    ThemeCubit theme;
    LanguageCubit language;
    SidebarCubit sidebar;
    ActiveLanguagesCubit activeLanguages;
    FakeLearningProgressService progress;
    NoBrowser launcher;
    StoredCoachMarks coachMarks;
    ServiceRegistry registry;
    RouteFactories pages;
};

Frame &frame() {
    static Frame instance;
    return instance;
}

// A page outside the desktop frame: header, content, footer.
QWidget *framedPage(FrameServices services) {
    auto *page = new GradientBackground;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new Header(services, {}));
    auto *title =
        new ThemedLabel(Transloco::tr("dashboard.coach.welcome.title"), TextRole::headlineMedium);
    column->addWidget(title, 1, Qt::AlignCenter);
    column->addWidget(new Footer(services));
    return page;
}

void finishTree(QWidget &tree) {
    tree.resize(kWindow);
    tree.show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(tree.grab());
}

std::unique_ptr<QWidget> frameTree() {
    Frame &f = frame();
    if (!f.pages.find(RoutePaths::kDashboard.toString())) {
        f.pages.add(RoutePaths::kDashboard.toString(),
                    [&f](const RouteMatch &, RouteContext &, PageScope &) {
                        return framedPage(f.services());
                    });
    }
    auto *host = new NavigationHost(f.router, f.pages, RouteContext{f.registry, f.router});
    return std::make_unique<VamuAppShell>(f.services(), host);
}

void BM_LanguageSwitch(benchmark::State &state) {
    const QLocale locales[] = {QLocale(u"de_DE"_s), QLocale(u"en_US"_s)};
    int next = 0;
    std::unique_ptr<QWidget> tree;
    for (auto _ : state) {
        InterfaceLocale::apply(locales[next++ % 2]);
        tree.reset();
        tree = frameTree();
        finishTree(*tree);
    }
}
BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMillisecond);

void BM_SameTreeWithoutLookups(benchmark::State &state) {
    Transloco::setCurrent(nullptr);
    std::unique_ptr<QWidget> tree;
    for (auto _ : state) {
        tree.reset();
        tree = frameTree();
        finishTree(*tree);
    }
}
BENCHMARK(BM_SameTreeWithoutLookups)->Unit(benchmark::kMillisecond);

// The same shape from plain widgets, fixed texts and the default look.
QWidget *plainTree() {
    auto *root = new QWidget;
    auto *row = new QHBoxLayout(root);
    auto *rail = new QWidget;
    auto *railColumn = new QVBoxLayout(rail);
    railColumn->addWidget(new QLabel(u"Vamu"_s));
    for (const char *label :
         {"Home", "Roadmap", "Hard words", "Flashcards", "Vocabulary", "AI Tutor", "Settings"}) {
        auto *item = new QPushButton(QString::fromLatin1(label));
        item->setFlat(true);
        railColumn->addWidget(item);
    }
    railColumn->addWidget(new QPushButton(u"Theme"_s));
    row->addWidget(rail);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(u"Vamu"_s));
    for (const char *label :
         {"Home", "Languages", "Features", "About", "0", "Theme", "Dashboard", "Settings"})
        header->addWidget(new QPushButton(QString::fromLatin1(label)));
    column->addLayout(header);
    column->addWidget(new QLabel(u"Welcome to your dashboard"_s), 1, Qt::AlignCenter);
    auto *footer = new QHBoxLayout;
    for (const char *label : {"Vamu", "Learn to speak a new language", "Quick links", "About us",
                              "How it works", "Home", "Support", "Help center", "Contact us",
                              "Privacy Policy", "Terms of Service", "© 2026 Vamu."})
        footer->addWidget(new QLabel(QString::fromLatin1(label)));
    column->addLayout(footer);
    row->addWidget(page, 1);
    return root;
}

void BM_PlainTreeBaseline(benchmark::State &state) {
    std::unique_ptr<QWidget> tree;
    for (auto _ : state) {
        tree.reset();
        tree.reset(plainTree());
        finishTree(*tree);
    }
}
BENCHMARK(BM_PlainTreeBaseline)->Unit(benchmark::kMillisecond);

VAMU_RATIO("language switch rebuild", "BM_LanguageSwitch", "BM_SameTreeWithoutLookups", 2.0);

}  // namespace
