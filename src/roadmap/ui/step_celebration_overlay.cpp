/*
 * Shows celebration events as praise banners over the hosted content, one at a time. An incoming
 * event is queued, and the pump takes the next one only while none is current; the end of a run
 * clears the current event and pumps again, so the queue drains itself. Successive banners share
 * one controller, which gets a new duration and is rewound for each. Showing and hiding the widget
 * resume and pause that controller, and the subscription to events is made shortly after a
 * showing.
 */
#include "roadmap/ui/step_celebration_overlay.h"

#include <QTimer>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "frame/i18n/transloco.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/ui/celebration_praise.h"
#include "roadmap/ui/celebration_style.h"
#include "speech/sound_service.h"

using namespace Qt::StringLiterals;
namespace CS = CelebrationStyle;

namespace {

void logFailure(const QString &what, const std::exception_ptr &error) {
    diag::print(u"StepCelebrationOverlay", what + describeException(error));
}

}  // namespace

StepCelebrationOverlay::StepCelebrationOverlay(QWidget *content,
                                               Lookup<StepCelebrationService> celebrations,
                                               Lookup<SoundService> sounds,
                                               std::unique_ptr<RandomSource> random,
                                               QWidget *parent)
    : QWidget(parent),
      _content(content),
      _celebrations(std::move(celebrations)),
      _sounds(std::move(sounds)),
      _random(random ? std::move(random) : std::make_unique<SystemRandomSource>()),
      _picker(*_random),
      _controller(CS::kFirstRun) {
    setObjectName(u"stepCelebrationOverlay"_s);
    // Reparenting hides a widget, hence the explicit show() that follows; from here on the content
    // is also deleted with the overlay.
    _content->setParent(this);
    _content->show();
    connect(&_controller, &CelebrationPraiseController::completed, this,
            &StepCelebrationOverlay::onRunCompleted);
}

StepCelebrationOverlay::~StepCelebrationOverlay() {
    // The banner reads the controller, which goes before the children.
    delete _praise;
}

QString StepCelebrationOverlay::titleFor(const CelebrationEvent &event) {
    // Without a translator the bare key serves as the text.
    if (!Transloco::current()) return event.titleKey;
    QMap<QString, QString> params = event.params.value_or(QMap<QString, QString>());
    const auto type = params.find(u"type"_s);
    // Only the local copy of the parameters is changed, so the event keeps its untranslated type.
    if (type != params.end()) *type = Transloco::tr(u"celebration.activity." + *type);
    return Transloco::tr(event.titleKey, NamedArgs(params));
}

std::chrono::milliseconds StepCelebrationOverlay::durationOf(CelebrationPraiseAnimation animation) {
    switch (animation) {
        case CelebrationPraiseAnimation::scaleSlideUp:
            return CS::kScaleSlideUp;
        case CelebrationPraiseAnimation::confettiBurst:
            return CS::kConfettiBurst;
        case CelebrationPraiseAnimation::sideSwing:
            return CS::kSideSwing;
    }
    return CS::kFirstRun;
}

void StepCelebrationOverlay::setNextDecorationForTesting(CelebrationPraiseDecoration decoration) {
    _nextDecoration = std::move(decoration);
}

void StepCelebrationOverlay::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _content->setGeometry(rect());
    placePraise();
}

void StepCelebrationOverlay::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    _controller.setPaused(false);
    // Events are heard from the first frame on, as the page under the overlay is seen.
    if (_listening || _listenPending) return;
    // The zero timer runs once control is back in the event loop; the flag keeps a second showing
    // before then from starting another.
    _listenPending = true;
    QTimer::singleShot(0, this, [this] {
        _listenPending = false;
        // If the overlay was hidden again meanwhile, nothing is subscribed and the next showing
        // tries anew.
        if (isVisible()) listen();
    });
}

void StepCelebrationOverlay::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    _controller.setPaused(true);
}

void StepCelebrationOverlay::listen() {
    try {
        StepCelebrationService *celebrations = _celebrations ? _celebrations() : nullptr;
        // A missing service leaves _listening false, so a later showing looks it up again; a
        // second connection would queue each event twice.
        if (_listening || !celebrations) return;
        _listening = true;
        connect(celebrations, &StepCelebrationService::events, this,
                &StepCelebrationOverlay::onEvent);
    } catch (...) {
        logFailure(u"Listening to the celebrations failed: "_s, std::current_exception());
    }
}

void StepCelebrationOverlay::onEvent(const CelebrationEvent &event) {
    try {
        _queue.enqueue(event);
        pumpIfIdle();
    } catch (...) {
        logFailure(u"Showing a celebration failed: "_s, std::current_exception());
    }
}

void StepCelebrationOverlay::pumpIfIdle() {
    // _current marks a running banner, so events arriving during a run just wait.
    if (_current || _queue.isEmpty()) return;
    CelebrationEvent event = _queue.dequeue();
    // A preset look is used once and then cleared, without drawing from the picker.
    CelebrationPraiseDecoration decoration =
        _nextDecoration ? *std::exchange(_nextDecoration, std::nullopt) : _picker.next();
    _current = event;
    _decoration = decoration;
    delete _praise;
    _praise = new CelebrationPraise(_controller, titleFor(event), decoration, this);
    placePraise();
    _praise->show();
    _praise->raise();
    playSound(event.kind);
    _controller.setDuration(durationOf(decoration.animation));
    _controller.reset();
    // The subscription outlasts hiding, so an event can arrive while hidden; its run then starts
    // held until showEvent resumes it.
    _controller.setPaused(!isVisible());
    _controller.forward();
}

void StepCelebrationOverlay::onRunCompleted() {
    try {
        // Cleared before pumping, since pumpIfIdle returns at once while an event is current.
        _current.reset();
        _decoration.reset();
        delete _praise;
        pumpIfIdle();
    } catch (...) {
        logFailure(u"Ending a celebration failed: "_s, std::current_exception());
    }
}

// Catches its own failures, so that pumpIfIdle still goes on to start the banner's run.
void StepCelebrationOverlay::playSound(CelebrationKind kind) {
    try {
        SoundService *sounds = _sounds ? _sounds() : nullptr;
        if (!sounds) return;
        // Not awaited: the sound service keeps its own failures.
        if (kind == CelebrationKind::stepDone)
            sounds->playStarWin();
        else
            sounds->playSuccess();
    } catch (...) {
        logFailure(u"Playing the celebration sound failed: "_s, std::current_exception());
    }
}

void StepCelebrationOverlay::placePraise() {
    if (!_praise) return;
    const QRect room = rect().marginsRemoved(CS::kOverlayInsets);
    _praise->setMaximumPillWidth(room.width());
    // Puts the banner's anchor at the top centre of the room: with left 16 and width 300 it lands
    // at x = 16 + 150 = 166.
    _praise->move(QPoint(room.left() + room.width() / 2, room.top()) - _praise->anchorOffset());
}

#include "moc_step_celebration_overlay.cpp"
