/*
 * Shows a learner's roadmap as one of four faces: loading, error, first-lesson probe or the
 * roadmap itself, the last as a wide overview or a narrow timeline. Cubit, profile, theme and
 * language signals, and resizes that alter the frame, lead to render(), which picks the face from
 * the stored state and then brings the backdrop, bottom bar, sparkle, lifesaver and overlay into
 * line. A roadmap state first passes through react(), which shows errors and opens lessons. The
 * view pointers double as a cache: showFace() clears the outgoing one, and a null pointer makes
 * the next render build afresh.
 */
#include "roadmap/ui/roadmap_page.h"

#include <QApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include "account/ui/placement_lifesaver.h"
#include "account/user_profile_cubit.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/slot_guard.h"
#include "domain/roadmap_rules.h"
#include "frame/analytics_service.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/ui/shell_frame.h"
#include "offline/offline_cubit.h"
#include "offline/ui/offline_content_panel.h"
#include "roadmap/roadmap_cubit.h"
#include "roadmap/roadmap_state_helpers.h"
#include "roadmap/ui/lesson_loading_overlay.h"
#include "roadmap/ui/roadmap_chrome.h"
#include "roadmap/ui/roadmap_overview.h"
#include "roadmap/ui/roadmap_probe_view.h"
#include "roadmap/ui/roadmap_style.h"
#include "roadmap/ui/roadmap_timeline.h"
#include "ui/lazy_column.h"
#include "ui/snack_bar.h"
#include "ui/state_views.h"
#include "ui/style/theme.h"

using namespace Qt::StringLiterals;
namespace S = RoadmapStyle;

namespace {

// Used for the pixmap, the label and its placement in layoutChildren(), so changing it moves the
// sparkle as well as scaling it.
constexpr int kSparkleSize = 150;
constexpr qreal kSparkleOpacity = 0.07;

// Hiding and unparenting take effect at once, while deletion waits for the event loop, so a widget
// can be dropped from inside its own callback. The caller's pointer is left as it was and must be
// cleared or reassigned.
void dropWidget(QWidget *widget) {
    if (!widget) return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

}  // namespace

// The argument is moved into _services first, so the starting state is read from the member and
// not from the emptied parameter.
RoadmapPage::RoadmapPage(RoadmapPageServices services, QWidget *parent)
    : QWidget(parent), _services(std::move(services)), _state(_services.roadmap.state()) {
    setObjectName(u"roadmapPage"_s);
    SnackBarHost::install(this);
    _backdrop = new RoadmapBackdrop(this);
    // These two are seeded from the current profile so that onProfileState() reacts to later
    // changes and not to the values the page started with.
    _placementPending = _services.profile.state().placementPending;
    _cefrLevel = _services.profile.state().cefrLevel;
    connect(&_services.roadmap, &RoadmapCubit::stateChanged, this,
            [this](const RoadmapState &state) {
                guardSlot(u"RoadmapPage", [&] { onRoadmapState(state); });
            });
    connect(&_services.profile, &UserProfileCubit::stateChanged, this,
            [this](const UserProfileState &state) {
                guardSlot(u"RoadmapPage", [&] { onProfileState(state); });
            });
    // The offline service is optional. Without it there is no download message here, no offline
    // button in the bottom bar, and openOfflinePanel() does nothing.
    if (_services.offline) {
        connect(_services.offline, &OfflineCubit::cascadeFinished, this,
                [this](CascadeDownloadResult result) {
                    guardSlot(u"RoadmapPage", [&] {
                        const QString message = cascadeMessage(result);
                        if (!message.isEmpty())
                            showGlassSnackBar(this, Icon::cloudDownload, Theme::current().primary,
                                              message);
                    });
                });
    }
    connect(&Theme::instance(), &Theme::changed, this,
            [this] { guardSlot(u"RoadmapPage", [this] { render(); }); });
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this,
            [this] { guardSlot(u"RoadmapPage", [this] { retranslate(); }); });
    guardSlot(u"RoadmapPage", [this] { render(); });
    // Opening waits for the next turn of the event loop because it may navigate away, which should
    // not happen inside the constructor. With the page as context, the call is dropped if the page
    // is destroyed first.
    QTimer::singleShot(0, this, [this] { guardSlot(u"RoadmapPage", [this] { open(); }); });
}

