/*
 * Assembles the published application around the navigation host. makePageWrapper fetches the
 * holders from the registry, creates the listeners and the host, and hands both to the wrapper,
 * whose constructor nests the frame layers around the host.
 */
#include "app/ui/page_wrapper.h"

#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "frame/service_registry.h"
#include "frame/state/active_languages_cubit.h"
#include "settings/quota/quota_cubit.h"
#include "ui/snack_bar.h"
#include "ui/style/tokens.h"

PageWrapper::PageWrapper(std::unique_ptr<FrameListeners> listeners, NavigationHost *host,
                         const FrameSlots &slots, FrameContext context, QWidget *parent)
    : QWidget(parent), _listeners(std::move(listeners)), _host(host) {
    setObjectName(QStringLiteral("pageWrapper"));
    QWidget *content = host;
    // Each slot wraps what the previous one returned, so the order sets the nesting: the
    // celebration overlay lies closest to the pages and the shell is outermost. An empty slot is
    // skipped; with only the shell set, it wraps the host directly.
    for (const FrameSlot *slot :
         {&slots.celebrationOverlay, &slots.languageSwitchingOverlay, &slots.shell}) {
        if (*slot) content = (*slot)(content, context);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

PageWrapper *makePageWrapper(ServiceRegistry &registry, AppRouter &router,
                             const RouteFactories &routes, const FrameSlots &slots) {
    auto listeners = std::make_unique<FrameListeners>(registry.get<AuthBloc>(),
                                                      registry.get<ActiveLanguagesCubit>(),
                                                      registry.get<QuotaCubit>(), router);
    auto *host = new NavigationHost(router, routes, RouteContext{registry, router});
    auto *wrapper =
        new PageWrapper(std::move(listeners), host, slots, FrameContext{registry, router});
    // On the window, so the notice stays while the sign-in moves on to the next page.
    QObject::connect(
        &registry.get<AuthBloc>(), &AuthBloc::sessionNotRemembered, wrapper, [wrapper] {
            guardSlot(u"Frame", [&] {
                // Looked up when the signal arrives: the wrapper is made here without a parent, so
                // asking now would return the wrapper itself instead of the window it is later
                // placed in.
                QWidget *window = wrapper->window();
                SnackBarHost::install(window);
                showGlassSnackBar(window, Icon::info, Tokens::kWarningAmber,
                                  [] { return Transloco::tr("auth.session_not_remembered"); });
            });
        });
    return wrapper;
}

#include "moc_page_wrapper.cpp"
