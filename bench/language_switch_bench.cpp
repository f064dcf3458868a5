// A change of the interface language as the application makes it: the frame's tree (shell with
// its sidebar, a page with the header, its content and the footer) stays on show while the table
// in force changes, and is laid out and painted again in the new language. Baseline: a bare Qt
// tree of the same widgets (a plain label or push button for each of the frame's labels and
// buttons, in a window of the same size) whose texts are all set anew in the other language, then
// laid out and painted (goal: within 2x).
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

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

const QLocale kLocales[] = {QLocale(u"de_DE"_s), QLocale(u"en_US"_s)};

// The frame's tree, shown at the window's size once, as the application keeps it across a change
// of language. It stays until the process ends: widgets cannot outlive the application object,
// which main's scope ends before any static.
QWidget &shownFrameTree() {
    static QWidget *const tree = [] {
        InterfaceLocale::apply(kLocales[1]);
        std::unique_ptr<QWidget> made = frameTree();
        finishTree(*made);
        return made.release();
    }();
    return *tree;
}

// The tree's labels and buttons in the order of a walk through it, and their texts.
QList<QWidget *> textWidgets(QWidget &tree) {
    QList<QWidget *> found;
    for (QWidget *widget : tree.findChildren<QWidget *>())
        if (qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget))
            found.append(widget);
    return found;
}

QStringList textsOf(const QList<QWidget *> &widgets) {
    QStringList texts;
    for (QWidget *widget : widgets) {
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            texts.append(label->text());
        } else {
            texts.append(static_cast<QAbstractButton *>(widget)->text());
        }
    }
    return texts;
}

// What the change of language does in the application: the table in force changes, and the
// views on show put their texts in it, lay out and paint again; the tree stays.
void BM_LanguageSwitch(benchmark::State &state) {
    QWidget &tree = shownFrameTree();
    int next = 0;
    for (auto _ : state) {
        InterfaceLocale::apply(kLocales[next++ % 2]);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(tree.grab());
    }
    InterfaceLocale::apply(kLocales[1]);
}
BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMillisecond);

// A bare Qt tree of the same widgets: one plain label or push button for each label and button
// of the frame's tree, with its texts in both languages, in a window of the same size. A change
// of language sets every text anew, then the window is laid out and painted again.
struct PlainTree {
    PlainTree() {
        // Views may make their parts anew in another language: each language's texts are read
        // from the tree as it stands in it.
        QWidget &frameTree = shownFrameTree();
        InterfaceLocale::apply(kLocales[0]);
        QCoreApplication::processEvents();
        texts[0] = textsOf(textWidgets(frameTree));
        InterfaceLocale::apply(kLocales[1]);
        QCoreApplication::processEvents();
        const QList<QWidget *> widgets = textWidgets(frameTree);
        texts[1] = textsOf(widgets);
        auto *grid = new QGridLayout(&window);
        constexpr int kColumns = 6;
        for (qsizetype i = 0; i < widgets.size(); ++i) {
            QWidget *plain = qobject_cast<QLabel *>(widgets[i])
                                 ? static_cast<QWidget *>(new QLabel(texts[1].value(i)))
                                 : new QPushButton(texts[1].value(i));
            grid->addWidget(plain, static_cast<int>(i / kColumns), static_cast<int>(i % kColumns));
            plains.append(plain);
        }
        finishTree(window);
    }

    void showTexts(int language) {
        const QStringList &shown = texts[language];
        for (qsizetype i = 0; i < plains.size(); ++i) {
            if (auto *label = qobject_cast<QLabel *>(plains[i])) {
                label->setText(shown.value(i));
            } else {
                static_cast<QPushButton *>(plains[i])->setText(shown.value(i));
            }
        }
    }

    QWidget window;
    QList<QWidget *> plains;
    QStringList texts[2];
};

void BM_PlainTreeBaseline(benchmark::State &state) {
    PlainTree plain;
    int next = 0;
    for (auto _ : state) {
        plain.showTexts(next++ % 2);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(plain.window.grab());
    }
    char note[160];
    std::snprintf(note, sizeof note, "the bare tree holds %lld labels and buttons, as the frame's",
                  static_cast<long long>(plain.plains.size()));
    benchNote("plain tree", note);
}
BENCHMARK(BM_PlainTreeBaseline)->Unit(benchmark::kMillisecond);

VAMU_RATIO("language switch vs a bare Qt tree of the same widgets", "BM_LanguageSwitch",
           "BM_PlainTreeBaseline", 2.0);

}  // namespace
