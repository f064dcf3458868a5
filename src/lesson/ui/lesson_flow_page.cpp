/*
 * Turns the states of the lesson, profile, calibration and summary cubits into one full-page
 * lesson view. The lesson state picks a face in render: active, loading, error or an empty one.
 * The active face is built in layers (header, then a wide or narrow frame with the navigator, then
 * the content box), so a layer can change while the ones around it stay. A content key decides
 * whether the step's widget is replaced or updated in place. Keys and mouse drags arrive through
 * an application-wide event filter and end in the same back and forward methods as the buttons.
 * Route changes are queued on the router, because they can destroy the page.
 */
#include "lesson/ui/lesson_flow_page.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "account/ui/placement_lifesaver.h"
#include "account/user_profile_cubit.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "frame/router/app_router.h"
#include "frame/ui/coach_tour.h"
#include "lesson/lesson_flow_cubit.h"
#include "lesson/lesson_flow_cubit_factory.h"
#include "lesson/lesson_step_display.h"
#include "lesson/lesson_summary_cubit.h"
#include "lesson/placement_calibration_cubit.h"
#include "lesson/ui/deep_dive_step_body.h"
#include "lesson/ui/exercise_games.h"
#include "lesson/ui/exercises_hub_view.h"
#include "lesson/ui/flashcards_step_body.h"
#include "lesson/ui/focus_drill_step_body.h"
#include "lesson/ui/lesson_chrome.h"
#include "lesson/ui/lesson_step_placeholder.h"
#include "lesson/ui/lesson_style.h"
#include "lesson/ui/lesson_summary_component.h"
#include "lesson/ui/lesson_surfaces.h"
#include "lesson/ui/placement_calibration_sheet.h"
#include "lesson/ui/reading_step_view.h"
#include "lesson/ui/xp_award_overlay.h"
#include "ui/alert_dialog.h"
#include "ui/frame_button.h"
#include "ui/image_cache.h"
#include "ui/snack_bar.h"
#include "ui/state_views.h"
#include "ui/style/theme.h"
#include "ui/stylish_spinner.h"
#include "ui/window_overlay.h"

using namespace Qt::StringLiterals;
namespace L = LessonStyle;
namespace D = LessonStepDisplay;
using Active = LessonFlowState::Active;

namespace {

// Gap in pixels that placeOverlays keeps between the lifesaver and the page's right and bottom
// edges.
constexpr int kLifesaverMargin = 20;

// Places its one child at the top centre, at most `maxWidth` wide, filling the height.
class MaxWidthBox final : public QWidget {
public:
    explicit MaxWidthBox(int maxWidth) : _maxWidth(maxWidth) {}
    // Takes the widget as its own child but leaves an earlier one alone: refreshContent hides and
    // deletes that one. Reparenting hides a widget, hence the show, and place is called here
    // because no resize follows when the box itself keeps its size.
    void setChild(QWidget *child) {
        _child = child;
        if (child) {
            child->setParent(this);
            child->show();
            place();
        }
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    // With a maximum of 600, a box 1000 wide gives the child x = 200 and width 600; a box 400 wide
    // gives it x = 0 and the full 400.
    void place() {
        if (!_child) return;
        const int width = std::min(this->width(), _maxWidth);
        _child->setGeometry((this->width() - width) / 2, 0, width, height());
    }
    int _maxWidth;
    // Becomes null when the child is deleted, so a later resize finds nothing to place instead of
    // a dangling pointer.
    QPointer<QWidget> _child;
};

// The switch has no default, which lets a compiler warn when a step is added without an emoji.
// Summary breaks out to the final return, which also gives the function a value for anything
// outside the enum.
QString emojiOf(LessonStep step) {
    switch (step) {
        case LessonStep::Reading:
            return u"\U0001F4D6"_s;
        case LessonStep::DeepDive:
            return u"\U0001F50D"_s;
        case LessonStep::FocusDrill:
            return u"\U0001F3AF"_s;
        case LessonStep::Exercises:
            return u"\U0001F3AE"_s;
        case LessonStep::Flashcards:
            return u"\U0001F0CF"_s;
        case LessonStep::Practice:
            return u"\U0001F399\uFE0F"_s;
        case LessonStep::Summary:
            break;
    }
    return u"\U0001F3C1"_s;
}

QString stepName(LessonStep step) { return Transloco::tr(D::nameKey(step)); }

// Tells whether an image that has an alpha channel really uses it. The conversion gives each pixel
// 32 bits, which is what makes reading a scan line as QRgb valid; the first pixel below alpha 255
// ends the search. A fully opaque image is read to its end, so this belongs in work whose result
// is kept.
bool isOpaque(const QImage &image) {
    if (!image.hasAlphaChannel()) return true;
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < premultiplied.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y));
        for (int x = 0; x < premultiplied.width(); ++x)
            if (qAlpha(line[x]) != 255) return false;
    }
    return true;
}

const QString kLightArtwork = u":/res/lesson_flow_bg.png"_s;

// The light artwork covering a page of `size`, made once per size and kept for every page: each
// open of a lesson used to decode the file and scale it again before its first paint. Without
// an alpha channel, a paint copies it line by line instead of blending it pixel by pixel.
QImage lightBackdrop(QSize size, qreal ratio) {
    // The ratio is part of the key because one logical size needs different pixels per screen:
    // 800x600 is 1600x1200 pixels at ratio 2 and 800x600 at ratio 1.
    const QString key =
        u"lesson-backdrop:%1x%2@%3"_s.arg(size.width()).arg(size.height()).arg(ratio);
    return cachedDerivedImage(key, [&] {
        const QImage source = cachedImage(kLightArtwork);
        // An artwork that failed to load stays null, which paintEvent takes as the sign to draw
        // its gradient.
        if (source.isNull() || size.isEmpty()) return source;
        // Scales until both sides are covered and lets the longer one overshoot. A square source
        // for an 800x600 page at ratio 2 aims at 1600x1200 and becomes 1600x1600; the page clips
        // the surplus when it paints.
        QImage scaled = source.scaled((QSizeF(size) * ratio).toSize(),
                                      Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        scaled = scaled.convertToFormat(isOpaque(scaled) ? QImage::Format_RGB32
                                                         : QImage::Format_ARGB32_Premultiplied);
        // Makes the image measure itself in logical pixels: 1600 pixels at ratio 2 are drawn 800
        // wide. Without it the artwork would be painted twice too large there.
        scaled.setDevicePixelRatio(ratio);
        return scaled;
    });
}

}  // namespace

