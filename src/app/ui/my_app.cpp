/*
 * Shows one page at a time in a stacked layout, chosen by the view that MyAppState reports. The
 * constructor subscribes showView to viewChanged and then calls it once itself, so the view
 * already in force is shown too. The first paint reports back to the state object through the
 * event loop. The spinner exists from the start, while the message page and the published
 * application are built when first needed and then kept. Building the application also puts theme
 * and language in force and keeps following them.
 */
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
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "frame/service_registry.h"
#include "frame/state/language_cubit.h"
#include "frame/state/theme_cubit.h"
#include "frame/ui/interface_locale.h"
#include "ui/progress_ring.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"

namespace {

// Joins the two codes with an underscore, so "de" and "AT" make the locale name "de_AT".
QLocale localeOf(const LanguageState &state) {
    return QLocale(state.locale.languageCode + u'_' + state.locale.countryCode);
}

void applyTheme(const ThemeState &state) {
    // Only the System mode asks the desktop: with System on a dark desktop the first comparison
    // fails and the second yields true. A mode that is neither Dark nor System gives false.
    const bool dark = state.themeMode == ThemeMode::Dark ||
                      (state.themeMode == ThemeMode::System && Theme::systemPrefersDark());
    Theme::instance().setDark(dark);
}

// The page is returned without a parent; the stacked layout it is added to takes it over, just as
// the page's own layout takes the content.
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
    // The search for the RestartWidget starts at this view and climbs its parents, so the view
    // must sit below one for a restart to happen.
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
    // The state object is a child of this widget, so the base class deletes it only after this
    // body; dispose therefore still runs on a live object.
    _state->dispose();
}

void MyApp::paintEvent(QPaintEvent *event) {
    QWidget::paintEvent(event);
    if (_firstFrameSeen) return;
    _firstFrameSeen = true;
    // The zero timer lets the paint event return before onFirstFrame runs. With the state object
    // as context, the call is dropped if that object is gone by then.
    QTimer::singleShot(0, _state, &MyAppState::onFirstFrame);
}

QWidget *MyApp::currentView() const { return _pages->currentWidget(); }

// Empty until a message has been shown; after that it keeps the last text, even while another page
// is in front.
QString MyApp::errorText() const { return _errorLabel ? _errorLabel->text() : QString(); }

void MyApp::showView() {
    switch (_state->view()) {
        case MyAppState::View::Spinner:
            _pages->setCurrentWidget(_spinner);
            break;
        case MyAppState::View::InitializationError:
            showError(_state->initError());
            break;
        case MyAppState::View::NewerData:
            showMessage(
                QStringLiteral("This data was saved by a newer version of Vamu. "
                               "Please update the app to open it."));
            break;
        case MyAppState::View::Published:
            // An exception from the look or from building the pages ends on the message page.
            // Since _published is assigned only after makePageWrapper returns, a failure there
            // leaves it null and a later showView tries to build again.
            try {
                if (!_published) {
                    // Theme and locale come first, so the pages are built with both already in
                    // force.
                    applyLook();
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

void MyApp::applyLook() {
    // showView can come here again after a failed page build; the flag keeps the two subscriptions
    // below from being made twice.
    if (_lookApplied) return;
    _lookApplied = true;
    ServiceRegistry &registry = *_state->registry();
    ThemeCubit &theme = registry.get<ThemeCubit>();
    LanguageCubit &language = registry.get<LanguageCubit>();
    // The current states are applied by hand, because the subscriptions below act only when a
    // holder emits a change.
    applyTheme(theme.state());
    InterfaceLocale::apply(localeOf(language.state()));
    connect(&theme, &ThemeCubit::stateChanged, this, [](const ThemeState &state) {
        // Qt does not support exceptions travelling through a signal emission, so they are caught
        // and printed inside the handler.
        try {
            applyTheme(state);
        } catch (const std::exception &error) {
            diag::print(u"MyApp", u"Changing the theme failed: " + describeException(error));
        }
    });
    // The pages stay: each view follows the table in force and the layout direction itself,
    // so page state and the results its pushed pages still owe are kept.
    connect(&language, &LanguageCubit::stateChanged, this, [](const LanguageState &state) {
        try {
            InterfaceLocale::apply(localeOf(state));
        } catch (const std::exception &error) {
            diag::print(u"MyApp", u"Changing the language failed: " + describeException(error));
        }
    });
}

// A failure text such as "disk full" becomes "Initialization Error: disk full"; the newer-data
// notice calls showMessage directly and so carries no prefix.
void MyApp::showError(const QString &text) { showMessage(u"Initialization Error: " + text); }

void MyApp::showMessage(const QString &text) {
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
    // Runs on each call, so a second message replaces the text on the same page.
    _errorLabel->setText(text);
    _pages->setCurrentWidget(_errorPage);
}

#include "moc_my_app.cpp"
