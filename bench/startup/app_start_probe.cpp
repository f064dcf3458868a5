// The application's own start-up, measured the same way as the bare window: the root view
// inside the restart wrapper, its first frame, the published application, and memory then.
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>

#include "account/keychain_secure_store.h"
#include "account/sign_in_current_user.h"
#include "account/ui/desktop_url_launcher.h"
#include "app/start_up.h"
#include "app/ui/my_app.h"
#include "app/ui/restart_widget.h"
#include "probe_clock.h"

namespace {

class FirstFrameWatcher final : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !_seen) {
            _seen = true;
            std::printf("first_frame_ms %.1f\n", ProbeClock::millisecondsSinceProcessStart());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool _seen = false;
};

}  // namespace

int main(int argc, char **argv) {
    std::printf("main_ms %.1f\n", ProbeClock::millisecondsSinceProcessStart());
    QApplication app(argc, argv);
    std::printf("app_ms %.1f\n", ProbeClock::millisecondsSinceProcessStart());
    AppEnvironment environment;
    environment.configAssetPath = QDir(resourceRoot()).filePath(kConfigAssetPath.toString());
    environment.documents =
        std::make_shared<FixedDocumentsDirectory>(QDir::tempPath() + u"/vamu-start-probe");
    environment.currentUser = std::make_shared<SignInCurrentUser>();
    environment.secureStore = std::make_shared<KeychainSecureStore>();
    environment.urlLauncher = std::make_shared<DesktopUrlLauncher>();

    FirstFrameWatcher watcher;
    RestartWidget root([environment, &watcher](QWidget *parent) {
        auto *view = new MyApp(environment, parent);
        view->installEventFilter(&watcher);
        QObject::connect(&view->state(), &MyAppState::viewChanged, view, [view] {
            if (view->state().view() == MyAppState::View::Spinner) return;
            std::printf("published_ms %.1f\n", ProbeClock::millisecondsSinceProcessStart());
            if (view->state().view() == MyAppState::View::InitializationError)
                std::printf("error %s\n", qPrintable(view->state().initError()));
            QTimer::singleShot(200, [] {
                std::printf("rss_mb %.1f\n", ProbeClock::residentMegabytes());
                QApplication::quit();
            });
        });
        return view;
    });
    root.resize(1280, 800);
    root.show();
    return QApplication::exec();
}