RoadmapPage::~RoadmapPage() = default;

// Loads the path for a finished profile, or sends the learner to add a language. Missing codes are
// passed on as empty strings.
void RoadmapPage::open() {
    const UserProfileState &profile = _services.profile.state();
    // From here on a changed level loads its path in onProfileState(); before this point the first
    // load is left to this method.
    _opened = true;
    if (profile.onboardingCompletedAt && profile.isLearningProfileConfigured()) {
        _services.roadmap.loadAndRefresh(profile.cefrLevel.value_or(QString()),
                                         profile.targetLanguageCode.value_or(QString()));
        return;
    }
    // The move below closes this page: the window's host shows the message on the next one.
    showWindowSnackBar(this, Icon::warning, Tokens::kWarningOrange,
                       u"Please complete your profile settings first."_s);
    _services.router.go(locationOf(RoutePaths::kAddLanguage));
}

// Handles two separate changes: a new level starts a load, and a flipped placement flag redraws.
// Going from A2 to B1 loads B1 without rendering here, since the roadmap's own state change does
// that; a level that is cleared is just remembered.
void RoadmapPage::onProfileState(const UserProfileState &state) {
    if (state.cefrLevel != _cefrLevel && state.cefrLevel && state.targetLanguageCode && _opened) {
        // A level chosen while the page is open (the lifesaver) brings that level's path.
        _services.roadmap.loadAndRefresh(*state.cefrLevel, *state.targetLanguageCode);
    }
    _cefrLevel = state.cefrLevel;
    // This flag chooses between the probe and the roadmap in render(), so other profile changes
    // need no redraw.
    if (state.placementPending == _placementPending) return;
    _placementPending = state.placementPending;
    render();
}

void RoadmapPage::onRoadmapState(const RoadmapState &published) {
    // Reactions below publish again; keep this state as it was.
    const RoadmapState next = published;
    // The new state is stored before react() runs, so a state published from within it is compared
    // with this one and not with the older one.
    const RoadmapState previous = std::exchange(_state, next);
    if (shouldFollowFocusForward(_focusedStepIndex, previous.roadmap, next.roadmap))
        _focusedStepIndex.reset();
    // Reactions come before drawing. They may publish again and replace _state, and render() reads
    // _state, so the last draw shows the newest state and not the local copy.
    try {
        react(previous, next);
    } catch (...) {
        // A roadmap that cannot be opened (one without a target language) is still drawn.
        render();
        // Passed on to the guard around the slot once the page has been drawn.
        throw;
    }
    render();
}

// Acts on what has just arrived, not on what is merely present. A later state that still carries
// the same scenario id or path returns early, so a progress update does not open the lesson a
// second time.
void RoadmapPage::react(const RoadmapState &previous, const RoadmapState &next) {
    // An error counts as arrived when none stood before it, which is why it is cleared once shown.
    const bool errorArrived = next.error && !previous.error;
    const bool scenarioArrived =
        next.generatedScenarioId && next.generatedScenarioId != previous.generatedScenarioId;
    const bool pathArrived = next.navigationPath && next.navigationPath != previous.navigationPath;
    if (!errorArrived && !scenarioArrived && !pathArrived) return;

    if (next.error && !next.isLoading && !next.isGenerating) {
        VAMU_DEBUG(u"[RoadmapPage] \u274C Error: "_s + *next.error);
        showGlassSnackBar(this, Icon::error, S::kDanger,
                          u"Something went wrong\n"_s + snackBarErrorText(*next.error));
        _services.roadmap.clearError();
    }
    // A navigation path wins over a generated scenario when both are present. The scenario branch
    // also needs the roadmap, which supplies the target language.
    if (!next.navigationPath && next.generatedScenarioId && next.roadmap) {
        const QString target = RoadmapValidation::requireTargetLanguage(*next.roadmap);
        const std::optional<int> stepIndex = next.loadingStepIndex;
        const QUrl location = lessonLocationFor(next).value_or(QUrl());
        _services.roadmap.openLesson(&_services.router, location, stepIndex, target,
                                     _lifetime.watch());
    } else if (next.navigationPath) {
        // The throw stands as one arm of the conditional, so a path without a roadmap ends here
        // and onRoadmapState() still draws the page before passing the exception on.
        const QString target = next.roadmap
                                   ? RoadmapValidation::requireTargetLanguage(*next.roadmap)
                                   : throw InvalidRoadmapException::missingTargetLanguage();
        const QUrl location = AppLocation::fromText(*next.navigationPath);
        _services.roadmap.openPath(&_services.router, location, target, _lifetime.watch());
    }
}

