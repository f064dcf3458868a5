// The quota loop: the limit screen before the credit request, with its answer and with a
// failed request, and the playback notice over a page.
#include <QAbstractButton>
#include <QJsonArray>

#include "../scene.h"
#include "app/ui/my_app.h"
#include "app/ui/page_wrapper.h"
#include "frame/ui/navigation_host.h"
#include "settings/ui/limit_reached_page.h"
#include "settings/ui/quota_playback_notice.h"

using namespace Qt::StringLiterals;

namespace {

const QUrl kLimitReached = locationOf(RoutePaths::kLimitReached);

QWidget *pageScreenQuota(SceneContext &context) {
    return context.app.published()->host().currentScreen();
}

// Taps the call to action and waits for the answer (or the failure) to be shown.
void requestCredit(QWidget &window) {
    auto *button = window.findChild<QAbstractButton *>(u"keepGoingButton"_s);
    if (!button) return;
    button->click();
    waitUntil([&] {
        auto *done = window.findChild<QWidget *>(u"doneButton"_s);
        return done && done->isVisible();
    });
}

const SceneRegistrar quota([](QList<Scene> &scenes) {
    scenes.append({.name = u"quota-limit-reached"_s, .location = kLimitReached});
    // The first picture sends the request; the stand-in answers later ones as already asked.
    scenes.append({.name = u"quota-limit-reached-answered"_s,
                   .location = kLimitReached,
                   .act = [](SceneContext &, QWidget &window) { requestCredit(window); }});
    scenes.append(
        {.name = u"quota-limit-reached-failed"_s,
         .location = kLimitReached,
         .act =
             [](SceneContext &context, QWidget &window) {
                 context.cloudHook(
                     u"inject"_s,
                     {{u"operation"_s, u"RequestMoreCredit"_s},
                      {u"kind"_s, u"errors"_s},
                      {u"count"_s, 1},
                      {u"errors"_s, QJsonArray{QJsonObject{{u"message"_s, u"Unavailable"_s}}}}});
                 requestCredit(window);
             },
         .reset = [](SceneContext &context) { context.cloudHook(u"reset"_s, {}); }});
    scenes.append({.name = u"quota-playback-notice"_s,
                   .location = locationOf(RoutePaths::kDashboard),
                   .act = [](SceneContext &context, QWidget &) {
                       showQuotaPlaybackNotice(pageScreenQuota(context));
                   }});
});

}  // namespace
