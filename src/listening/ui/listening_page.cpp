/*
 * Shows one view for the cubit's current state and swaps it as the state changes. Each
 * stateChanged signal goes to render, which updates a playback or questions view in place when the
 * same kind of state comes again and otherwise has rebuild create a new view for setView to
 * install. The views' callbacks call the cubit, and a state it then emits comes back the same way.
 * Leaving the page goes through navigate or popRoute, which queue the router call until the
 * current handler has returned.
 */
#include "listening/ui/listening_page.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/diagnostics.h"
#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/router/routes.h"
#include "frame/ui/shell_frame.h"
#include "listening/listening_cubit.h"
#include "listening/session_rules.h"
#include "listening/ui/listening_playback_view.h"
#include "listening/ui/listening_questions_view.h"
#include "listening/ui/listening_ready_view.h"
#include "listening/ui/listening_rules.h"
#include "listening/ui/listening_style.h"
#include "listening/ui/session_bottom_nav.h"
#include "ui/backdrop.h"
#include "ui/image_cache.h"
#include "ui/painting/blur.h"
#include "ui/state_views.h"
#include "ui/style/theme.h"

using namespace Qt::StringLiterals;
namespace S = ListeningStyle;

namespace {

constexpr QStringView kListeningPageComponent = u"ListeningPage";
constexpr int kBottomNavMargin = SessionStyle::kBottomBarMargin;
constexpr int kBottomNavMaxWidth = 480;

}  // namespace

// The page's background: the theme's picture covering the window from the top centre, or a
// diagonal gradient when the picture cannot be loaded; a translucent gradient over it in the
// dark theme. The frosted views above it blur what it paints.
class ListeningBackground final : public QWidget, public BackdropSource {
public:
    explicit ListeningBackground(bool dark, QWidget *parent) : QWidget(parent) {
        // Qt does not erase an opaque widget before painting it, so both branches of paintAll have
        // to cover the whole rectangle; a gap would show stale pixels.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setDark(dark);
    }
    void setDark(bool dark) {
        _dark = dark;
        _picture =
            cachedImage(dark ? u":/res/dashboard-dark-bg.png"_s : u":/res/listening_page_bg.png"_s);
        update();
    }
    [[nodiscard]] bool hasPicture() const { return !_picture.isNull(); }

    // `area` is in this widget's own coordinates. Shifting by its negated corner puts that corner
    // at the painter's origin: for an area at (100, 50), the background's pixel (100, 50) lands at
    // (0, 0). save and restore give the caller its painter back with the old transform.
    void paintBackdrop(QPainter &painter, const QRect &area) const override {
        painter.save();
        painter.translate(-area.topLeft());
        paintAll(painter);
        painter.restore();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        paintAll(painter);
    }

private:
    void paintAll(QPainter &painter) const {
        const QRectF box = rect();
        if (_picture.isNull()) {
            QLinearGradient fill(box.topLeft(), box.bottomRight());
            fill.setColorAt(0, _dark ? S::kFallbackDarkTop : S::kFallbackLightTop);
            fill.setColorAt(1, _dark ? S::kFallbackDarkBottom : S::kFallbackLightBottom);
            painter.fillRect(box, fill);
        } else {
            // Expanding takes the larger of the two scale factors, so the picture never leaves a
            // gap. A 1000x500 picture in an 800x600 box scales by 1.2 to 1200x600 and is drawn at
            // x = (800 - 1200) / 2 = -200, which cuts 200 pixels from each side. The top stays at
            // 0, so surplus height is cut at the bottom alone.
            const QSize size =
                _picture.size().scaled(box.size().toSize(), Qt::KeepAspectRatioByExpanding);
            painter.drawImage(
                QRectF((box.width() - size.width()) / 2.0, 0, size.width(), size.height()),
                _picture);
        }
        // The overlay goes over whichever was painted, the picture or the fallback gradient.
        if (_dark) {
            QLinearGradient overlay(box.topLeft(), box.bottomRight());
            overlay.setColorAt(0, S::kDarkOverlayTop);
            overlay.setColorAt(1, S::kDarkOverlayBottom);
            painter.fillRect(box, overlay);
        }
    }

    bool _dark = false;
    QImage _picture;
};