// Builds the overlays and the connections first, then shows the state the cubits already have,
// since their signals only report later changes. The connections use the page as context, so they
// end with it.
LessonFlowPage::LessonFlowPage(LessonFlowPageServices services, QWidget *parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName(u"lessonFlowPage"_s);
    setAttribute(Qt::WA_StyledBackground, false);
    setFocusPolicy(Qt::StrongFocus);
    SnackBarHost::install(this);
    _dark = Theme::isDark();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _lifesaver =
        new PlacementLifesaver(_services.profile, _services.placementLevel, _services.router, this);
    _lifesaver->setObjectName(u"placementLifesaver"_s);
    connect(&_services.lesson, &LessonFlowCubit::stateChanged, this,
            [this] { guardSlot(u"LessonFlow", [this] { render(); }); });
    connect(&_services.profile, &UserProfileCubit::stateChanged, this,
            [this](const UserProfileState &profile) {
                guardSlot(u"LessonFlow", [&] { followProfile(profile); });
            });
    connect(&_services.calibration, &PlacementCalibrationCubit::stateChanged, this,
            [this](const PlacementCalibrationState &state) {
                guardSlot(u"LessonFlow", [&] { followCalibration(state); });
            });
    connect(&_services.summary, &LessonSummaryCubit::stateChanged, this,
            [this](const LessonSummaryState &state) {
                guardSlot(u"LessonFlow", [&] { followSummary(state); });
            });
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        // The signal alone does not prove a change of brightness; comparing with the value the
        // widgets were built for avoids a needless rebuild that would discard the step widget's
        // own state.
        if (_dark == Theme::isDark()) return;
        guardSlot(u"LessonFlow", [this] {
            _dark = Theme::isDark();
            buildAgain();
        });
    });
    // Texts are translated while widgets are being made, so a new language needs new widgets and
    // not just a repaint.
    connect(&Transloco::Notifier::instance(), &Transloco::Notifier::changed, this,
            [this] { guardSlot(u"LessonFlow", [this] { buildAgain(); }); });
    // Installed on the application because keys and presses are delivered to the child widgets,
    // not to the page around them.
    qApp->installEventFilter(this);
    // Runs before render so that the XP overlay, if there is to be one, exists when the first body
    // is placed and the overlays are raised above it.
    followProfile(_services.profile.state());
    render();
}

// Taken off before the members are destroyed, so no event is filtered by a half-destroyed page.
LessonFlowPage::~LessonFlowPage() { qApp->removeEventFilter(this); }

// Read from the profile at each call, not stored: the answer can change during a lesson, and
// followProfile renders again when the profile reports a change.
bool LessonFlowPage::placementMode() const { return _services.profile.state().placementPending; }

// True from the moment a calibration decision is being applied until after it is done. A failed
// one is not included, so refreshContent then works out the content key afresh.
bool LessonFlowPage::calibrating() const {
    const PlacementCalibrationState::Phase phase = _services.calibration.state().phase;
    return phase == PlacementCalibrationState::Phase::applying ||
           phase == PlacementCalibrationState::Phase::done;
}

bool LessonFlowPage::dark() const { return _dark; }

void LessonFlowPage::prepareArtwork() {
    // The dark page is a gradient alone.
    if (!Theme::isDark()) prepareImage(kLightArtwork);
}

// Horizontal moves stay with the swipe exercise and with the flashcards step. handleKey asks the
// same question, so in those places the arrow keys pass on to the focused widget as well.
bool LessonFlowPage::isSwipeAllowed(const Active &state) {
    return state.activeExercise != ExerciseType::swipe &&
           state.currentStep != LessonStep::Flashcards;
}

// An open exercise gets the narrow frame however wide the page is, so starting or ending one in a
// wide window swaps the frame.
bool LessonFlowPage::wantsWide(const Active &state) const {
    return width() >= L::kWideLayoutWidth && !state.activeExercise;
}

// Keeps one rule: the XP overlay exists exactly while no placement is pending. Repeated profile
// states change nothing, because each branch also tests whether the overlay is already there.
void LessonFlowPage::followProfile(const UserProfileState &profile) {
    const bool pending = profile.placementPending;
    if (pending && _xp) {
        delete _xp;
        _xp = nullptr;
    } else if (!pending && !_xp) {
        _xp = new XpAwardOverlay(_services.progress, this);
        _xp->show();
    }
    // A new overlay has no useful geometry until it is placed over the page.
    placeOverlays();
    // The content depends on the pending placement too: at the summary step it decides between the
    // calibration sheet and the summary, so an active page has to be rendered again.
    if (_face == Face::active) render();
}

// Leaves for the roadmap once per decision. A failure shows a message and keeps the page, so the
// learner can answer again.
void LessonFlowPage::followCalibration(const PlacementCalibrationState &state) {
    using Phase = PlacementCalibrationState::Phase;
    if (state.phase == Phase::failed) {
        showGlassSnackBar(this, Icon::errorOutline, L::kRed, state.failure);
    } else if (state.phase == Phase::applying) {
        _left = false;  // a new way out: this page is still here to take it
    } else if (state.phase == Phase::done && !_left) {
        // Set before navigating: the route change is queued, and a second done state arriving
        // before it runs would otherwise navigate again. followSummary shares this flag.
        _left = true;
        navigate(locationOf(RoutePaths::kRoadmap));
    }
}

