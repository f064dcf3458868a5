#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>
#include <functional>

#include "app/ui/frame_services.h"

class AppRouter;
class MyApp;
class QWidget;
class ServiceRegistry;

// Who is using the application when a scene is taken.
enum class SceneSession {
    SignedOut,  // a visitor on a fresh installation
    Learner,    // a signed-in learner with a finished profile and a roadmap
};

// What a scene works with. The application runs against a local stand-in of the cloud; the
// window shows it at the scene's size, in the scene's theme, with reduced motion.
struct SceneContext {
    QWidget &window;
    MyApp &app;
    ServiceRegistry &registry;
    AppRouter &router;
    FrameServices frame;
    QSize size;
    bool dark;
};

// One picture per width and theme, written as "<name>_<width>_<light|dark>.png".
struct Scene {
    QString name;
    SceneSession session = SceneSession::Learner;
    // Where the application goes first (nothing: it stays where it is).
    std::optional<QUrl> location;
    // A view of its own to take instead of the application window (a top-level widget the
    // tool deletes afterwards); it gets the context for the frame's services.
    std::function<QWidget *(SceneContext &)> makeView;
    // After the view is on screen: open a menu, show a snack bar, start a tour...
    std::function<void(SceneContext &, QWidget &view)> act;
    // Puts back what act changed that outlives the view (a stored setting).
    std::function<void(SceneContext &)> reset;
    // Only these widths (all when empty); a height of 0 takes the view's own height.
    QList<int> widths;
    int height = -1;
};

// The scenes of every feature. Each file under tools/screenshots/scenes/ adds its own with a
// SceneRegistrar at namespace scope.
QList<Scene> &allScenes();

struct SceneRegistrar {
    explicit SceneRegistrar(const std::function<void(QList<Scene> &)> &add) { add(allScenes()); }
};
