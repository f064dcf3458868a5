#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>
#include <exception>
#include <functional>
#include <optional>

#include "app/ui/frame_services.h"
#include "core/exceptions.h"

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
    // Calls a test hook of the stand-in ("inject", "reset", "roadmapJobs", ...) with its body
    // and answers its reply.
    std::function<QJsonObject(const QString &name, const QJsonObject &body)> cloudHook;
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

// Runs the event loop until done() holds or the time is up; answers done().
template <typename Done>
bool waitUntil(Done done, int ms = 20'000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// Runs a task to its end on the event loop; rethrows its failure.
template <typename T>
T finish(QCoro::Task<T> task) {
    std::optional<T> value;
    std::exception_ptr failure;
    bool done = false;
    [](QCoro::Task<T> task, std::optional<T> &value, std::exception_ptr &failure,
       bool &done) -> QCoro::Task<> {
        try {
            value = co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    }(std::move(task), value, failure, done);
    if (!waitUntil([&] { return done; }))
        throw StateError(QStringLiteral("A scene's step timed out"));
    if (failure) std::rethrow_exception(failure);
    return std::move(*value);
}

inline void finish(QCoro::Task<void> task) {
    finish([](QCoro::Task<void> task) -> QCoro::Task<bool> {
        co_await std::move(task);
        co_return true;
    }(std::move(task)));
}