// One state carries both the reminder question and the exit, so the tests are independent rather
// than alternatives. The exit has two stages: finishing re-arms the flag, and ready supplies the
// destination and uses it up.
void LessonFlowPage::followSummary(const LessonSummaryState &state) {
    if (state.reminderOptIn == LessonSummaryState::ReminderOptIn::due) askForReminder();
    if (state.exit == LessonSummaryState::Exit::finishing) _left = false;
    if (state.exit == LessonSummaryState::Exit::ready && !_left) {
        _left = true;
        navigate(state.destination);
    }
}

// --- rendering -------------------------------------------------------------------------------

void LessonFlowPage::buildAgain() {
    // Everything is built for one theme and one language: build it again.
    _face = Face::initial;
    // With the face reset, render can't take its early return for loading, and renderActive makes
    // a new view with a new header, frame and content.
    render();
    // The page paints its own background, which also depends on the theme; replacing the children
    // alone would not be sure to repaint it.
    update();
}

// Chooses the body from the lesson state alone, so it can be called at each state change. An
// active view is kept and refreshed, a loading view is kept as it is, and an error view is made
// anew each time so that it carries the latest message.
void LessonFlowPage::render() {
    const LessonFlowState &state = _services.lesson.state();
    if (const Active *active = state.asActive()) {
        renderActive(*active);
        return;
    }
    if (state.isLoading()) {
        // Keeps the running spinner: replacing it at each loading state would restart its
        // animation.
        if (_face == Face::loading) return;
        auto *body = new QWidget;
        body->setObjectName(u"lessonLoading"_s);
        auto *column = new QVBoxLayout(body);
        column->addStretch(1);
        column->addWidget(new StylishSpinner(Tokens::Spinner::kLoadingViewSize, L::accent(_dark),
                                             Tokens::kViolet),
                          0, Qt::AlignCenter);
        column->addStretch(1);
        showBody(Face::loading, body);
        return;
    }
    if (const LessonFlowState::Error *error = state.asError()) {
        // The buttons' callbacks can outlive the page, so they hold a pointer that turns null with
        // it.
        QPointer<LessonFlowPage> self(this);
        _error = new ScenarioErrorPlaceholder(
            error->message,
            [self] {
                if (self) self->popRoute();
            },
            [self] {
                if (self) self->navigate(locationOf(RoutePaths::kScenarios));
            });
        showBody(Face::error, _error);
        return;
    }
    // An empty widget stands in while there is nothing to show, and is made once; after that the
    // same one stays.
    if (_face != Face::initial || !_body) showBody(Face::initial, new QWidget);
}

// Replaces the whole body below the overlays. The old one is hidden at once but deleted from the
// event loop, because the call may come from a button inside it whose handler is still running.
void LessonFlowPage::showBody(Face face, QWidget *body) {
    if (_body) {
        layout()->removeWidget(_body);
        _body->hide();
        _body->deleteLater();
    }
    if (face != Face::error) _error = nullptr;
    // These point into the old active view, which is about to be deleted, so they are cleared with
    // it. For the active face the caller does this itself beforehand, since by now some already
    // point into the new view.
    if (face != Face::active) {
        _activeView = nullptr;
        _middle = nullptr;
        _contentBox = nullptr;
        _content = nullptr;
        _contentKey.reset();
        _header = nullptr;
        _navigation = nullptr;
        _sidebar = nullptr;
    }
    _face = face;
    _body = body;
    layout()->addWidget(body);
    body->show();
    // The new body was added on top of its siblings, so the overlays have to be raised over it
    // again.
    placeOverlays();
}

// The first call on entering the active face builds the fixed parts; each call then brings header,
// frame, navigator and content up to date, in that order.
void LessonFlowPage::renderActive(const Active &state) {
    if (_face != Face::active) {
        auto *view = new QWidget;
        view->setObjectName(u"lessonActiveView"_s);
        auto *column = new QVBoxLayout(view);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(L::kChromeGap);
        QPointer<LessonFlowPage> self(this);
        _header = new LessonHeaderBar(_dark, [self] {
            if (self) self->handleBack();
        });
        column->addWidget(_header);
        // Made without a parent: layoutActive puts it into whichever frame it builds and later
        // moves it from one to the other.
        auto *box = new MaxWidthBox(L::kContentMaxWidth);
        box->setObjectName(u"lessonContentBox"_s);
        _contentBox = box;
        _middle = nullptr;
        // The old content lies inside the old view and is deleted with it. Forgetting it here
        // keeps refreshContent from deleting it separately, and the reset key makes it build a new
        // one.
        _content = nullptr;
        _contentKey.reset();
        _navigation = nullptr;
        _sidebar = nullptr;
        showBody(Face::active, view);
        _activeView = view;
        _contentBox = box;
        _wide = !wantsWide(state);  // forces the first layout
        // The event filter handles keys sent to the page or its children, so focus has to be
        // somewhere inside. A child that already has it, such as a text field, keeps it; with
        // nothing focused, isAncestorOf gets null and answers false.
        if (!hasFocus() && !isAncestorOf(QApplication::focusWidget())) setFocus();
    }
    _header->setLesson(state.scenario.name, state.scenario.sourceLanguage,
                       state.scenario.targetLanguage);
    // Comes before the setSteps calls because it may replace the navigator, and a new one does not
    // know the steps yet.
    layoutActive(state);
    if (_navigation) _navigation->setSteps(state.currentStep, state.completedSteps);
    if (_sidebar) _sidebar->setSteps(state.currentStep, state.completedSteps);
    refreshContent(state);
}