// The three conditions that decide which widgets exist and how they are built. The values go in by
// position, so they must follow the field order of Frame.
RoadmapPage::Frame RoadmapPage::currentFrame() const {
    return Frame{WebContentFrame::isActive(this), Theme::isDark(), ShellFrame::isActive(this)};
}

// The callbacks hold the cubit and not the page, so views can keep them without depending on the
// page's members. The cubit has to outlive those views.
RoadmapActions RoadmapPage::actions() {
    RoadmapCubit *roadmap = &_services.roadmap;
    RoadmapActions actions;
    actions.startStep = [roadmap](const RoadmapStep &step, int index) {
        roadmap->startStep(step, index);
    };
    actions.startSatellite = [roadmap](int stepIndex, const RoadmapSatelliteStep &satellite,
                                       int satelliteIndex) {
        roadmap->startSatelliteStep(stepIndex, satellite, satelliteIndex);
    };
    actions.clearFailure = [roadmap] { roadmap->clearRecoverableContentFailure(); };
    return actions;
}

// Swaps the view on the backdrop and drops the old one along with the pointer that named it.
// Callers building a view first pass null to clear the old one, then set their pointer, then call
// again; the pointer must be set by then because the focus step below compares it with _view.
void RoadmapPage::showFace(Face face, QWidget *view) {
    _face = face;
    // The face is recorded even when the view stays, so a reused view still passes through here
    // harmlessly.
    if (_view == view) return;
    QWidget *old = _view;
    _view = view;
    // The focus stays on the page rather than wandering to the frame around it.
    const QWidget *focused = QApplication::focusWidget();
    // Covers focus on the old view itself or on a widget inside it; it has to be read before the
    // view is hidden.
    const bool hadFocus = old && focused && (focused == old || old->isAncestorOf(focused));
    if (hadFocus) setFocus(Qt::OtherFocusReason);
    if (old == _loading) _loading = nullptr;
    if (old == _error) _error = nullptr;
    if (old == _timeline) _timeline = nullptr;
    if (old == _overview) _overview = nullptr;
    if (old == _probe) _probe = nullptr;
    dropWidget(old);
    if (_view) {
        _view->setParent(_backdrop);
        _view->setGeometry(_backdrop->rect());
        // Changing the parent hides a widget in Qt, so it has to be shown again explicitly.
        _view->show();
        // Hands on the focus parked on the page above, because the overview moves between steps
        // with the arrow keys.
        if (_view == _overview && hasFocus()) _overview->setFocus(Qt::OtherFocusReason);
    }
}