namespace {

// The initial and loading views' layer: what lies behind it, blurred under a faint dark tint,
// with the card centred above it.
class FrostedLayer final : public QWidget {
public:
    explicit FrostedLayer(QWidget *card) {
        setObjectName(u"frostedBackdrop"_s);
        auto *column = new QVBoxLayout(this);
        column->addStretch(1);
        column->addWidget(card);
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const QWidget *owner = nullptr;
        const BackdropSource *source = BackdropSource::find(this, &owner);
        if (source && owner) {
            const QRect area(mapTo(owner, QPoint(0, 0)), size());
            // Blurring is costly, so the result is kept until the layer's size or its place over
            // the background changes. The theme is not part of this check: onThemeChanged rebuilds
            // the view, and the new layer starts with an empty image.
            if (_blurred.size() != size() || _blurredAt != area.topLeft()) {
                QImage image(size(), QImage::Format_ARGB32_Premultiplied);
                // A new QImage holds undefined pixels, so it is cleared before anything is painted
                // on it.
                image.fill(Qt::transparent);
                QPainter backdrop(&image);
                source->paintBackdrop(backdrop, area);
                // The painter has to release the image before blurImage changes its pixels.
                backdrop.end();
                blurImage(image, sigmaForBlurRadius(S::kBackdropBlur));
                _blurred = image;
                _blurredAt = area.topLeft();
            }
            painter.drawImage(0, 0, _blurred);
        }
        // The tint is painted even when no backdrop source was found, so the card still stands on
        // a dimmed area.
        painter.fillRect(rect(), S::kBackdropTint);
    }

private:
    QImage _blurred;
    QPoint _blurredAt;
};

}  // namespace