// Swaps the frame around the content box and leaves the step inside untouched, so crossing the
// width limit loses nothing the learner has done there.
void LessonFlowPage::layoutActive(const Active &state) {
    const bool wide = wantsWide(state);
    // Without a frame there is nothing to keep, so one is built even if the width class matches.
    if (_middle && wide == _wide) return;
    _wide = wide;
    // Has to happen before the old frame goes: as its child, the box would be deleted along with
    // it, and the current step too.
    _contentBox->setParent(_activeView);
    if (_middle) {
        _activeView->layout()->removeWidget(_middle);
        _middle->hide();
        _middle->deleteLater();
    }
    // Just one of the two is made below. The other stays null, which is what callers test before
    // passing on the steps.
    _navigation = nullptr;
    _sidebar = nullptr;
    QPointer<LessonFlowPage> self(this);
    const LessonStepAction choose = [self](LessonStep step) {
        if (self) self->_services.lesson.jumpToStep(step);
    };
    const LessonStepAction locked = [self](LessonStep step) {
        if (self) self->showLockedStepHint(step);
    };
    auto *middle = new QWidget;
    middle->setObjectName(wide ? u"lessonWideLayout"_s : u"lessonNarrowLayout"_s);
    if (wide) {
        auto *row = new QHBoxLayout(middle);
        row->setContentsMargins(L::kSideSpace, 0, L::kSideSpace, 0);
        row->setSpacing(L::kSideSpace);
        _sidebar = new LessonStepsSidebar(_dark, choose, locked);
        QScrollArea *scroll = makeLessonScrollArea(_sidebar);
        scroll->setObjectName(u"lessonSidebarScroll"_s);
        scroll->setFixedWidth(L::kSidebarWidth);
        row->addWidget(scroll);
        row->addWidget(_contentBox, 1);
    } else {
        auto *column = new QVBoxLayout(middle);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(L::kChromeGap);
        _navigation = new LessonNavigationBar(_dark, choose, locked);
        auto *navBox = new QWidget;
        auto *navRow = new QHBoxLayout(navBox);
        navRow->setContentsMargins(L::kSideSpace, 0, L::kSideSpace, 0);
        navRow->addWidget(_navigation);
        // At this width the narrow frame means that an exercise is open, since wantsWide would
        // otherwise have said yes. The card is then capped and centred instead of being stretched
        // across the window.
        if (width() >= L::kWideLayoutWidth) {
            _navigation->setMaximumWidth(L::kContentMaxWidth - 2 * L::kSideSpace);
            navRow->setAlignment(_navigation, Qt::AlignHCenter);
        }
        column->addWidget(navBox);
        column->addWidget(_contentBox, 1);
    }
    _activeView->layout()->addWidget(middle);
    // The cast holds because renderActive gives the view a QVBoxLayout. The stretch factor hands
    // the frame the height that the header leaves over.
    static_cast<QVBoxLayout *>(_activeView->layout())->setStretchFactor(middle, 1);
    _middle = middle;
    // The setParent above hid the box, and a widget hidden that way has to be shown explicitly.
    _contentBox->show();
}

// Compares what should be on screen with what is there. A different key replaces the widget; an
// equal key passes new values to the existing one, which keeps its scroll position, input and
// other state of its own. One-time prompts and summary work follow.
void LessonFlowPage::refreshContent(const Active &state) {
    const bool placement = placementMode();
    ContentKey key{state.currentStep, std::nullopt, false};
    // An exercise counts as open once its data has arrived too. Until then the step's own widget
    // stays, and makeGame can rely on the data being there.
    if (state.activeExercise && state.activeExerciseData) key.game = state.activeExercise;
    // During a placement the summary step shows the calibration sheet instead of the summary,
    // unless a game is on screen.
    key.calibration = !key.game && state.currentStep == LessonStep::Summary && placement;
    // For these two steps the sentence is part of the identity: going from sentence 2 to sentence
    // 3 builds a new widget. For other steps the index is left out, so a change in it replaces
    // nothing.
    if (!key.game && (key.step == LessonStep::Practice || key.step == LessonStep::FocusDrill))
        key.sentence = state.currentSentenceIndex;
    // The sheet stays while its decision is applied, even once the placement has ended.
    if (calibrating() && _contentKey && _contentKey->calibration) key = *_contentKey;
    if (!_contentKey || *_contentKey != key) {
        // The box does not retire its former child, so it is remembered here. It is hidden and
        // deleted later because one of its own buttons may have caused this change.
        QWidget *previous = _content;
        _contentKey = key;
        _content = makeContent(state, key);
        static_cast<MaxWidthBox *>(_contentBox)->setChild(_content);
        if (previous) {
            previous->hide();
            previous->deleteLater();
        }
    } else if (refreshLessonPracticeStep(_content, state)) {
    } else if (refreshLessonFocusDrillStep(_content, state)) {
    } else if (auto *summary = qobject_cast<LessonSummaryComponent *>(_content)) {
        // The same three lists that makeContent passed in, so an open summary follows them without
        // being rebuilt.
        summary->setValues({state.scenario.sentences, state.assessmentHistory, state.vocabulary});
    } else if (auto *reading = qobject_cast<ReadingStepView *>(_content)) {
        reading->setLessonWords(state.vocabulary);
    }
    // What follows belongs to the steps themselves and must not start over a running game.
    if (key.game) return;
    if (key.step == LessonStep::Flashcards && placement) maybeShowFlashcardsBrief();
    // A kept calibration sheet is excluded, so the reminder question and the completion log wait
    // until the summary itself is shown. Both calls are reached at each refresh of the summary,
    // not just the first.
    if (key.step == LessonStep::Summary && !key.calibration) {
        maybeShowReminderOptIn();
        _services.summary.logLessonCompleted();
    }
    if (key.calibration) _services.calibration.loadSignals();
}

