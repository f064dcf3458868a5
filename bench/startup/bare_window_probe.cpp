// The baseline: a bare Qt Widgets program that opens one window, timed like the application.
#include <QApplication>
#include <QWidget>

#include "probe_clock.h"

namespace {

class Window final : public QWidget {
protected:
    void paintEvent(QPaintEvent *event) override {
        QWidget::paintEvent(event);
        if (_painted) return;
        _painted = true;
        ProbeClock::mark("first_frame");
        ProbeClock::finishAfterIdleSecond();
    }

private:
    bool _painted = false;
};

}  // namespace

int main(int argc, char **argv) {
    ProbeClock::markMain();
    QApplication app(argc, argv);
    Window window;
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
