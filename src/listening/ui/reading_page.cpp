/*
 * Keeps one view on screen that matches the cubit's state, and turns the learner's actions into
 * calls on the cubit or the router. A state change enters at render, which either updates the
 * present view or calls rebuild; that replaces it with what makeView builds, then places the
 * layers. Language changes go straight to rebuild, while theme changes and resizes pass through
 * followWindow, which rebuilds only if the styling flips. Leaving the page is queued on the
 * router, since it may destroy the page whose handler asked for it.
 */
#include "listening/ui/reading_page.h"

#include <QApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "domain/text/lesson_exit.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_location.h"
#include "frame/router/app_router.h"
#include "frame/router/routes.h"
#include "frame/ui/shell_frame.h"
#include "lesson/ui/lesson_style.h"
#include "lesson/ui/xp_award_overlay.h"
#include "listening/reading_cubit.h"
#include "listening/session_rules.h"
#include "listening/ui/reading_feedback_view.h"
#include "listening/ui/reading_parts.h"
#include "listening/ui/reading_questions_view.h"
#include "listening/ui/reading_ready_view.h"
#include "listening/ui/reading_style.h"
#include "listening/ui/reading_view.h"
#include "listening/ui/session_bottom_nav.h"
#include "roadmap/ui/roadmap_painted.h"
#include "ui/state_views.h"
#include "ui/style/theme.h"

using namespace Qt::StringLiterals;
namespace L = LessonStyle;
namespace RS = ReadingStyle;

namespace {

constexpr QStringView kReadingPageComponent = u"ReadingPage";

// A state that is none of the six tested here counts as the initial face, for which makeView has
// its own closing case.
ReadingPage::Face faceOf(const ReadingState &state) {
    using Face = ReadingPage::Face;
    if (state.is<ReadingLoading>()) return Face::loading;
    if (state.is<ReadingReady>()) return Face::ready;
    if (state.is<ReadingReading>()) return Face::reading;
    if (state.is<ReadingQuestions>()) return Face::questions;
    if (state.is<ReadingFeedback>()) return Face::feedback;
    if (state.is<ReadingError>()) return Face::error;
    return Face::initial;
}

}  // namespace

ReadingPageBackground::ReadingPageBackground(bool veiled, QWidget *parent)
    : QWidget(parent), _veiled(veiled) {
    setObjectName(u"readingPageBackground"_s);
    _picture.load(u":/res/reading_page_bg.png"_s);
}

// Repaints only on a real change, so rebuild can call this each time without cost.
void ReadingPageBackground::setVeiled(bool veiled) {
    if (veiled == _veiled) return;
    _veiled = veiled;
    update();
}

void ReadingPageBackground::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (_picture.isNull()) {
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, RS::kBackgroundTop);
        gradient.setColorAt(RS::kBackgroundMiddleAt, RS::kBackgroundMiddle);
        gradient.setColorAt(1, RS::kBackgroundBottom);
        painter.fillRect(rect(), gradient);
    } else {
        // Scales the picture until it covers both sides. A picture of 1000 by 500 on a page of 800
        // by 700 becomes 1400 by 700; on a page of 1000 by 400 it stays 1000 by 500 and the lowest
        // 100 rows fall outside.
        const QSize cover = _picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        // Smooth scaling is costly, so the result is kept and made again only when the cover size
        // changes. The aspect ratio can be ignored because the cover size already has it.
        if (_scaled.size() != cover)
            _scaled = _picture.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Centred sideways but fixed to the top: 1400 pixels on a width of 800 start at -300,
        // cutting 300 from either side.
        painter.drawImage(QPointF((width() - _scaled.width()) / 2.0, 0), _scaled);
    }
    if (_veiled) painter.fillRect(rect(), RS::kVeil);
}

// The services hold references, so cubit, progress service and router must outlive the page. The
// order here matters: the styling is settled before the background takes its veil, and the layers
// exist before the closing render, which places them.
ReadingPage::ReadingPage(ReadingPageServices services, QWidget *parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName(u"readingPage"_s);
    _light = wantsLight();
    _background = new ReadingPageBackground(!_light, this);
    _content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    _xp = new XpAwardOverlay(_services.progress, this);

    auto *bar = new SessionBottomNav(
        [this](const QString &location) { navigate(AppLocation::fromText(location)); }, this);
    bar->setObjectName(u"readingBottomNav"_s);
    bar->hide();
    _bottomBar = bar;

    connect(&_services.cubit, &ReadingCubit::stateChanged, this, [this](const ReadingState &state) {
        guardSlot(kReadingPageComponent, [&] { render(state); });
    });
    // Views take their translated texts when they are built, so a new language needs a new view
    // even though the state is the same.
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this,
            [this] { guardSlot(kReadingPageComponent, [&] { rebuild(); }); });
    connect(&Theme::instance(), &Theme::changed, this,
            [this] { guardSlot(kReadingPageComponent, [&] { followWindow(); }); });
    // The signal reports later changes only; this call shows the state the cubit is in already.
    render(_services.cubit.state());
}

