/*
 * Builds the cubits, router and coach marks that the frame's widgets work on, so a test can create
 * one widget and drive it by itself. The constructor wires them over what FrameFixture supplies,
 * services() bundles them for a widget's constructor, and learnGermanAndFrench() adds a learner
 * with two languages. Tests then read the same members to see what a click changed.
 */
#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>

#include "app/frame_fixture.h"
#include "app/ui/frame_services.h"
#include "core/url_launcher.h"
#include "frame/coach/stored_coach_marks.h"
#include "frame/frame_links.h"
#include "frame/router/app_router.h"
#include "frame/state/active_languages_cubit.h"
#include "frame/state/language_cubit.h"
#include "frame/state/sidebar_cubit.h"
#include "frame/state/theme_cubit.h"
#include "frame/ui/interface_locale.h"
#include "roadmap/learning/learning_progress_service.h"

// Remembers every address it was asked to open.
class RecordingLauncher final : public UrlLauncher {
public:
    // Reports success without opening anything, so the caller carries on as if the address had
    // opened.
    bool openUrl(const QUrl &url) override {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

// The frame's holders over the fixture's signed-in learner, store and router, as the frame's
// views get them.
class FrameViewFixture : public FrameFixture {
protected:
    FrameViewFixture()
        : router(bloc, profile),
          theme(storage),
          language(storage, QLocale(QStringLiteral("en_US"))),
          sidebar(storage),
          activeLanguages(auth, roadmaps, profile),
          coachMarks(currentUser, storage.store()) {
        InterfaceLocale::apply(QLocale(QStringLiteral("en_US")));
        QCoreApplication::processEvents();
    }

    [[nodiscard]] FrameServices services() {
        return {.router = router,
                .theme = theme,
                .language = language,
                .sidebar = sidebar,
                .activeLanguages = activeLanguages,
                .profile = profile,
                .progress = progress,
                .urlLauncher = launcher,
                .coachMarks = coachMarks,
                .links = FrameLinks::fromBuildSettings()};
    }

    // A learner of German (current) and French, signed in.
    void learnGermanAndFrench() {
        storeFinishedProfile(QStringLiteral("de"));
        signIn();
        Roadmap german;
        german.targetLanguage = QStringLiteral("de");
        german.cefrLevel = QStringLiteral("A2");
        Roadmap french;
        french.targetLanguage = QStringLiteral("fr");
        french.cefrLevel = QStringLiteral("B1");
        // The roadmaps must be in place before loadFromRoadmaps() reads them; awaiting it lets a
        // test start with both languages loaded.
        roadmaps.roadmaps = {german, french};
        await(activeLanguages.loadFromRoadmaps());
    }

    // Runs the deletions that views asked for.
    static void flushDeletes() {
        QCoreApplication::processEvents();
        // processEvents() alone can leave deleteLater() requests pending, so they are sent
        // explicitly; a null receiver means those of all objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <typename T = QAbstractButton>
    static T *named(const QWidget &root, const QString &objectName) {
        // Searches the whole tree below root but not root itself, and gives null when no child has
        // both the name and the type T.
        return root.findChild<T *>(objectName);
    }

    // Members are built in this order, after the base class parts that the constructor passes to
    // them, and destroyed in reverse.
    AppRouter router;
    ThemeCubit theme;
    LanguageCubit language;
    SidebarCubit sidebar;
    ActiveLanguagesCubit activeLanguages;
    FakeLearningProgressService progress;
    RecordingLauncher launcher;
    StoredCoachMarks coachMarks;
};