// Can be called at any time: it derives everything from _state, the placement flag and the current
// frame, and reuses widgets that still fit. The face is settled first because the backdrop, bar,
// sparkle and lifesaver depend on it.
void RoadmapPage::render() {
    const Frame frame = currentFrame();
    // The first render counts as a change, since there is no earlier frame to compare with.
    const bool frameChanged = !_frameKnown || frame != _frame;
    _frameChanged = frameChanged;
    _frame = frame;
    _frameKnown = true;
    const RoadmapState &state = _state;
    bool roadmapShown = false;
    try {
        if (state.roadmap) {
            roadmapShown = true;
            // The probe presents the first step, so a pending placement with an empty roadmap
            // falls through to the ordinary view.
            if (_placementPending && !state.roadmap->steps.isEmpty()) {
                renderProbe(state);
            } else {
                renderRoadmap(state);
            }
        } else if (!state.isLoading && !state.isGenerating && state.error &&
                   !state.error->isEmpty()) {
            // The error view takes its text when built, so it is kept only while the message and
            // the frame stay the same.
            if (!_error || _error->message() != *state.error || frameChanged) {
                std::function<void()> retryAction;
                // Without a target language retry() would return at once, so the view is given an
                // empty action instead.
                if (_services.profile.state().targetLanguageCode) retryAction = [this] { retry(); };
                AppRouter *router = &_services.router;
                NavigationActions navigation{
                    [router](const QString &path) { router->go(AppLocation::fromText(path)); },
                    [router] { return router->canPop(); }, [router] { router->pop(); }};
                auto *view = new AppErrorView(*state.error, retryAction, u"/dashboard"_s,
                                              u"Back to dashboard"_s, navigation);
                if (_view == _error) _error = nullptr;
                showFace(Face::error, nullptr);
                _error = view;
                showFace(Face::error, view);
            }
        } else if (!_loading || _face != Face::loading || frameChanged) {
            AppRouter *router = &_services.router;
            // Also the fallback when nothing is loading and there is no error text, as on a first
            // render without a roadmap, before open() has run.
            auto *view = new RoadmapLoadingView(
                frame.dark, [router] { router->go(locationOf(RoutePaths::kDashboard)); });
            showFace(Face::loading, nullptr);
            _loading = view;
            showFace(Face::loading, view);
        }
    } catch (const InvalidRoadmapException &error) {
        diag::print(u"RoadmapPage", error.toString());
        auto *view =
            new AppErrorView(error.message(), {}, u"/dashboard"_s, u"Back to dashboard"_s, {});
        showFace(Face::error, nullptr);
        _error = view;
        showFace(Face::error, view);
        // Keeps the lesson overlay off the error view even if the state is still loading.
        roadmapShown = false;
    }

    updateBackdrop();

    const bool roadmapFace = _face == Face::roadmap;
    // The bar belongs to the roadmap face outside the shell frame. It is rebuilt when the frame
    // changes because it receives the dark flag at construction.
    if (roadmapFace && !frame.shell) {
        if (!_bottomNav || frameChanged) {
            dropWidget(_bottomNav);
            AppRouter *router = &_services.router;
            std::function<void()> onOffline;
            if (_services.offline) onOffline = [this] { openOfflinePanel(); };
            _bottomNav = new RoadmapBottomNav(
                frame.dark, [router] { router->go(locationOf(RoutePaths::kDashboard)); },
                [router] { router->go(locationOf(RoutePaths::kSettings)); }, std::move(onOffline),
                this);
            _bottomNav->show();
        }
    } else if (_bottomNav) {
        dropWidget(_bottomNav);
        _bottomNav = nullptr;
    }
    const bool sparkle = roadmapFace && !frame.wide;
    if (sparkle && (!_sparkle || frameChanged)) {
        dropWidget(_sparkle);
        _sparkle = new QLabel(_backdrop);
        // Decoration only, so presses go through to what lies around it.
        _sparkle->setAttribute(Qt::WA_TransparentForMouseEvents);
        const QColor tint =
            withOpacity(frame.dark ? Tokens::kWhite : S::kCurrentIndigo, kSparkleOpacity);
        _sparkle->setPixmap(
            Icons::make(Icon::autoAwesome, tint, kSparkleSize).pixmap(kSparkleSize, kSparkleSize));
        _sparkle->resize(kSparkleSize, kSparkleSize);
        _sparkle->show();
    } else if (!sparkle && _sparkle) {
        dropWidget(_sparkle);
        _sparkle = nullptr;
    }
    // The lifesaver lives as long as the probe face and survives frame changes, unlike the bar and
    // the sparkle.
    if (_face == Face::probe) {
        if (!_lifesaver) {
            _lifesaver = new PlacementLifesaver(_services.profile, _services.placement,
                                                _services.router, this);
        }
    } else if (_lifesaver) {
        dropWidget(_lifesaver);
        _lifesaver = nullptr;
    }
    updateOverlay(state, roadmapShown);
    // Runs last because widgets created above start on top of their siblings; this step gives them
    // their geometry and restores the stacking order.
    layoutChildren();
}