// The order of creation is the stacking order: the background lies lowest, then the frame with the
// view, then the bottom bar. _dark has to be declared before _background, because members are
// initialised in declaration order and the background reads it.
ListeningPage::ListeningPage(ListeningPageServices services, QWidget *parent)
    : QWidget(parent),
      _services(std::move(services)),
      _dark(Theme::isDark()),
      _background(new ListeningBackground(_dark, this)),
      _frame(new QWidget(this)),
      _bottomNav(new SessionBottomNav(
          [this](const QString &location) { navigate(AppLocation::fromText(location)); }, this)) {
    setObjectName(u"listeningPage"_s);
    auto *frameLayout = new QVBoxLayout(_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    _bottomNav->hide();
    // The page is the context object of both connections, so Qt drops them when the page is
    // destroyed and no handler runs on a dead page.
    connect(&_services.cubit, &ListeningCubit::stateChanged, this,
            [this](const ListeningState &state) {
                guardSlot(kListeningPageComponent, [&] { render(state); });
            });
    connect(&Theme::instance(), &Theme::changed, this,
            [this] { guardSlot(kListeningPageComponent, [&] { onThemeChanged(); }); });
    // The connection delivers later changes only, so the state the cubit already holds is built
    // here.
    rebuild(_services.cubit.state());
}

// The comparison is strict: a window exactly kBottomNavBelowWidth wide has no bar.
bool ListeningPage::showsBottomNav(const ListeningState &state, int windowWidth) {
    return state.is<ListeningReady>() && windowWidth < ListeningRules::kBottomNavBelowWidth;
}

// Updates in place only when both the new state and the open view are of the same kind; otherwise
// the view is replaced. Playback states go to the open view, so its halo and keyboard focus
// survive each progress step, while a playback state that arrives over the ready view falls
// through to rebuild.
void ListeningPage::render(const ListeningState &state) {
    if (const auto *listening = state.as<ListeningListening>(); listening && playbackView()) {
        playbackView()->present(*listening, _services.cubit.waveformEnvelope());
        return;
    }
    // Only the answers go on to the open view; the other things it shows stay as they were built.
    if (const auto *questions = state.as<ListeningQuestions>(); questions && questionsView()) {
        questionsView()->present(questions->answers);
        return;
    }
    rebuild(state);
}

// The signal can also come without a switch between light and dark, and then nothing is rebuilt.
// After a switch, _dark has to be set before rebuild, which hands it to the new views'
// constructors. render would not do here, since it would keep an open playback or questions view
// in its old colours.
void ListeningPage::onThemeChanged() {
    if (Theme::isDark() == _dark) return;
    _dark = Theme::isDark();
    _background->setDark(_dark);
    rebuild(_services.cubit.state());
}

// Creates the view for the given state and passes it to setView, whatever is open now. A state
// that matches no branch leaves the current view standing.
void ListeningPage::rebuild(const ListeningState &state) {
    diag::print(u"Building ListeningPage with brightness: "_s +
                (_dark ? u"Brightness.dark"_s : u"Brightness.light"_s));
    // The callbacks below outlive this call, so they capture the cubit's address and never the
    // `state` reference.
    ListeningCubit *cubit = &_services.cubit;
    // Shared by playback, questions and feedback. The ready view's back button leaves the page
    // without calling goBack.
    const auto back = [this, cubit] {
        cubit->goBack();
        exitLessonToRoadmap();
    };
    // This state has two looks under the same Face::initial: an error card when the page was
    // opened without a session id, and a loading card otherwise. errorView and loadingView tell
    // them apart.
    if (state.is<ListeningInitial>()) {
        QWidget *card = nullptr;
        if (!_services.sessionId) {
            AppRouter *router = &_services.router;
            NavigationActions navigation{
                [this](const QString &path) { navigate(AppLocation::fromText(path)); },
                [router] { return router->canPop(); }, [this] { popRoute(); }};
            card =
                new AppErrorView(u"No listening session selected."_s, {},
                                 RoutePaths::kRoadmap.toString(), u"Back to roadmap"_s, navigation);
        } else {
            card = new AppLoadingView(Transloco::tr("listening.loader.preparing"), true, {});
        }
        setView(Face::initial, transient(card));
    } else if (const auto *loading = state.as<ListeningLoading>()) {
        // A card with a key shows the translated text, and one without a key shows its status text
        // untranslated. render has no in-place path for loading, so each new loading state builds
        // a new card.
        const ListeningRules::LoadingCard shown = ListeningRules::loadingCard(loading->status);
        const QString message = shown.key ? Transloco::tr(*shown.key) : shown.status;
        std::function<void()> onBack;
        if (shown.offersBack) onBack = [this] { navigate(locationOf(RoutePaths::kRoadmap)); };
        setView(Face::loading, transient(new AppLoadingView(message, true, onBack)));
    } else if (const auto *ready = state.as<ListeningReady>()) {
        setView(Face::ready,
                new ListeningReadyView(ready->session, ready->currentSectionIndex, _dark,
                                       {.back = [this] { exitLessonToRoadmap(); },
                                        .start =
                                            [cubit] {
                                                SessionRules::unattended(kListeningPageComponent,
                                                                         cubit->start());
                                            }}));
    } else if (const auto *listening = state.as<ListeningListening>()) {
        setView(Face::playback,
                new ListeningPlaybackView(
                    *listening, cubit->waveformEnvelope(), _dark,
                    {.back = back, .togglePlayPause = [cubit] { cubit->togglePlayPause(); }}));
    } else if (const auto *questions = state.as<ListeningQuestions>()) {
        setView(Face::questions,
                new ListeningQuestionsView(
                    *questions, _dark,
                    {.back = back,
                     .select = [cubit](qint64 question,
                                       qint64 option) { cubit->selectAnswer(question, option); },
                     .replay =
                         [cubit] {
                             SessionRules::unattended(kListeningPageComponent,
                                                      cubit->replaySection());
                         },
                     .submit = [cubit] { cubit->submitAnswers(); }}));
    } else if (const auto *feedback = state.as<ListeningFeedback>()) {
        setView(Face::feedback,
                new ListeningFeedbackView(*feedback, _dark,
                                          {.close = back,
                                           .retrySection = [cubit] { cubit->retrySection(); },
                                           .nextSection = [cubit] { cubit->nextSection(); },
                                           .finish =
                                               [this, cubit] {
                                                   // If this call changes the state at once, the
                                                   // feedback view is already hidden when the next line
                                                   // runs, but setView has only scheduled its deletion,
                                                   // so the callback can finish.
                                                   cubit->nextSection();
                                                   exitLessonToRoadmap();
                                               }},
                                          _services.wordHelp));
    } else if (const auto *error = state.as<ListeningError>()) {
        setView(Face::error, errorColumn(error->message));
    }
}

// The card becomes a child of the layer, which is why loadingView and errorView search below _view
// instead of casting it.
QWidget *ListeningPage::transient(QWidget *card) { return new FrostedLayer(card); }

QWidget *ListeningPage::errorColumn(const QString &message) {
    ListeningCubit *cubit = &_services.cubit;
    AppRouter *router = &_services.router;
    NavigationActions navigation{
        [this](const QString &path) { navigate(AppLocation::fromText(path)); },
        [router] { return router->canPop(); }, [this] { popRoute(); }};
    auto *card = new AppErrorView(
        message,
        [cubit] { SessionRules::unattended(kListeningPageComponent, cubit->retryGeneration()); },
        RoutePaths::kRoadmap.toString(), u"Back to roadmap"_s, navigation);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"errorScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->addStretch(1);
    layout->addWidget(card);
    layout->addStretch(1);
    // The spare height lets the two stretches centre the card, while a taller card scrolls.
    // std::max keeps the value from going negative in a window lower than the slack.
    // layoutChildren sets the same height again when the page is resized or shown.
    column->setMinimumHeight(std::max(0, window()->height() - S::kErrorColumnSlack));
    scroll->setWidget(column);
    return scroll;
}

// Takes over `view`, which must not be null: adding it to the frame's layout gives it its parent.
void ListeningPage::setView(Face face, QWidget *view) {
    // Read before the old view is hidden, because hiding a widget that holds the focus moves the
    // focus elsewhere.
    const bool hadFocus = _view && _view->isAncestorOf(QApplication::focusWidget());
    if (_view) {
        // The old view may be running the click that replaced it.
        _view->hide();
        // Until the event loop deletes it, the old view stays in the frame's layout, where a
        // hidden widget takes no room.
        _view->deleteLater();
    }
    _face = face;
    _view = view;
    _frame->layout()->addWidget(view);
    view->show();
    updateBottomNav();
    // While the constructor runs, both conditions are false, so the first view does not pull the
    // focus to a page that is not on screen yet.
    if (hadFocus || isVisible()) view->setFocus();
}

AppErrorView *ListeningPage::errorView() const {
    return _view ? _view->findChild<AppErrorView *>() : nullptr;
}
AppLoadingView *ListeningPage::loadingView() const {
    return _view ? _view->findChild<AppLoadingView *>() : nullptr;
}
// This and the three getters below cast _view itself and return null while another kind of view is
// open; render relies on that.
ListeningReadyView *ListeningPage::readyView() const {
    return qobject_cast<ListeningReadyView *>(_view);
}
ListeningPlaybackView *ListeningPage::playbackView() const {
    return qobject_cast<ListeningPlaybackView *>(_view);
}
ListeningQuestionsView *ListeningPage::questionsView() const {
    return qobject_cast<ListeningQuestionsView *>(_view);
}
ListeningFeedbackView *ListeningPage::feedbackView() const {
    return qobject_cast<ListeningFeedbackView *>(_view);
}

void ListeningPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

// The layout also depends on the window, which may have changed without this page being resized.
void ListeningPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    layoutChildren();
}