// Returns a widget without a parent, which the content box then adopts. Special contents come
// first, then the steps; a step whose services are absent falls through to the placeholder at the
// end. The callbacks use the cubits only while the page still exists.
QWidget *LessonFlowPage::makeContent(const Active &state, ContentKey key) {
    QPointer<LessonFlowPage> self(this);
    LessonFlowCubit *lesson = &_services.lesson;
    if (key.game) return makeGame(state);
    if (key.calibration) {
        PlacementCalibrationCubit *calibration = &_services.calibration;
        // The answers go to the calibration cubit, and the way out comes back through
        // followCalibration once they are applied.
        return new PlacementCalibrationSheet(
            _dark, [self, calibration](FeelAnswer feel, SelfAnswer answer) {
                if (self) calibration->calibrate(feel, answer);
            });
    }
    if (key.step == LessonStep::Summary) {
        LessonSummaryCubit *summary = &_services.summary;
        return new LessonSummaryComponent(
            {state.scenario.sentences, state.assessmentHistory, state.vocabulary}, _dark,
            _services.sounds,
            [self, summary] {
                // Does not navigate itself: the summary cubit first finishes, then reports ready
                // with this destination, and followSummary goes there.
                if (self) summary->finishThenLeave(locationOf(RoutePaths::kDashboard));
            },
            [self, lesson] {
                if (self) lesson->setStep(LessonStep::Flashcards);
            });
    }
    const LessonStep step = key.step;
    // Needs no optional service to be shown: without the practice services it is handed a null
    // speech service.
    if (step == LessonStep::Flashcards)
        return makeLessonFlashcardsStep(state, *lesson,
                                        _services.practice ? _services.practice->tts : nullptr);
    if (step == LessonStep::Practice && _services.practice)
        return makeLessonPracticeStep(state, *lesson, *_services.practice, _dark);
    // Needs both optional sets of services; with just one of them the placeholder is shown
    // instead.
    if (step == LessonStep::FocusDrill && _services.steps && _services.practice) {
        const PracticeStepServices &practice = *_services.practice;
        return makeLessonFocusDrillStep(
            state, *lesson, *_services.steps,
            {&practice.practice, practice.tts, practice.coachMarks, practice.audioInput}, _dark,
            [self] {
                // Goes through advanceStep rather than straight to the cubit, so the placement
                // question and the locked-step hint apply to this button as they do to a swipe.
                if (self) self->advanceStep();
            });
    }
    if (step == LessonStep::DeepDive && _services.steps)
        return new DeepDiveStepBody(_services.steps->makeDeepDiveStep(*lesson, state.scenario),
                                    _services.practice ? _services.practice->tts : nullptr, _dark,
                                    [self] {
                                        if (self) self->advanceStep();
                                    });
    if (step == LessonStep::Exercises && _services.steps)
        return new ExercisesHubView(_services.steps->makeExercisesHub(*lesson, state.scenario.id),
                                    _dark,
                                    {[self, lesson](ExerciseType type) {
                                         if (self) lesson->startExercise(type);
                                     },
                                     [self] {
                                         // Leaving the hub forward is subject to the gate, unlike
                                         // the callback after it, which passes true to nextStep.
                                         if (self) self->advanceStep();
                                     },
                                     [self, lesson] {
                                         // The games are not there: the learner may go on whatever
                                         // the gate says.
                                         if (self) lesson->nextStep(true);
                                     }});
    if (step == LessonStep::Reading && _services.steps)
        return new ReadingStepView(
            _services.steps->makeReadingStep(*lesson, state.scenario), state.vocabulary, _dark,
            [self, lesson] {
                // Calls the cubit directly, so a refused move shows no hint here.
                if (self) lesson->nextStep();
            },
            _services.coachMarks);
    return new LessonStepPlaceholder(emojiOf(step), stepName(step),
                                     Transloco::tr(D::subtitleKey(step)), _dark, [self, lesson] {
                                         // The step's own activity is not here: what it would
                                         // report stays unreported, and the learner moves on.
                                         if (self) lesson->nextStep(true);
                                     });
}

// Requires activeExerciseData to be set, as it is dereferenced unchecked; refreshContent sets a
// game key only when it is. Completing the exercise changes the lesson state, and the game widget
// is then replaced by the step's own content.
QWidget *LessonFlowPage::makeGame(const Active &state) {
    QPointer<LessonFlowPage> self(this);
    LessonFlowCubit *lesson = &_services.lesson;
    ExerciseGameContext context{_dark,
                                [self, lesson] {
                                    if (self) lesson->completeExercise();
                                },
                                _services.makeGamePlayer};
    return makeExerciseGame(*state.activeExerciseData, std::move(context));
}

// Called after a change of body, size or overlay. The lifesaver is raised last so that it lies
// above the page-wide XP overlay. A 60x60 lifesaver on a 400x800 page gets x = 400 - 60 - 20 = 320
// and y = 800 - 60 - 20 = 720.
void LessonFlowPage::placeOverlays() {
    if (_xp) {
        _xp->setGeometry(rect());
        _xp->raise();
    }
    if (_lifesaver) {
        const QSize size = _lifesaver->sizeHint();
        _lifesaver->setGeometry(width() - size.width() - kLifesaverMargin,
                                height() - size.height() - kLifesaverMargin, size.width(),
                                size.height());
        _lifesaver->raise();
    }
}

void LessonFlowPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeOverlays();
    guardSlot(u"LessonFlow", [this] {
        // Acts only when the new width crosses the limit between the two frames. The step is not
        // refreshed, but the new navigator needs the steps, which layoutActive does not set.
        // Before the first active view there is no frame to swap.
        if (const Active *active = _services.lesson.state().asActive();
            active && _face == Face::active && wantsWide(*active) != _wide) {
            layoutActive(*active);
            if (_navigation) _navigation->setSteps(active->currentStep, active->completedSteps);
            if (_sidebar) _sidebar->setSteps(active->currentStep, active->completedSteps);
        }
    });
}