// At most one of the two roadmap views exists at a time, so this is the one on show, or null on
// the other faces.
QAbstractScrollArea *RoadmapPage::scrollArea() const {
    if (_overview) return _overview;
    if (_timeline) return _timeline->column();
    return nullptr;
}

void RoadmapPage::retranslate() {
    // The views hold their texts: build the shown ones again, scrolled where they stood.
    const QAbstractScrollArea *before = scrollArea();
    const int scrolled = before ? before->verticalScrollBar()->value() : 0;
    // Removing the view clears its pointer, which is what makes render() build a new one even
    // though neither state nor frame has changed.
    showFace(_face, nullptr);
    dropWidget(_lifesaver);
    _lifesaver = nullptr;
    dropWidget(_bottomNav);
    _bottomNav = nullptr;
    render();
    if (scrolled <= 0) return;
    // A scroll bar clamps its value to its range, and the new view has not been laid out yet, so
    // the old position is put back one turn later.
    QTimer::singleShot(0, this, [this, scrolled] {
        guardSlot(u"RoadmapPage", [this, scrolled] {
            if (QAbstractScrollArea *area = scrollArea())
                area->verticalScrollBar()->setValue(scrolled);
        });
    });
}

// Keeps the existing view and feeds it new data, so scroll position survives state updates.
// Changing between wide and narrow builds the other view, and showFace() drops the first.
void RoadmapPage::renderRoadmap(const RoadmapState &state) {
    const bool dark = _frame.dark;
    if (_frame.wide) {
        if (!_overview || _face != Face::roadmap) {
            RoadmapOverview::Callbacks callbacks{actions(),
                                                 [this](int index) { setFocusedStep(index); },
                                                 [this] { resetFocusedStep(); },
                                                 [this] {
                                                     _showAllEarlierSteps = true;
                                                     render();
                                                 }};
            auto *overview = new RoadmapOverview(std::move(callbacks));
            QScrollBar *bar = overview->verticalScrollBar();
            // The view is the connection's context, so the link ends with it when the view is
            // replaced.
            connect(bar, &QScrollBar::valueChanged, overview, [this, bar](int value) {
                guardSlot(u"RoadmapPage", [&] { onScroll(value, bar->maximum()); });
            });
            showFace(Face::roadmap, nullptr);
            _overview = overview;
        }
        const OverviewModel model =
            overviewModelFromState(state, _focusedStepIndex, _showAllEarlierSteps);
        _overview->setState(state, model, dark);
        showFace(Face::roadmap, _overview);
        return;
    }
    const TimelineModel model = timelineModelFromState(state);
    if (!_timeline || _face != Face::roadmap) {
        auto *timeline = new RoadmapTimeline(actions());
        connect(timeline, &RoadmapTimeline::scrolled, timeline, [this](int value, int maximum) {
            guardSlot(u"RoadmapPage", [&] { onScroll(value, maximum); });
        });
        showFace(Face::roadmap, nullptr);
        _timeline = timeline;
    }
    showFace(Face::roadmap, _timeline);
    _timeline->setModel(model, dark);
    // One flag allows a single scroll in the page's life, the other a single queued attempt, so
    // several renders in one turn do not pile up timers.
    if (!_didScrollToCurrentStep && !_scrollScheduled) {
        _scrollScheduled = true;
        QTimer::singleShot(0, this, [this] {
            _scrollScheduled = false;
            guardSlot(u"RoadmapPage", [this] { scrollToCurrentStepOnce(); });
        });
    }
}

// Requires at least one step, which render() checks before calling.
void RoadmapPage::renderProbe(const RoadmapState &state) {
    const RoadmapStep &first = state.roadmap->steps.first();
    // The step and the dark flag are fixed at construction, so a changed frame needs a new probe;
    // the busy state is updated on each render.
    if (!_probe || _face != Face::probe || _frameChanged) {
        auto *probe = new RoadmapProbeView(
            first, _frame.dark, [this] { startFirstLesson(); },
            [this] {
                PlacementLifesaver::chooseOwnLevel(this, _services.placement, _services.router);
            });
        showFace(Face::probe, nullptr);
        _probe = probe;
        showFace(Face::probe, probe);
    }
    _probe->setBusy(state.isLoading);
}

