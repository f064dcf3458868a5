/*
 * Turns encouragements into praise banners, one at a time. An accepted text gets a freshly picked
 * decoration and a new banner, which replaces the previous one, while a single controller is
 * rewound and drives them in turn. Resizing places the banner again, and hiding or showing the
 * view pauses or resumes a running animation.
 */
#include "tutor/ui/score_celebration.h"

#include "core/random_source.h"
#include "core/slot_guard.h"
#include "roadmap/ui/celebration_praise.h"
#include "roadmap/ui/celebration_praise_controller.h"
#include "tutor/tutor_cubit.h"

namespace {

constexpr QStringView kScoreCelebrationComponent = u"ScoreCelebration";
constexpr int kPillWidth = 330;

}  // namespace

ScoreCelebration::ScoreCelebration(QWidget *parent)
    : ScoreCelebration(SystemClock::instance(), *new SystemRandomSource, parent) {
    // Takes ownership of the source allocated in the delegation. As _ownRandom is declared before
    // _picker, it is destroyed after it. With the other constructor it stays empty and the caller
    // keeps ownership.
    _ownRandom.reset(&_random);
}

ScoreCelebration::ScoreCelebration(const Clock &clock, RandomSource &random, QWidget *parent)
    : QWidget(parent),
      _clock(clock),
      _random(random),
      _picker(random),
      _controller(new CelebrationPraiseController(std::chrono::seconds(2), this)) {
    setObjectName(QStringLiteral("scoreCelebration"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

ScoreCelebration::~ScoreCelebration() = default;

std::chrono::milliseconds ScoreCelebration::durationOf(CelebrationPraiseAnimation animation) {
    switch (animation) {
        case CelebrationPraiseAnimation::scaleSlideUp:
            return std::chrono::milliseconds(2000);
        case CelebrationPraiseAnimation::confettiBurst:
            return std::chrono::milliseconds(1500);
        case CelebrationPraiseAnimation::sideSwing:
            break;
    }
    return std::chrono::milliseconds(1800);
}

void ScoreCelebration::listenTo(const TutorCubit &tutor) {
    connect(&tutor, &TutorCubit::encouragementReceived, this,
            [this](const Encouragement &encouragement) {
                guardSlot(kScoreCelebrationComponent, [&] { receive(encouragement); });
            });
}

void ScoreCelebration::receive(const Encouragement &encouragement) {
    // A refused repeat returns before a decoration is drawn, so it leaves both the picker and the
    // banner untouched.
    if (!_guard.accept(encouragement.text, _clock.now())) return;
    const CelebrationPraiseDecoration decoration = _picker.next();
    delete _banner;
    _banner = new CelebrationPraise(*_controller, encouragement.text, decoration, this);
    placeBanner();
    _banner->show();
    _controller->setDuration(durationOf(decoration.animation));
    _controller->reset();
    // The controller outlives each banner, so its pause state is set afresh from the current
    // visibility before it starts.
    _controller->setPaused(!isVisible());
    _controller->forward();
}

// A view 200 wide limits the pill to 200 and hangs it from x = 100; one 800 wide gives 330 and x =
// 400.
void ScoreCelebration::placeBanner() {
    if (!_banner) return;
    // The pill keeps its own width limit until the view has been given its room.
    if (width() > 0) _banner->setMaximumPillWidth(std::min(qreal(kPillWidth), qreal(width())));
    _banner->move(QPoint(width() / 2, 0) - _banner->anchorOffset());
}

void ScoreCelebration::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeBanner();
}

void ScoreCelebration::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (_controller->isRunning()) _controller->setPaused(false);
}

void ScoreCelebration::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (_controller->isRunning()) _controller->setPaused(true);
}

#include "moc_score_celebration.cpp"