void LessonFlowPage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (!_dark) {
        const qreal ratio = devicePixelRatioF();
        // The ratio is compared as well: moving the window to another screen can change it while
        // the logical size stays the same.
        if (_backgroundFor != size() || _backgroundRatio != ratio) {
            _scaledBackground = lightBackdrop(size(), ratio);
            _backgroundFor = size();
            _backgroundRatio = ratio;
        }
        if (!_scaledBackground.isNull()) {
            // Centres the artwork and keeps its top edge in view. An image 800 wide on a page 600
            // wide starts at -100, so 100 is cut from each side, while surplus height falls off
            // the bottom.
            const qreal shown = _scaledBackground.deviceIndependentSize().width();
            painter.drawImage(QPointF((width() - shown) / 2.0, 0), _scaledBackground);
            return;
        }
    }
    // Reached by the dark theme, and by the light one when there is no artwork to draw.
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
    if (_dark) {
        gradient.setColorAt(0, L::kDarkTop);
        gradient.setColorAt(0.55, L::kDarkMiddle);
        gradient.setColorAt(1, L::kDarkBottom);
    } else {
        gradient.setColorAt(0, QColor(0xEE, 0xF2, 0xFF));
        gradient.setColorAt(1, QColor(0xF5, 0xF3, 0xFF));
    }
    painter.fillRect(rect(), gradient);
}

// --- leaving a step --------------------------------------------------------------------------

void LessonFlowPage::advanceStep() {
    // Nothing can be advanced without an active lesson; a late callback may still arrive then.
    const Active *state = _services.lesson.state().asActive();
    if (!state) return;
    // Noted now because the dialog answers later, and goForward needs the step that the learner
    // wanted to leave.
    const int index = D::indexOf(state->currentStep);
    // An unmet gate is handled in two ways. During a placement the learner is asked and may skip;
    // otherwise goForward tries, the cubit refuses and the hint appears.
    if (placementMode() && _services.lesson.isCurrentStepGateUnmet()) {
        QPointer<LessonFlowPage> self(this);
        confirmPlacementSkip([self, index](bool goOn) {
            if (goOn && self) self->goForward(index);
        });
        return;
    }
    goForward(index);
}

// A refused move names the step after the starting one as locked. With seven steps, a refusal from
// index 2 names index 3, while from index 6 the test 7 < 7 fails and no hint is shown.
void LessonFlowPage::goForward(int fromIndex) {
    const bool moved = _services.lesson.nextStep();
    if (!moved && fromIndex + 1 < D::kStepCount) showLockedStepHint(D::stepAt(fromIndex + 1));
}

void LessonFlowPage::showLockedStepHint(LessonStep step) {
    showGlassSnackBar(this, Icon::warning, L::kAmber,
                      Transloco::tr("lesson_flow.locked_step_hint", {{u"step"_s, stepName(step)}}));
}

// The header button goes back by the smallest unit: it closes an exercise first, then goes one
// step back. The summary asks where to go, and the first step or a missing lesson leaves the page.
void LessonFlowPage::handleBack() {
    const Active *state = _services.lesson.state().asActive();
    if (!state) {
        exitLessonToRoadmap();
        return;
    }
    if (state->activeExercise) {
        _services.lesson.cancelExercise();
    } else if (state->currentStep == LessonStep::Summary) {
        showSummaryExitDialog();
    } else if (state->currentStep == LessonStep::Reading) {
        exitLessonToRoadmap();
    } else {
        _services.lesson.previousStep();
    }
}

// Escape and the mouse's back button differ from the header button where the lesson would be left:
// they return to the previous route if there is one. Without an active lesson and with nothing to
// pop, they do nothing.
void LessonFlowPage::systemBack() {
    const Active *state = _services.lesson.state().asActive();
    if (!state || (!state->activeExercise && state->currentStep == LessonStep::Reading)) {
        if (_services.router.canPop())
            popRoute();
        else if (state)
            exitLessonToRoadmap();
        return;
    }
    handleBack();
}

// Takes pixels per second, positive to the right, which means back. A velocity equal to the
// threshold passes, and handleKey relies on that by sending exactly this value. During an exercise
// a move to the left does nothing.
void LessonFlowPage::onSwipe(qreal velocity) {
    const Active *state = _services.lesson.state().asActive();
    if (!state || !isSwipeAllowed(*state) || std::abs(velocity) < L::kSwipeVelocity) return;
    if (velocity > 0) {
        if (state->activeExercise)
            _services.lesson.cancelExercise();
        else
            _services.lesson.previousStep();
        return;
    }
    if (!state->activeExercise) advanceStep();
}

void LessonFlowPage::showSummaryExitDialog() {
    // A second press on back while the question is open must not stack another dialog.
    if (!AlertDialog::openOn(this).isEmpty()) return;
    QPointer<LessonFlowPage> self(this);
    AlertDialog::Content content;
    content.title = Transloco::tr("summary.exit_title");
    content.body = Transloco::tr("summary.exit_body");
    content.actions = {
        {Transloco::tr("summary.exit_dashboard"), u"dashboard"_s, VamuButton::Variant::Text},
        {Transloco::tr("summary.continue_next"), u"continue"_s, VamuButton::Variant::Filled},
    };
    content.accent = L::kAccentLight;
    AlertDialog::show(this, content, [self](std::optional<QString> answer) {
        // A dismissed dialog carries no answer, and the learner stays on the summary.
        if (!answer || !self) return;
        const QUrl destination = *answer == u"continue" ? locationOf(RoutePaths::kRoadmap)
                                                        : locationOf(RoutePaths::kDashboard);
        self->_services.summary.finishThenLeave(destination);
    });
}

