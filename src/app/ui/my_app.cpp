#include "app/ui/my_app.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ui/app_routes.h"
#include "app/ui/frame_slots.h"
#include "app/ui/page_wrapper.h"
#include "app/ui/restart_widget.h"
#include "core/exceptions.h"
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
    : QWidget(parent),
      _state(new MyAppState(std::move(environment), this)),
      _routes(appRouteFactories()) {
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
            showError(_state->initError());
            break;
        case MyAppState::View::Published:
            try {
                if (!_published) {
                    _published = makePageWrapper(*_state->registry(), *_state->router(), _routes,
                                                 appFrameSlots());
                    _published->setObjectName(QStringLiteral("publishedApplication"));
                    _pages->addWidget(_published);
                }
                _pages->setCurrentWidget(_published);
            } catch (const std::exception &error) {
                showError(describeException(error));
            }
            break;
    }
}

void MyApp::showError(const QString &text) {
    if (!_errorPage) {
        // Made only when needed: text widgets load the font database, which the first frame
        // should not wait for.
        _errorLabel = new QLabel;
        _errorLabel->setWordWrap(true);
        _errorLabel->setAlignment(Qt::AlignCenter);
        _errorPage = centered(_errorLabel);
        _errorPage->setObjectName(QStringLiteral("initializationErrorView"));
        _pages->addWidget(_errorPage);
    }
    _errorLabel->setText(u"Initialization Error: " + text);
    _pages->setCurrentWidget(_errorPage);
}