// The overlay marks a lesson being loaded over a visible roadmap. Loading without a roadmap has
// its own face, so none is laid there.
void RoadmapPage::updateOverlay(const RoadmapState &state, bool roadmapShown) {
    const bool wanted = state.isLoading && roadmapShown;
    if (wanted && !_overlay) {
        RoadmapCubit *roadmap = &_services.roadmap;
        _overlay = new LessonLoadingOverlay([roadmap] { roadmap->cancelStartStep(); }, this);
        _overlay->setGeometry(rect());
        _overlay->show();
        _overlay->raise();
        // Takes the keyboard away from the view beneath, so arrow keys do not move the focused
        // step while a lesson loads.
        _overlay->setFocus(Qt::OtherFocusReason);
    } else if (!wanted && _overlay) {
        dropWidget(_overlay);
        _overlay = nullptr;
        if (_overview && _face == Face::roadmap) _overview->setFocus(Qt::OtherFocusReason);
    }
}

// The narrow loading and error faces keep the mobile mode; other cases ask modeFor(). That choice
// depends on the window's width, so it has to be repeated on resize even when the frame stays the
// same.
void RoadmapPage::updateBackdrop() {
    RoadmapBackdrop::Mode mode =
        _frame.wide ? RoadmapBackdrop::Mode::none : RoadmapBackdrop::Mode::mobile;
    // The wide frame's loading and error faces stand on the roadmap's own background rather
    // than on the bare window.
    if (_face == Face::roadmap || _face == Face::probe || _frame.wide)
        mode = RoadmapBackdrop::modeFor(_frame.dark, window()->width(), _frame.wide);
    _backdrop->setMode(mode, _frame.dark);
}

// The page places its children by hand, so this must follow each resize and each change of
// widgets. The order of raise() calls matters: the overlay comes last and covers the bar and the
// lifesaver.
void RoadmapPage::layoutChildren() {
    _backdrop->setGeometry(rect());
    if (_view) _view->setGeometry(_backdrop->rect());
    if (_bottomNav) {
        const int inset = S::kBottomBarInset;
        const int height = _bottomNav->height();
        // The added 16 lowers the bar, leaving the inset less 16 pixels beneath it, while each
        // side keeps the full inset.
        _bottomNav->setGeometry(inset, this->height() - height - inset + 16, width() - 2 * inset,
                                height);
        _bottomNav->raise();
    }
    if (_sparkle) {
        // Leaves 24 pixels to the right and 120 below: on a 400 by 800 page the sparkle lands at
        // 226, 530.
        _sparkle->move(width() - kSparkleSize - 24, height() - kSparkleSize - 120);
        _sparkle->lower();
        // Works because the sparkle and the view are both children of the backdrop; stackUnder()
        // needs siblings.
        _sparkle->stackUnder(_view);
    }
    if (_lifesaver) {
        const QSize size = _lifesaver->size();
        _lifesaver->move(width() - size.width() - 16, height() - size.height() - 16);
        _lifesaver->raise();
    }
    if (_overlay) {
        _overlay->setGeometry(rect());
        _overlay->raise();
    }
}

void RoadmapPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    guardSlot(u"RoadmapPage", [this] {
        // A resize can switch the frame, which calls for different widgets; otherwise new geometry
        // and backdrop are enough.
        if (currentFrame() != _frame) {
            render();
        } else {
            updateBackdrop();
            layoutChildren();
        }
        // An earlier attempt may have been refused while the viewport had no height, so a resize
        // tries again.
        scrollToCurrentStepOnce();
    });
}