// Asks before a gate is skipped. Staying, dismissing the dialog or losing the page all report
// false. If a dialog is already open, the method returns without calling proceed at all, so
// callers must not wait for an answer.
void LessonFlowPage::confirmPlacementSkip(std::function<void(bool)> proceed) {
    if (!AlertDialog::openOn(this).isEmpty()) return;
    QPointer<LessonFlowPage> self(this);
    AlertDialog::Content content;
    content.title = Transloco::tr("placement.skip.title");
    content.body = Transloco::tr("placement.skip.body");
    content.arrangement = AlertDialog::Arrangement::stacked;
    content.actions = {
        {Transloco::tr("placement.skip.stay"), u"stay"_s, VamuButton::Variant::Filled},
        {Transloco::tr("placement.skip.too_hard"), u"hard"_s, VamuButton::Variant::Outlined},
        {Transloco::tr("placement.skip.moving_on"), u"skip"_s, VamuButton::Variant::Text},
    };
    content.accent = _dark ? L::kAccentDark : L::kAccentLight;
    AlertDialog::show(this, content, [self, proceed](std::optional<QString> answer) {
        if (!self || !answer || *answer == u"stay") {
            if (proceed) proceed(false);
            return;
        }
        // The reason for skipping reaches the lesson cubit before proceed asks it to move on: true
        // for too hard, false for simply moving on.
        self->_services.lesson.resolvePlacementSkipIntent(*answer == u"hard");
        if (proceed) proceed(true);
    });
}

// --- one-time prompts --------------------------------------------------------------------------

void LessonFlowPage::maybeShowReminderOptIn() {
    // Asked of the holder once: from then on its state is no longer unknown.
    if (_services.summary.state().reminderOptIn != LessonSummaryState::ReminderOptIn::unknown)
        return;
    const std::optional<QString> target = _services.profile.state().targetLanguageCode;
    LessonSummaryCubit *summary = &_services.summary;
    // Waits for the event loop because this is called in the middle of a render, and a state
    // emitted from the check would otherwise come back into the page before it is finished. With
    // the page as context, the timer does not fire once the page is gone.
    QTimer::singleShot(0, this, [summary, target] {
        guardSlot(u"LessonFlow", [&] { summary->checkReminderOptIn(target); });
    });
}

void LessonFlowPage::askForReminder() {
    // The due state can be reported more than once, for example again with a later change of exit,
    // and the dialog may open just once per page.
    if (_reminderOptInAsked) return;
    _reminderOptInAsked = true;
    AlertDialog::Content content;
    content.title = Transloco::tr("reminders.optin.title");
    content.titleEmoji = u"\U0001F525"_s;
    content.body = Transloco::tr("reminders.optin.body");
    content.actions = {
        {Transloco::tr("reminders.optin.decline"), u"decline"_s, VamuButton::Variant::Text},
        {Transloco::tr("reminders.optin.accept"), u"accept"_s, VamuButton::Variant::Filled},
    };
    content.accent = L::kAccentLight;
    LessonSummaryCubit *summary = &_services.summary;
    QPointer<LessonFlowPage> self(this);
    AlertDialog::show(this, content, [self, summary](std::optional<QString> answer) {
        // Anything but accept counts as a no, including a dismissal, since an empty optional is
        // not equal to the string.
        if (self) summary->answerReminderOptIn(answer == u"accept"_s);
    });
}

void LessonFlowPage::maybeShowFlashcardsBrief() {
    if (_flashcardsBriefShown) return;
    // Set before the timer fires, so a further refresh in between does not queue a second card.
    _flashcardsBriefShown = true;
    QPointer<LessonFlowPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // The card needs its close callbacks before the dialog around it exists. Both share this
        // holder, which is filled once the dialog is shown; the inner pointer turns null with the
        // dialog, so closing twice does no harm.
        auto dialog = std::make_shared<QPointer<AlertDialog>>();
        const auto close = [dialog] {
            if (*dialog) (*dialog)->finish(std::nullopt);
        };
        auto *card = new CoachCard(Transloco::tr("placement.flashcards_brief.title"),
                                   Transloco::tr("placement.flashcards_brief.body"), true,
                                   std::nullopt, close, close);
        card->setObjectName(u"flashcardsBrief"_s);
        *dialog = AlertDialog::showCard(self.data(), card, Tokens::Width::kStateCard + 80, {});
    });
}

// --- navigation --------------------------------------------------------------------------------

void LessonFlowPage::exitLessonToRoadmap() {
    // A lesson opened with a roadmap id goes to the roadmap even if there is a route to return to.
    // Without one the previous route is next, and the dashboard is the last resort.
    if (_services.roadmapId && !_services.roadmapId->isEmpty()) {
        navigate(locationOf(RoutePaths::kRoadmap));
    } else if (_services.router.canPop()) {
        popRoute();
    } else {
        navigate(locationOf(RoutePaths::kDashboard));
    }
}

// The router replaces this page at once: every navigation leaves the handler that asked for it
// first.
void LessonFlowPage::navigate(const QUrl &location) {
    AppRouter *router = &_services.router;
    // The router is the context and the page is not captured, so the queued call still runs if the
    // page has been destroyed by then.
    QMetaObject::invokeMethod(
        router, [router, location] { guardSlot(u"LessonFlow", [&] { router->go(location); }); },
        Qt::QueuedConnection);
}

void LessonFlowPage::popRoute() {
    AppRouter *router = &_services.router;
    QMetaObject::invokeMethod(
        router,
        [router] {
            guardSlot(u"LessonFlow", [&] {
                // Checked again at this point because other queued navigation may have changed the
                // routes since the call was made.
                if (router->canPop()) router->pop();
            });
        },
        Qt::QueuedConnection);
}

// --- input -------------------------------------------------------------------------------------

