// The application's own start-up through the program's real main sequence (application name,
// documents folder, legacy clean-up, the root view inside the restart wrapper), timed the same
// way as the bare window: its first frame, the published application, memory then, and the CPU
// time the idle application takes in the second after.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>

#include "app/ui/main_common.h"
#include "app/ui/my_app.h"
#include "probe_clock.h"

namespace {

class FirstFrameWatcher final : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !_seen) {
            _seen = true;
            ProbeClock::mark("first_frame");
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool _seen = false;
};

}  // namespace

int main(int argc, char **argv) {
    ProbeClock::markMain();
    static FirstFrameWatcher watcher;
    return mainCommon(argc, argv, [](MyApp &view) {
        view.installEventFilter(&watcher);
        QObject::connect(&view.state(), &MyAppState::viewChanged, &view, [&view] {
            if (view.state().view() == MyAppState::View::Spinner) return;
            ProbeClock::mark("published");
            if (view.state().view() == MyAppState::View::InitializationError)
                std::printf("error %s\n", qPrintable(view.state().initError()));
            ProbeClock::finishAfterIdleSecond();
        });
    });
}
