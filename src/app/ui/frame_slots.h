#pragma once

#include <QWidget>
#include <functional>

class AppRouter;
class ServiceRegistry;

// What a frame slot's factory works with; like a route factory, it is composition code and
// may look services up.
struct FrameContext {
    ServiceRegistry &registry;
    AppRouter &router;
};

// A layer of the frame around the routed pages: given the content below it, it answers the
// widget that shows that content with its own parts around or above it (the content
// itself when the layer adds nothing).
using FrameSlot = std::function<QWidget *(QWidget *content, FrameContext &context)>;

// The layers around every page, from the outside in:
//   shell                     the application shell (sidebar, header, side menu, footer)
//   languageSwitchingOverlay  the overlay shown while the learning language switches
//   celebrationOverlay        the step and lesson celebrations
// An empty slot passes its content through.
struct FrameSlots {
    FrameSlot shell;
    FrameSlot languageSwitchingOverlay;
    FrameSlot celebrationOverlay;
};

// The layers of the application; the shell and the overlays plug in here.
[[nodiscard]] FrameSlots appFrameSlots();
