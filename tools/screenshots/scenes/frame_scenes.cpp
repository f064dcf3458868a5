// The application frame's own states: the sidebar collapsed, the header wide and compact with
// its menus, the side menu, the footer, the language switch (sheet, progress, failure), a
// coach card, a snack bar and the error and loading views.
#include <QApplication>
#include <QVBoxLayout>

#include "../scene.h"
#include "app/ui/footer.h"
#include "app/ui/header.h"
#include "app/ui/header_controls.h"
#include "app/ui/language_switching.h"
#include "app/ui/language_switching_overlay.h"
#include "app/ui/my_app.h"
#include "app/ui/page_wrapper.h"
#include "app/ui/side_menu.h"
#include "app/ui/vamu_app_shell.h"
#include "app/ui/vamu_sidebar.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/state/sidebar_cubit.h"
#include "frame/ui/coach_tour.h"
#include "frame/ui/navigation_host.h"
#include "ui/frame_button.h"
#include "ui/gradient_background.h"
#include "ui/snack_bar.h"
#include "ui/state_views.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"

using namespace Qt::StringLiterals;

namespace {

// Shows the application frame in two ways. Some scenes build their own view from the context's
// frame: a landing page, a row of header controls, or an error or loading view centred on the
// backdrop. The others open the dashboard in the running application and change it there, by
// collapsing the sidebar, opening a sheet, setting the language overlay's status or placing a
// coach card. The sidebar's state and the overlay's status would outlast the picture, so those
// scenes put them back in their reset.
const QUrl kFrameDashboard = locationOf(RoutePaths::kDashboard);

// A page outside the desktop frame, as the landing page lays it out: the header on top, the
// page's content, the footer at the bottom.
QWidget *landingPreview(SceneContext &context) {
    auto *page = new GradientBackground;
    page->setObjectName(u"landingPreview"_s);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Header(context.frame, {}));
    // This stretch and the equal one after the hero share the free height, which centres the text
    // between header and footer and keeps the footer at the bottom.
    column->addStretch(1);
    auto *hero = new ThemedLabel(Transloco::tr("footer.mission"), TextRole::displaySmall);
    hero->setAlignment(Qt::AlignCenter);
    hero->setWordWrap(true);
    hero->setContentsMargins(Tokens::Space::kXxl, 0, Tokens::Space::kXxl, 0);
    column->addWidget(hero);
    column->addStretch(1);
    column->addWidget(new Footer(context.frame));
    return page;
}

// The header's controls side by side, as a page shows them.
QWidget *headerControls(SceneContext &context) {
    auto *page = new GradientBackground;
    page->setObjectName(u"headerControls"_s);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(Tokens::Space::kXl, Tokens::Space::kXl, Tokens::Space::kXl,
                               Tokens::Space::kXl);
    auto *row = new QHBoxLayout;
    row->setSpacing(Tokens::Space::kM);
    row->addWidget(new HeaderStreakPill(context.frame.progress, context.frame.profile));
    row->addWidget(new LanguageSwitcher(LanguageSwitcher::Variant::Pill,
                                        context.frame.activeLanguages, context.router));
    row->addWidget(new HeaderLanguagePill(context.frame.language));
    row->addWidget(new HeaderThemeSwitcher(context.frame.theme));
    // Takes the rest of the width, so that the controls keep their own sizes at the left instead
    // of being spread across the row.
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    return page;
}

// Clicks the first visible widget of the given class, named as text so that its type need not be
// known here. With no objectName the search takes widgets of whatever name. Nothing happens when
// none matches.
void clickFrame(QWidget &view, const char *className, const QString &objectName = {}) {
    for (QWidget *widget : view.findChildren<QWidget *>(objectName)) {
        // inherits() goes by the meta-object's class name and accepts subclasses too. Hidden
        // widgets are passed over, as a header can hold controls that are not shown at the current
        // width.
        if (widget->inherits(className) && widget->isVisible()) {
            // A match that is not a button is not clicked, but it still ends the search.
            if (auto *button = qobject_cast<QAbstractButton *>(widget)) button->click();
            QCoreApplication::processEvents();
            // Returns at once because the click may have opened or removed widgets, which would
            // make the rest of the list out of date.
            return;
        }
    }
}

// The screen the running application now shows, on which the sheet and the snack bar are placed.
// It needs a published application, so it suits scenes with a location, not those that make their
// own view.
QWidget *pageScreenFrame(SceneContext &context) {
    return context.app.published()->host().currentScreen();
}

// Finds the overlay among the application's children. The scenes use it unchecked, so it has to
// exist before they act.
LanguageSwitchingOverlay *switchOverlay(SceneContext &context) {
    return context.app.findChild<LanguageSwitchingOverlay *>();
}

