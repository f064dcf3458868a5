/*
 * Covers the roadmap page while a lesson is being prepared and keeps input from reaching it. A
 * timer drives tick(), which moves the counter, changes the message after a long wait and finally
 * cancels by itself. The button and that time limit both go through cancel(), which only calls the
 * owner's callback: the overlay neither hides nor stops its timer, so taking it away is up to the
 * owner.
 */
#include "roadmap/ui/lesson_loading_overlay.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "roadmap/ui/roadmap_painted.h"
#include "roadmap/ui/roadmap_style.h"
#include "ui/stylish_spinner.h"

using namespace Qt::StringLiterals;
namespace S = RoadmapStyle;

LessonLoadingOverlay::LessonLoadingOverlay(std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent), _onCancel(std::move(onCancel)) {
    setObjectName(u"lessonLoadingOverlay"_s);
    // Qt fills in no background, so the page stays visible under the translucent dim of
    // paintEvent().
    setAttribute(Qt::WA_NoSystemBackground);
    // The overlay must be able to hold the keyboard focus for keyPressEvent() to swallow keys;
    // giving it the focus is left to the owner.
    setFocusPolicy(Qt::StrongFocus);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(S::kOverlayMargin, S::kOverlayMargin, S::kOverlayMargin,
                              S::kOverlayMargin);
    RoundedFrame::Look look;
    // Nothing blurs the page behind the glass: a deep slate under the white keeps the white
    // texts readable over any page.
    look.fill = withOpacity(S::kDarkSlate, S::kOverlayCardSlateAlpha);
    look.gradientStart = look.fill;
    // Slightly more transparent than the start, which gives the card its glassy fade.
    look.gradientEnd = withOpacity(S::kDarkSlate, S::kOverlayCardSlateAlpha - 0.08);
    look.border = withOpacity(Tokens::kWhite, 0.18);
    look.radius = S::kCardRadius;
    auto *card = new RoundedFrame(look);
    card->setObjectName(u"overlayCard"_s);
    card->setMinimumWidth(S::kOverlayCardWidth);
    card->setMaximumWidth(S::kOverlayCardWidth);
    // The card never grows beyond the height its contents ask for, and the stretches above and
    // below it take the rest and keep it centred.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 28);
    column->setSpacing(16);
    auto *spinner =
        new StylishSpinner(Tokens::Spinner::kRoadmapSize, S::kCurrentIndigo, S::kViolet);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    QFont messageFont = display(S::kMessageSize, 500);
    messageFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    _message = makeText(messageFor(0), messageFont, Tokens::kWhite);
    _message->setObjectName(u"overlayMessage"_s);
    _message->setAlignment(Qt::AlignCenter);
    column->addWidget(_message);
    _counter =
        makeText(u"0s"_s, sans(S::kCounterSize, 600), withOpacity(Tokens::kWhite, 0.6), false);
    _counter->setObjectName(u"overlayCounter"_s);
    _counter->setAlignment(Qt::AlignCenter);
    // Room for "90s", so the counter does not jump as it grows.
    _counter->setMinimumWidth(QFontMetrics(_counter->font()).horizontalAdvance(u"000s"_s));
    column->addWidget(_counter);
    PillButton::Look cancelLook;
    cancelLook.fill = withOpacity(Tokens::kWhite, 0.14);
    cancelLook.outline = withOpacity(Tokens::kWhite, 0.45);
    cancelLook.foreground = Tokens::kWhite;
    cancelLook.height = 40;
    _cancel = new PillButton(u"Cancel"_s, std::nullopt, cancelLook);
    _cancel->setObjectName(u"overlayCancel"_s);
    _cancel->setMinimumWidth(140);
    connect(_cancel, &QAbstractButton::clicked, this, [this] { cancel(); });
    column->addWidget(_cancel, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    _timer.setInterval(S::kOverlayTick);
    connect(&_timer, &Motion::Timer::timeout, this,
            [this] { guardSlot(u"RoadmapPage", [this] { tick(); }); });
    _timer.start();
}

// The limit itself already counts as long: the second text appears on the tick that reaches
// kLongWaitSeconds.
QString LessonLoadingOverlay::messageFor(int elapsedSeconds) {
    if (elapsedSeconds < S::kLongWaitSeconds) return u"Preparing your lesson\u2026"_s;
    return u"This is taking longer than usual.\nKeep waiting or cancel?"_s;
}

QString LessonLoadingOverlay::message() const { return _message->text(); }

QString LessonLoadingOverlay::counterText() const { return _counter->text(); }

void LessonLoadingOverlay::tick() {
    // Counts ticks, not clock time, so the number is in seconds only as long as S::kOverlayTick is
    // one second.
    ++_elapsedSeconds;
    _counter->setText(QString::number(_elapsedSeconds) + u's');
    _message->setText(messageFor(_elapsedSeconds));
    if (_elapsedSeconds >= S::kAutoCancelSeconds && !_autoCancelled) {
        // Set before the call, so the time limit cancels just once even though the ticks go on.
        // The button can still call cancel() again, so the callback has to bear more than one
        // call.
        _autoCancelled = true;
        cancel();
    }
}

void LessonLoadingOverlay::cancel() {
    if (_onCancel) guardSlot(u"RoadmapPage", _onCancel);
}

// The card is a child and is painted after this, so the dim darkens the page but not the card.
void LessonLoadingOverlay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), withOpacity(Tokens::kBlack, S::kOverlayDim));
}

// An event left unaccepted would go on to the parent widget, so presses, wheel turns and keys are
// accepted and dropped. Escape therefore does not cancel.
void LessonLoadingOverlay::mousePressEvent(QMouseEvent *event) { event->accept(); }

void LessonLoadingOverlay::wheelEvent(QWheelEvent *event) { event->accept(); }

void LessonLoadingOverlay::keyPressEvent(QKeyEvent *event) { event->accept(); }

#include "moc_lesson_loading_overlay.cpp"