// The background fills the page, and the frame is centred up to the width limit. With a limit of
// 1280, a page 1600 wide puts the frame at x = (1600 - 1280) / 2 = 160, and a page 1000 wide gives
// it the full width at x = 0.
void ListeningPage::layoutChildren() {
    _background->setGeometry(rect());
    const int maxWidth =
        WebContentFrame::isActive(this) ? S::kWideContentMaxWidth : S::kContentMaxWidth;
    const int contentWidth = std::min(width(), maxWidth);
    _frame->setGeometry((width() - contentWidth) / 2, 0, contentWidth, height());
    if (_face == Face::error && _view) {
        if (auto *scroll = qobject_cast<QScrollArea *>(_view); scroll && scroll->widget())
            scroll->widget()->setMinimumHeight(
                std::max(0, window()->height() - S::kErrorColumnSlack));
    }
    updateBottomNav();
}

// Called after a view change and after a layout, since either the state or the window's width can
// turn the bar on or off. It measures the window, not the page, but places the bar within the
// page.
void ListeningPage::updateBottomNav() {
    const bool shown = showsBottomNav(_services.cubit.state(), window()->width());
    if (shown) {
        _bottomNav->placeIn(rect(), kBottomNavMargin, kBottomNavMaxWidth);
        _bottomNav->raise();
    }
    _bottomNav->setVisible(shown);
}

// The roadmap id only decides the way out and is not passed on in the location; an empty id counts
// as none.
void ListeningPage::exitLessonToRoadmap() {
    if (_services.roadmapId && !_services.roadmapId->isEmpty())
        navigate(locationOf(RoutePaths::kRoadmap));
    else if (_services.router.canPop())
        popRoute();
    else
        navigate(locationOf(RoutePaths::kDashboard));
}

// The router replaces this page at once: every navigation leaves the handler that asked for it
// first.
void ListeningPage::navigate(const QUrl &location) {
    // The queued call may run after this page is gone, so it captures the router and a copy of the
    // location, not `this`. With the router as context object, Qt discards the call if the router
    // is destroyed first.
    AppRouter *router = &_services.router;
    QMetaObject::invokeMethod(
        router,
        [router, location] { guardSlot(kListeningPageComponent, [&] { router->go(location); }); },
        Qt::QueuedConnection);
}

// Does not check whether there is a page to return to: exitLessonToRoadmap asks canPop first, and
// the error cards are given canPop along with this action.
void ListeningPage::popRoute() {
    AppRouter *router = &_services.router;
    QMetaObject::invokeMethod(
        router, [router] { guardSlot(kListeningPageComponent, [&] { router->pop(); }); },
        Qt::QueuedConnection);
}

#include "moc_listening_page.cpp"