// The two stretches centre the content vertically. The alignment keeps it at its own width;
// without it the layout would stretch it across the page. The page becomes the content's owner.
QWidget *centredOnBackground(QWidget *content) {
    auto *page = new GradientBackground;
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(content, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

const SceneRegistrar frame([](QList<Scene> &scenes) {
    scenes.append({.name = u"frame-sidebar-collapsed"_s,
                   .location = kFrameDashboard,
                   .act = [](SceneContext &c, QWidget &) { c.frame.sidebar.setCollapsed(true); },
                   .reset = [](SceneContext &c) { c.frame.sidebar.setCollapsed(false); },
                   .widths = {1400, 900}});
    scenes.append({.name = u"frame-landing"_s,
                   .session = SceneSession::SignedOut,
                   .makeView = landingPreview});
    scenes.append({.name = u"frame-side-menu"_s,
                   .session = SceneSession::Learner,
                   .makeView = landingPreview,
                   .act = [](SceneContext &c, QWidget &view) {
                       // The menu is opened from the preview's own header, so the view has to be
                       // one made by landingPreview.
                       SideMenu::open(view.findChild<Header *>(), c.frame);
                   }});
    scenes.append({.name = u"frame-side-menu-interface-language"_s,
                   .makeView = landingPreview,
                   .act =
                       [](SceneContext &c, QWidget &view) {
                           SideMenu::open(view.findChild<Header *>(), c.frame);
                           // Lets the menu be laid out and shown before the click, since
                           // clickFrame passes over widgets that are not visible.
                           QCoreApplication::processEvents();
                           clickFrame(view, "HeaderLanguagePill");
                       },
                   .widths = {800}});
    scenes.append({.name = u"frame-header-controls"_s, .makeView = headerControls});
    scenes.append({.name = u"frame-learning-language-menu"_s,
                   .makeView = headerControls,
                   .act = [](SceneContext &, QWidget &view) {
                       // FrameButton is a general class, so the object name is what singles out
                       // the language pill.
                       clickFrame(view, "FrameButton", u"learningLanguagePill"_s);
                   }});
    scenes.append(
        {.name = u"frame-interface-language-menu"_s,
         .makeView = headerControls,
         .act = [](SceneContext &, QWidget &view) { clickFrame(view, "HeaderLanguagePill"); }});
    scenes.append({.name = u"frame-switch-sheet"_s,
                   .location = kFrameDashboard,
                   .act = [](SceneContext &c, QWidget &) {
                       showLanguageSwitchSheet(pageScreenFrame(c), u"fr"_s,
                                               c.frame.activeLanguages);
                   }});
    scenes.append(
        {.name = u"frame-switching"_s,
         .location = kFrameDashboard,
         .act =
             [](SceneContext &c, QWidget &) {
                 // The status is set on the overlay directly and no switch is started, so the
                 // progress stays up for the picture and the profile keeps its language.
                 switchOverlay(c)->showStatus({SwitchPhase::Switching, u"fr"_s, std::nullopt});
             },
         .reset = [](SceneContext &c) { switchOverlay(c)->showStatus({}); }});
    scenes.append({.name = u"frame-switch-failed"_s,
                   .location = kFrameDashboard,
                   .act =
                       [](SceneContext &c, QWidget &) {
                           // The failure's message is given here as text; no save is attempted.
                           switchOverlay(c)->showStatus(
                               {SwitchPhase::Error, u"fr"_s, u"The profile could not be saved."_s});
                       },
                   .reset = [](SceneContext &c) { switchOverlay(c)->showStatus({}); }});
    scenes.append(
        {.name = u"frame-coach-card"_s,
         .location = kFrameDashboard,
         .act = [](SceneContext &c, QWidget &window) {
             // The dashboard's own controls once it has them; its title until then.
             QWidget *target = pageScreenFrame(c);
             // The target narrows in steps: the whole screen, then the placeholder's title if
             // there is one, then the sidebar's second item if the sidebar is visible. At a width
             // that hides the sidebar, the card points at the title or the screen.
             if (auto *title = target->findChild<QWidget *>(u"placeholderRoute"_s)) target = title;
             if (auto *sidebar = window.findChild<VamuSidebar *>(); sidebar && sidebar->isVisible())
                 target = sidebar->items().value(1);
             // A list of one target, so that the tour consists of this single card.
             QList<CoachTarget> targets = {coachTarget(
                 CoachAlign::Bottom, Transloco::tr("dashboard.coach.roadmap.body"), u"roadmap"_s,
                 target, CoachShape::RoundedRect, Transloco::tr("dashboard.coach.roadmap.title"))};
             // The card of this scene alone: not over the dashboard's own tour.
             CoachTourMixin::dismissActiveTour();
             // Given the window as parent, so that the overlay can cover the sidebar as well as
             // the screen.
             auto *tour = new CoachTourOverlay(&window, targets, {}, [] { return true; });
             tour->start();
         }});
    scenes.append({.name = u"frame-snack-bar"_s,
                   .location = kFrameDashboard,
                   .act = [](SceneContext &c, QWidget &) {
                       showGlassSnackBar(pageScreenFrame(c), Icon::checkCircle,
                                         Tokens::kSuccessGreen, u"Your settings were saved."_s);
                   }});
    scenes.append(
        {.name = u"frame-error-view"_s, .makeView = [](SceneContext &c) {
             // The router's address is copied out because the button's callback runs after
             // makeView has returned. The lambda then holds its own pointer and not a reference to
             // this parameter.
             AppRouter *router = &c.router;
             // Navigation is passed in as functions. canPop answers false because the preview
             // stands on no page stack, which leaves the way to the dashboard through go. The
             // retry does nothing here.
             return centredOnBackground(new AppErrorView(
                 u"We couldn't load your roadmap. Check your connection and try again."_s, [] {},
                 u"/dashboard"_s, u"Back to dashboard"_s,
                 {.go = [router](const QString &to) { router->go(AppLocation::fromText(to)); },
                  .canPop = [] { return false; },
                  .pop = [] {}}));
         }});
    scenes.append({.name = u"frame-loading-view"_s, .makeView = [](SceneContext &) {
                       // The loading view gets an empty callback, so pressing its control in the
                       // preview has no effect.
                       return centredOnBackground(
                           new AppLoadingView(u"Preparing your lesson…"_s, true, [] {}));
                   }});
    scenes.append({.name = u"frame-footer"_s,
                   .session = SceneSession::SignedOut,
                   .makeView = [](SceneContext &c) -> QWidget * { return new Footer(c.frame); },
                   .height = 0});
});

}  // namespace
