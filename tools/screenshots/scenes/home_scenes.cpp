// The landing page as a visitor first sees it, each of its sections scrolled into view, and
// the page in Arabic (right to left) and Japanese, at a phone's, the picture card's and a wide
// desktop's width.
#include <QScrollArea>
#include <QScrollBar>

#include "../scene.h"
#include "app/ui/my_app.h"
#include "app/ui/page_wrapper.h"
#include "dashboard/ui/home_page.h"
#include "frame/i18n/transloco.h"
#include "frame/service_registry.h"
#include "frame/state/language_cubit.h"

using namespace Qt::StringLiterals;

namespace {

// Adds the landing page's scenes to the list, each with a location to start from, an action that
// brings the page into the wanted position and the widths to picture it at. Most of the actions
// end in scrollTo, which looks up the visible page anew and moves its scroll bar. The Arabic and
// Japanese scenes first go through speakHome. The language is shared by the whole app, so those
// scenes also carry a reset that puts English back for whatever is pictured next.
const QList<int> kHomeWidths = {600, 1024, 1440};

// The search goes through all descendants, so hidden pages can turn up too and are passed over.
// Null means that no page is visible at the moment, which the callers use as their waiting
// condition.
HomePage *shownHome(QWidget &window) {
    for (HomePage *page : window.findChildren<HomePage *>())
        if (page->isVisible()) return page;
    return nullptr;
}

// Scrolls the shown landing page so the named view's top is at the window's top (the end of
// the page when there is no such view).
void scrollTo(QWidget &window, const QString &viewName) {
    // The wait can also end by running out of time, so the page is looked up again and a missing
    // one leaves the scroll undone.
    waitUntil([&] { return shownHome(window) != nullptr; });
    HomePage *page = shownHome(window);
    if (!page) return;
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    QWidget *view = page->findChild<QWidget *>(viewName);
    // Measured against the scrolled content and not the window, so the offset does not depend on
    // how far the page is scrolled already.
    const int offset =
        view ? view->mapTo(page->scrollArea()->widget(), QPoint()).y() : bar->maximum();
    // The bar clamps the value: a view at 1800 on a page that scrolls to 1500 at most stops at
    // 1500, below the window's top.
    bar->setValue(offset);
    QCoreApplication::processEvents();
}

void speakHome(SceneContext &context, const QString &code) {
    LanguageCubit &language = context.registry.get<LanguageCubit>();
    // Taken before the language changes; read afterwards it could already be the new wrapper, and
    // the wait below would run its full time.
    const PageWrapper *before = context.app.published();
    finish(language.changeLanguage(code));
    waitUntil([&] { return context.app.published() && context.app.published() != before; }, 5000);
    // A newly published wrapper does not yet mean a visible landing page, so that is waited for
    // separately.
    waitUntil([&] { return shownHome(context.window) != nullptr; });
    QCoreApplication::processEvents();
}

const SceneRegistrar home([](QList<Scene> &scenes) {
    scenes.append({.name = u"home"_s,
                   .session = SceneSession::SignedOut,
                   .location = locationOf(RoutePaths::kRoot),
                   .act = [](SceneContext &, QWidget &window) { scrollTo(window, u"header"_s); },
                   .widths = kHomeWidths});
    const struct {
        const char *scene;
        const char *view;
    } sections[] = {{"home-languages", "languagesSection"},
                    {"home-features", "featuresSection"},
                    {"home-how-it-works", "howItWorksSection"},
                    {"home-testimonials", "testimonialsSection"},
                    {"home-end", ""}};
    for (const auto &section : sections) {
        // Turned into a string of its own and captured by value, since the action runs after this
        // loop has ended.
        const QString view = QString::fromLatin1(section.view);
        scenes.append({.name = QString::fromLatin1(section.scene),
                       .session = SceneSession::SignedOut,
                       .location = locationOf(RoutePaths::kRoot),
                       .act = [view](SceneContext &, QWidget &window) { scrollTo(window, view); },
                       .widths = kHomeWidths});
    }
    // The arrival scroll of the top bar's "Features" elsewhere than on the page.
    scenes.append({.name = u"home-arrival-features"_s,
                   .session = SceneSession::SignedOut,
                   .location = QUrl(u"/home?section=features"_s),
                   .act =
                       [](SceneContext &, QWidget &window) {
                           // Without the count of attempts the condition would already hold before
                           // the arrival scroll had begun.
                           waitUntil([&] {
                               HomePage *page = shownHome(window);
                               return page && page->scrollAttempts() > 0 && !page->isScrolling();
                           });
                       },
                   .widths = {1440}});
    // Two languages by two views give four scenes: home-ar, home-ar-languages, home-ja and
    // home-ja-languages.
    for (const char *code : {"ar", "ja"}) {
        const QString language = QString::fromLatin1(code);
        for (const char *view : {"header", "languagesSection"}) {
            const QString target = QString::fromLatin1(view);
            scenes.append({.name = u"home-"_s + language +
                                   (target == u"header" ? QString() : u"-languages"_s),
                           .session = SceneSession::SignedOut,
                           .location = locationOf(RoutePaths::kRoot),
                           .act =
                               [language, target](SceneContext &context, QWidget &window) {
                                   // The language comes first because the change brings a new
                                   // page, which would not have the old one's scroll position.
                                   speakHome(context, language);
                                   scrollTo(window, target);
                               },
                           .reset = [](SceneContext &context) { speakHome(context, u"en"_s); },
                           .widths = kHomeWidths});
        }
    }
});

}  // namespace