bool LessonFlowPage::handleKey(int key) {
    // True means that the key is used up; false lets it go on to the widget it was meant for.
    switch (key) {
        case Qt::Key_Escape:
            systemBack();
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const Active *state = _services.lesson.state().asActive();
            // Where swipes are not allowed the arrows are left to the content, which may have its
            // own use for them.
            if (!state || !isSwipeAllowed(*state)) return false;
            // The arrows move as the swipes do: left goes back, right goes on.
            onSwipe(key == Qt::Key_Left ? L::kSwipeVelocity : -L::kSwipeVelocity);
            return true;
        }
        default:
            return false;
    }
}

// Sees the events of the whole application, so unrelated types leave first. Keys and the back
// button may be consumed here, whereas drags are merely watched and still reach their widgets.
bool LessonFlowPage::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    // Other windows, widgets outside this page and a hidden page keep their input.
    if (!widget || !widget->isWidgetType() || (widget != this && !isAncestorOf(widget)) ||
        !isVisible())
        return QWidget::eventFilter(watched, event);
    // Qt does not support exceptions thrown out of event handling, so a failure is logged here and
    // the event continues to its widget.
    try {
        if (type == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Combinations with Ctrl, Alt, Shift or Meta belong to others. The keypad modifier is
            // let through because some platforms set it on plain arrow keys.
            if (key->modifiers() & ~Qt::KeypadModifier) return false;
            // The arrows belong to a field being typed in.
            const bool typing = qobject_cast<QLineEdit *>(widget) ||
                                qobject_cast<QTextEdit *>(widget) ||
                                qobject_cast<QPlainTextEdit *>(widget);
            // Escape still goes back from inside a field.
            if (typing && key->key() != Qt::Key_Escape) return false;
            return handleKey(key->key());
        }
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::BackButton) {
            systemBack();
            return true;
        }
        trackDrag(widget, event);
    } catch (const std::exception &error) {
        diag::print(u"LessonFlow", u"Input failed: "_s + describeException(error));
    }
    return false;
}

// Collects one left-button drag from press to release and turns it into a velocity. The result is
// posted to the event loop, to the game if the drag began over one that takes it, or else to
// onSwipe.
void LessonFlowPage::trackDrag(QWidget *widget, QEvent *event) {
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPointF position = mouse->globalPosition();
    const qint64 time = static_cast<qint64>(mouse->timestamp());
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() != Qt::LeftButton || _face != Face::active) return;
            {
                auto *game = qobject_cast<ExerciseGame *>(_content);
                // Decided at the press and kept for the whole drag, wherever the pointer goes
                // afterwards.
                const bool overGame = game && game->takesHorizontalDrags() &&
                                      (widget == game || game->isAncestorOf(widget));
                // A press the child ignored reaches its parents too: it is the same press.
                if (_drag && _drag->samples.size() == 1 && _drag->start == position &&
                    _drag->samples.first().first == time) {
                    // One sighting over the game is enough, so a parent outside it that sees the
                    // same press later can't undo it.
                    _drag->overGame = _drag->overGame || overGame;
                    return;
                }
                _drag = Drag{position, {{time, position.x()}}, false, overGame};
            }
            return;
        case QEvent::MouseMove: {
            if (!_drag || !(mouse->buttons() & Qt::LeftButton)) return;
            _drag->samples.append({time, position.x()});
            const QPointF moved = position - _drag->start;
            // Once horizontal, a drag stays so. Both tests must hold at one moment: a move of 30
            // across and 10 down is mainly sideways, while 30 across and 40 down is taken as
            // vertical.
            if (!_drag->horizontal && std::abs(moved.x()) > L::kDragSlop &&
                std::abs(moved.x()) > std::abs(moved.y()))
                _drag->horizontal = true;
            return;
        }
        case QEvent::MouseButtonRelease: {
            if (!_drag || mouse->button() != Qt::LeftButton) return;
            // Clears the member while taking the value, so the same release passed on to a parent
            // finds no drag and can't swipe twice.
            Drag drag = *std::exchange(_drag, std::nullopt);
            if (!drag.horizontal) return;
            drag.samples.append({time, position.x()});
            const qint64 end = drag.samples.last().first;
            // Walks back from the release to the oldest sample within the time window, so only the
            // final speed counts. With a window of 50 ms and samples at 0, 40, 90 and 100 ms, it
            // stops at 90; moving from x = 200 to 215 in those 10 ms gives 15 * 1000 / 10 = 1500
            // pixels per second.
            qsizetype first = drag.samples.size() - 1;
            while (first > 0 && end - drag.samples[first - 1].first <= L::kVelocityWindow.count())
                --first;
            const qint64 elapsed = end - drag.samples[first].first;
            // Happens when the pointer rested longer than the window before the release, as just
            // the last sample is left. That is no swipe, and the division below would be by zero.
            if (elapsed <= 0) return;
            const qreal velocity =
                (drag.samples.last().second - drag.samples[first].second) * 1000.0 / elapsed;
            QPointer<LessonFlowPage> self(this);
            if (drag.overGame) {
                // The game takes the drag: a fast one to the right ends it.
                QPointer<ExerciseGame> game = qobject_cast<ExerciseGame *>(_content);
                // The release has yet to reach its own widget, so the game must not be ended
                // during this call. The pointer is null if the content is no longer a game, and
                // the drag is then dropped instead of turning into a page swipe.
                QTimer::singleShot(0, this, [game, velocity] {
                    if (game) guardSlot(u"LessonFlow", [&] { game->fling(velocity); });
                });
                return;
            }
            // Deferred for the same reason: changing the step replaces the content, which may be
            // the widget still waiting for this release.
            QTimer::singleShot(0, this, [self, velocity] {
                if (self) guardSlot(u"LessonFlow", [&] { self->onSwipe(velocity); });
            });
            return;
        }
        default:
            return;
    }
}

#include "moc_lesson_flow_page.cpp"
