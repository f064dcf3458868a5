#include "app/ui/my_app.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPalette>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ui/restart_widget.h"
#include "ui/progress_ring.h"
#include "ui/style/tokens.h"

namespace {

QWidget *centered(QWidget *content) {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(content, 0, Qt::AlignCenter);
    return page;
}

}  // namespace

MyApp::MyApp(AppEnvironment environment, QWidget *parent)
    : QWidget(parent), _state(new MyAppState(std::move(environment), this)) {
    _pages = new QStackedLayout(this);
    _spinner = centered(new ProgressRing(
        {Tokens::kSpinnerSize, Tokens::kSpinnerStroke, palette().color(QPalette::Highlight)}));
    _spinner->setObjectName(QStringLiteral("spinnerView"));
    _pages->addWidget(_spinner);
    connect(_state, &MyAppState::viewChanged, this, &MyApp::showView);
    connect(_state, &MyAppState::restartRequested, this,
            [this] { RestartWidget::restartApp(this); });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState s) {
                if (s == Qt::ApplicationActive)
                    _state->didChangeAppLifecycleState(AppLifecycleState::Resumed);
            });
    showView();
}

MyApp::~MyApp() {
    // Views go before the services they show.
    delete _published;
    _state->dispose();
}

void MyApp::paintEvent(QPaintEvent *event) {
    QWidget::paintEvent(event);
    if (_firstFrameSeen) return;
    _firstFrameSeen = true;
    QTimer::singleShot(0, _state, &MyAppState::onFirstFrame);
}

QWidget *MyApp::currentView() const { return _pages->currentWidget(); }

QString MyApp::errorText() const { return _errorLabel ? _errorLabel->text() : QString(); }

void MyApp::showView() {
    switch (_state->view()) {
        case MyAppState::View::Spinner:
            _pages->setCurrentWidget(_spinner);
            break;
        case MyAppState::View::InitializationError:
            if (!_errorPage) {
                // Made only when needed: text widgets load the font database, which the first
                // frame should not wait for.
                _errorLabel = new QLabel;
                _errorLabel->setWordWrap(true);
                _errorLabel->setAlignment(Qt::AlignCenter);
                _errorPage = centered(_errorLabel);
                _errorPage->setObjectName(QStringLiteral("initializationErrorView"));
                _pages->addWidget(_errorPage);
            }
            _errorLabel->setText(u"Initialization Error: " + _state->initError());
            _pages->setCurrentWidget(_errorPage);
            break;
        case MyAppState::View::Published:
            if (!_published) {
                // Until routed screens exist, the published application is an empty frame.
                auto *frame = new QMainWindow;
                frame->setObjectName(QStringLiteral("publishedApplication"));
                frame->setCentralWidget(new QWidget);
                _published = frame;
                _pages->addWidget(_published);
            }
            _pages->setCurrentWidget(_published);
            break;
    }
}
