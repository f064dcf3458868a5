// The baseline: a bare Qt Widgets program that opens one window.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "probe_clock.h"

namespace {

class Window final : public QWidget {
protected:
    void paintEvent(QPaintEvent *event) override {
        QWidget::paintEvent(event);
        if (_painted) return;
        _painted = true;
        std::printf("first_frame_ms %.1f\n", ProbeClock::millisecondsSinceProcessStart());
        QTimer::singleShot(200, [] {
            std::printf("rss_mb %.1f\n", ProbeClock::residentMegabytes());
            QApplication::quit();
        });
    }

private:
    bool _painted = false;
};

}  // namespace

int main(int argc, char **argv) {
    std::printf("main_ms %.1f\n", ProbeClock::millisecondsSinceProcessStart());
    QApplication app(argc, argv);
    std::printf("app_ms %.1f\n", ProbeClock::millisecondsSinceProcessStart());
    Window window;
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