// Out-of-range requests stop at the ends: with 12 steps, 12 becomes 11 and -3 becomes 0.
void RoadmapPage::setFocusedStep(int index) {
    const int total = _state.roadmap ? static_cast<int>(_state.roadmap->steps.size()) : 0;
    // Must come before the clamp, whose upper bound would otherwise be -1, below its lower bound.
    if (total == 0) return;
    const int clamped = std::clamp(index, 0, total - 1);
    // An unset focus equals no index, so the first explicit choice is stored even if it names the
    // step already shown.
    if (_focusedStepIndex == clamped) return;
    _focusedStepIndex = clamped;
    render();
}

// Unsetting the index leaves the choice of focus to overviewModelFromState().
void RoadmapPage::resetFocusedStep() {
    if (!_focusedStepIndex) return;
    _focusedStepIndex.reset();
    render();
}

// Asks for more steps once the position is within the growth distance of the end. Scroll signals
// come in bursts, so the update flag goes to the helper that decides whether another request is
// due.
void RoadmapPage::onScroll(int value, int maximum) {
    if (value < maximum - S::kGrowthScrollDistance) return;
    if (!shouldRequestMoreSteps(_state.roadmap, _state.isUpdating)) return;
    _services.roadmap.fetchMoreSteps();
}

// Called from the timer and from resizes. Each early return leaves the flag unset, so a timeline
// that is not ready, or has no current step, gets another chance later.
void RoadmapPage::scrollToCurrentStepOnce() {
    if (_didScrollToCurrentStep || _frame.wide || !_timeline || _face != Face::roadmap) return;
    const int current = _timeline->model().currentIndex;
    if (current < 0) return;
    // The column must know its height before it can place the card.
    if (!_timeline->isVisible() || _timeline->column()->viewport()->height() <= 0) return;
    // Set before scrolling, so a resize arriving meanwhile does not start a second scroll.
    _didScrollToCurrentStep = true;
    _timeline->scrollToStep(current, S::kScrollToCurrent);
}

void RoadmapPage::startFirstLesson() {
    // The roadmap may have changed since the probe was built, so the step is taken from the state
    // at the time of the press.
    if (!_state.roadmap || _state.roadmap->steps.isEmpty()) return;
    logActivationStep(_services.analytics, 3, u"first_lesson_started"_s);
    _services.roadmap.startStep(_state.roadmap->steps.first(), 0);
}

void RoadmapPage::openOfflinePanel() {
    if (!_services.offline) return;
    OfflineContentPanel::open(this, *_services.offline, [this] { downloadForOffline(); });
}

void RoadmapPage::downloadForOffline() {
    // Takes a copy from the cubit when the download is requested, not when the panel was opened.
    const std::optional<Roadmap> roadmap = _services.roadmap.state().roadmap;
    if (!roadmap || !_services.offline) return;
    _services.offline->preloadRoadmapLessons(*roadmap);
}

// An empty text means no snack bar, as the constructor's handler checks; having nothing to
// download or being busy stays silent. The three failure results share one message.
QString RoadmapPage::cascadeMessage(CascadeDownloadResult result) {
    switch (result) {
        case CascadeDownloadResult::success:
            return Transloco::tr("offline.cascade_complete");
        case CascadeDownloadResult::offline:
            return u"You are offline."_s;
        case CascadeDownloadResult::wifiRequired:
            return u"Downloads are restricted to WiFi."_s;
        case CascadeDownloadResult::nothingToDownload:
        case CascadeDownloadResult::busy:
            return {};
        case CascadeDownloadResult::currentFailed:
        case CascadeDownloadResult::nextFailed:
        case CascadeDownloadResult::nextNotReady:
            return Transloco::tr("offline.cascade_next_failed");
    }
    // Reached only by a value outside the listed results. With no default case, compilers can warn
    // when a new result is left out of the switch.
    return {};
}

void RoadmapPage::retry() {
    const UserProfileState &profile = _services.profile.state();
    if (!profile.targetLanguageCode) return;
    // Cleared before loading so that the same failure, if it happens again, counts as a new
    // arrival in react().
    _services.roadmap.clearError();
    _services.roadmap.loadAndRefresh(profile.cefrLevel.value_or(QString()),
                                     *profile.targetLanguageCode);
}

#include "moc_roadmap_page.cpp"