ReadingPage::~ReadingPage() = default;

// The casts give null while another kind of view is showing. render and rebuild rely on that to
// find out which view they have.
ReadingReadyView *ReadingPage::readyView() const { return qobject_cast<ReadingReadyView *>(_view); }
ReadingView *ReadingPage::readingView() const { return qobject_cast<ReadingView *>(_view); }
ReadingQuestionsView *ReadingPage::questionsView() const {
    return qobject_cast<ReadingQuestionsView *>(_view);
}
ReadingFeedbackView *ReadingPage::feedbackView() const {
    return qobject_cast<ReadingFeedbackView *>(_view);
}
// Visibility depends on the parents too, so this also gives null while the page itself is not
// shown.
QWidget *ReadingPage::bottomBar() const { return _bottomBar->isVisible() ? _bottomBar : nullptr; }

bool ReadingPage::showsBottomBar(Face face, int windowWidth) {
    return face == Face::ready && windowWidth < RS::kBottomBarBelow;
}

// True only inside the active shell and in a light theme. Outside the shell the views are styled
// dark and the background is veiled, whatever the theme.
bool ReadingPage::wantsLight() const { return ShellFrame::isActive(this) && !Theme::isDark(); }

void ReadingPage::render(const ReadingState &state) {
    const Face face = faceOf(state);
    // On the very first call the face may already be equal, but there is no view yet, so the
    // second test forces a build. When the countdown goes from 59 to 58, the reading view merely
    // gets the new number, which keeps its scroll position and focus. Other repeats of a face,
    // such as a loading state with a new status, are built anew.
    if (face == _face && _view) {
        if (const auto *reading = state.as<ReadingReading>(); reading && readingView()) {
            readingView()->setRemainingSeconds(reading->remainingSeconds);
            return;
        }
        if (const auto *questions = state.as<ReadingQuestions>(); questions && questionsView()) {
            questionsView()->setAnswers(questions->answers);
            return;
        }
    }
    _face = face;
    rebuild();
}

// Takes the state from the cubit and not as an argument, so language and theme changes can call it
// as well. The styling must be settled before makeView, which reads it.
void ReadingPage::rebuild() {
    // The new view's first control takes the focus unless the learner is busy elsewhere.
    const QWidget *focused = QApplication::focusWidget();
    // Has to be asked before the old view is hidden, because hiding a view moves the focus out of
    // it. Focus that is nowhere, inside this page or on a hidden widget may be taken over.
    const bool hadFocus = !focused || isAncestorOf(focused) || !focused->isVisible();
    _light = wantsLight();
    _background->setVeiled(!_light);
    if (_view) {
        // The old view may be the sender of the press that led here: it goes once that is done.
        _content->layout()->removeWidget(_view);
        _view->hide();
        _view->deleteLater();
    }
    _view = makeView(_services.cubit.state());
    _content->layout()->addWidget(_view);
    _view->show();
    QWidget *first = nullptr;
    if (auto *ready = readyView()) first = ready->startButton();
    if (auto *reading = readingView()) first = reading->skipButton();
    // Starts at the first option of the first question, or at the submit button when there is no
    // question or the first one has no options.
    if (auto *questions = questionsView())
        first = questions->optionRows().isEmpty() || questions->optionRows().front().isEmpty()
                    ? static_cast<QWidget *>(questions->submitButton())
                    : questions->optionRows().front().front();
    if (auto *feedback = feedbackView()) first = feedback->actionButton();
    // During construction the page is not visible yet, so the first view does not take the focus
    // here.
    if (first && hadFocus && isVisible()) first->setFocus(Qt::OtherFocusReason);
    placeLayers();
}

