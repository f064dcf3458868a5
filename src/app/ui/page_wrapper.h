#pragma once

#include <QWidget>

#include "app/frame_listeners.h"
#include "app/ui/frame_slots.h"
#include "frame/ui/navigation_host.h"

// The published application's content: the two app-level listeners, the frame layers and,
// innermost, the routed pages.
class PageWrapper final : public QWidget {
    Q_OBJECT
public:
    PageWrapper(std::unique_ptr<FrameListeners> listeners, NavigationHost *host,
                const FrameSlots &slots, FrameContext context, QWidget *parent = nullptr);

    [[nodiscard]] NavigationHost &host() const { return *_host; }

private:
    std::unique_ptr<FrameListeners> _listeners;
    NavigationHost *_host;
};

// Builds the page wrapper from the publications: looks up the holders the listeners follow
// (creating the quota holder) and makes the navigation host with the route factories.
[[nodiscard]] PageWrapper *makePageWrapper(ServiceRegistry &registry, AppRouter &router,
                                           const RouteFactories &routes, const FrameSlots &slots);