// Returns a view without a parent; rebuild puts it into the content layout, which adopts it. The
// callbacks go to the cubit directly or through this page for leaving.
QWidget *ReadingPage::makeView(const ReadingState &state) {
    const bool dark = !_light;
    ReadingCubit *cubit = &_services.cubit;
    if (const auto *loading = state.as<ReadingLoading>())
        return new AppLoadingView(loading->status, false, nullptr);
    if (const auto *ready = state.as<ReadingReady>())
        return new ReadingReadyView(
            ready->session, dark, [cubit] { cubit->startReading(); }, [this] { exitToRoadmap(); });
    if (const auto *reading = state.as<ReadingReading>())
        return new ReadingView(
            reading->session, reading->remainingSeconds, dark, [this] { exitToRoadmap(); },
            [cubit] { cubit->skipToQuestions(); });
    if (const auto *questions = state.as<ReadingQuestions>())
        return new ReadingQuestionsView(
            questions->session, questions->answers, dark,
            {.back = [cubit] { cubit->backToReading(); },
             .select = [cubit](qint64 question,
                               qint64 option) { cubit->selectAnswer(question, option); },
             .submit =
                 [cubit] {
                     SessionRules::unattended(kReadingPageComponent, cubit->submitAnswers());
                 }});
    if (const auto *feedback = state.as<ReadingFeedback>())
        return new ReadingFeedbackView(
            feedback->session, feedback->answers, feedback->scorePercent, dark,
            [this] { exitToRoadmap(); }, [cubit] { cubit->retryFromFeedback(); });
    if (const auto *error = state.as<ReadingError>()) {
        AppRouter *router = &_services.router;
        // The error view navigates through the page's queued methods, like the other views.
        // Whether there is a way back is asked of the router at the time, not fixed when the view
        // is built.
        NavigationActions navigation{
            .go = [this](const QString &location) { navigate(AppLocation::fromText(location)); },
            .canPop = [router] { return router->canPop(); },
            .pop = [this] { popRoute(); }};
        return new AppErrorView(error->message, nullptr, RoutePaths::kRoadmap.toString(),
                                u"Back to roadmap"_s, std::move(navigation));
    }
    return new AppLoadingView(u"Initializing..."_s, false, nullptr);
}

void ReadingPage::placeLayers() {
    const int limit = ShellFrame::isActive(this) ? RS::kShellContentMaxWidth : RS::kContentMaxWidth;
    // The content is at most as wide as the limit and centred: with a limit of 800, a page of 1000
    // leaves 100 on either side.
    const int width = std::min(this->width(), limit);
    _background->setGeometry(rect());
    _background->lower();
    _content->setGeometry((this->width() - width) / 2, 0, width, height());
    _xp->setGeometry(rect());
    const QWidget *top = window();
    // The width of the window decides, not that of the page, which can be narrower than its
    // window.
    const bool showBar = showsBottomBar(_face, top ? top->width() : this->width());
    _bottomBar->setVisible(showBar);
    if (showBar) {
        _bottomBar->placeIn(rect(), RS::kBottomBarMargin, RS::kBottomBarMaxWidth);
        _bottomBar->raise();
    }
    // Raised last, so the pop-up lies above the bar as well as the content.
    _xp->raise();
}

void ReadingPage::followWindow() {
    // A rebuild discards the view with its scroll position, so an ordinary resize only moves the
    // layers. rebuild ends by placing them itself.
    if (wantsLight() != _light)
        rebuild();
    else
        placeLayers();
}

void ReadingPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    followWindow();
}

// --- navigation --------------------------------------------------------------------------------

void ReadingPage::exitToRoadmap() {
    NavigationContext context;
    context.path = RoutePaths::kReading.toString();
    if (_services.roadmapId) context.query.insert(u"roadmapId"_s, *_services.roadmapId);
    context.canGoBack = _services.router.canPop();
    const NavigationTarget target = exitLessonToRoadmap(context);
    if (target.goBack)
        popRoute();
    else
        navigate(locationOf(target.path));
}

// The router replaces this page at once: every navigation leaves the handler that asked for it
// first.
void ReadingPage::navigate(const QUrl &location) {
    AppRouter *router = &_services.router;
    // The router is the receiver and the lambda holds no pointer to the page, so the queued call
    // still runs if the page is gone by then.
    QMetaObject::invokeMethod(
        router,
        [router, location] { guardSlot(kReadingPageComponent, [&] { router->go(location); }); },
        Qt::QueuedConnection);
}

void ReadingPage::popRoute() {
    AppRouter *router = &_services.router;
    QMetaObject::invokeMethod(
        router,
        [router] {
            guardSlot(kReadingPageComponent, [&] {
                // Asked again when the call runs, as the routes may have changed since it was
                // queued.
                if (router->canPop()) router->pop();
            });
        },
        Qt::QueuedConnection);
}

#include "moc_reading_page.cpp"
