/*
 * Lets a learner sort cards by throwing them left or right, with the pointer or the arrow keys,
 * and ends with a score. The stack widget handles input, motion and painting but decides nothing:
 * it reports a let-go card, and the game view answers with a spring back or a judged flight. A
 * timer then moves the card frame by frame until it has left, which makes the view advance the
 * deck and deal again. The stack's pending release is the lock between the two: while it is set,
 * no drag, key or second verdict gets through, and dealing cards clears it.
 */
#include "lesson/ui/swipe_game.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QtMath>

#include "core/slot_guard.h"
#include "frame/i18n/transloco.h"
#include "lesson/ui/exercise_games.h"
#include "lesson/ui/lesson_style.h"
#include "practice/ui/practice_controls.h"
#include "ui/keyboard_access.h"

using namespace Qt::StringLiterals;
namespace C = PracticeColors;
namespace L = LessonStyle;
namespace P = SwipePhysics;

namespace {

// Roughly 60 ticks a second. Positions come from the clock and not from the number of ticks, so a
// late tick skips ahead instead of slowing the flight.
constexpr std::chrono::milliseconds kFrame{16};
// Only pointer samples this close to the moment of letting go count towards the throw's speed.
constexpr std::chrono::milliseconds kVelocityWindow{100};
// Twice the 8px corner radius in the summary bar's style sheet, which makes its ends half circles;
// change both together.
constexpr int kSummaryBarHeight = 16;

}  // namespace

// --- the stack -------------------------------------------------------------------------------

SwipeCardStack::SwipeCardStack(bool dark, Callbacks callbacks, QWidget *parent)
    : QWidget(parent), _dark(dark), _callbacks(std::move(callbacks)) {
    setObjectName(u"swipeCardStack"_s);
    // Arrow keys arrive only with focus, which this policy grants by Tab as well as by click.
    setFocusPolicy(Qt::StrongFocus);
    setProperty(KeyboardAccess::kFocusRing, true);
    setProperty(KeyboardAccess::kFocusRingRadius, 24);
    setMinimumSize(280, 320);
    setCursor(Qt::OpenHandCursor);
    _frames.setInterval(kFrame);
    connect(&_frames, &Motion::Timer::timeout, this,
            [this] { guardSlot(u"Exercises", [this] { tick(); }); });
}

// The spare 40 and 20 px cover the 20 px that cardBox() takes off each dimension, so at this size
// the card is drawn at its full measure.
QSize SwipeCardStack::sizeHint() const {
    return {int(P::kCardWidth) + 40, int(P::kCardHeight) + 20};
}

// Copies both cards, so the pointers need to live only for this call; null leaves that place
// empty. Besides dealing, this is what unlocks the stack after a flight: tick() leaves a flung
// release set, and resetting it here allows the next press or key.
void SwipeCardStack::setCards(const SwipeCard *top, const SwipeCard *behind) {
    _top = top ? std::optional(*top) : std::nullopt;
    _behind = behind ? std::optional(*behind) : std::nullopt;
    _offset = {};
    _grabSign = 1;
    _opacity = 1;
    _release.reset();
    _frames.stop();
    setAccessibleName(_top ? _top->word + u" \u2014 "_s + _top->translation : QString());
    setAccessibleDescription(Transloco::tr("exercises.swipe.description"));
    update();
}

QColor SwipeCardStack::cardSurface(bool dark) {
    return dark ? QColor(0x1A, 0x22, 0x3A) : Tokens::kWhite;
}

SwipeCardStack::StampLook SwipeCardStack::stampLook(bool approve, bool dark) {
    // Deep shades on the light card, pale ones on the dark card.
    if (approve)
        return {cardSurface(dark), dark ? QColor(0x6E, 0xE7, 0xB7) : QColor(0x04, 0x78, 0x57)};
    return {cardSurface(dark), dark ? QColor(0xFC, 0xA5, 0xA5) : QColor(0xB9, 0x1C, 0x1C)};
}

// The card at rest, centred, without the drag offset. At least 10 px stay free on each side: a
// widget 280 px wide gives a card of at most 260 px.
QRectF SwipeCardStack::cardBox() const {
    const qreal width = std::min<qreal>(P::kCardWidth, this->width() - 20);
    const qreal height = std::min<qreal>(P::kCardHeight, this->height() - 20);
    return {(this->width() - width) / 2, (this->height() - height) / 2, width, height};
}

// Takes over from wherever the card is now, so a dragged card continues without a jump. The grab
// sign is copied too, which keeps the tilt from flipping in flight.
void SwipeCardStack::startRelease(QPointF to, bool flinging) {
    P::Release release;
    release.from = _offset;
    release.to = to;
    release.sign = _grabSign;
    release.flinging = flinging;
    release.instant = Motion::reduced();
    _release = release;
    _opacity = 1;
    _releaseStart = Motion::clock().nowMs();
    tick();
    // The first tick may already have ended the release, and through onGone even dealt the next
    // card. The timer is needed only if a release is still set.
    if (_release) _frames.start();
}

void SwipeCardStack::tick() {
    if (!_release) return;
    const P::Release::Frame frame =
        _release->at(std::chrono::milliseconds(Motion::clock().nowMs() - _releaseStart));
    _offset = frame.offset;
    // A spring back stays at the full opacity set in startRelease(); only a flight fades.
    if (_release->flinging) _opacity = frame.opacity;
    update();
    if (!frame.done) return;
    const bool flung = _release->flinging;
    _frames.stop();
    if (!flung) {
        // Snaps to exactly zero whatever the last frame held, and clears the release so that the
        // card can be grabbed again.
        _release.reset();
        _offset = {};
        update();
        return;
    }
    // The stack keeps the release until the game deals the next card, so no drag starts on the
    // card that is leaving.
    if (_callbacks.onGone) _callbacks.onGone();
}

// A press is taken only on the card itself, not on the margin around it, and not while a release
// is running or no card is left.
void SwipeCardStack::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !_top || _release) return;
    const QRectF box = cardBox().translated(_offset);
    if (!box.contains(event->position())) return;
    _dragging = true;
    // Keeps the pointer's distance from the card's offset, so the card doesn't jump to the
    // pointer. Pressed at (150, 200) with no offset and moved to (190, 195), the card is offset by
    // (40, -5).
    _pressedAt = event->position() - _offset;
    // Chosen once from the height at which the card was grabbed, then fixed for the whole drag.
    _grabSign = P::grabSign(event->position().y() - box.top());
    _samples = {{qint64(event->timestamp()), event->position()}};
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void SwipeCardStack::mouseMoveEvent(QMouseEvent *event) {
    if (!_dragging || _release) return;
    _offset = event->position() - _pressedAt;
    // The list grows for the whole drag; the release reads only its tail.
    _samples.append({qint64(event->timestamp()), event->position()});
    update();
}

void SwipeCardStack::mouseReleaseEvent(QMouseEvent *event) {
    if (!_dragging || event->button() != Qt::LeftButton) return;
    _dragging = false;
    setCursor(Qt::OpenHandCursor);
    // An arrow key can throw the card while the button is still down. Letting go afterwards must
    // not report a second release.
    if (_release) return;
    _samples.append({qint64(event->timestamp()), event->position()});
    const qint64 end = _samples.last().first;
    // Walks back to the oldest sample inside the window. With samples at 900, 950, 1010 and 1040
    // ms, the one at 950 is the start (90 ms before the end) and 900 is too old; 45 px covered
    // since then make 500 px/s.
    qsizetype first = _samples.size() - 1;
    while (first > 0 && end - _samples[first - 1].first <= kVelocityWindow.count()) --first;
    const qint64 elapsed = end - _samples[first].first;
    QPointF velocity;
    // After a pause longer than the window only the last sample is left. The elapsed time is then
    // zero, the division is skipped and the velocity stays zero, so a card held still doesn't
    // count as flicked.
    if (elapsed > 0)
        velocity = (_samples.last().second - _samples[first].second) * 1000.0 / qreal(elapsed);
    if (_callbacks.onRelease) _callbacks.onRelease(_offset, velocity);
}

void SwipeCardStack::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && _callbacks.onKey) {
        // Keys pressed during a flight are dropped, not queued. They are still accepted below, so
        // they don't travel on to the parent widget.
        if (!_release && _top) _callbacks.onKey(key == Qt::Key_Right ? 1 : -1);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Expects the painter's origin at the card's centre, already moved, turned or scaled by
// paintEvent(); all coordinates here run from that centre. `dx` matters only for the top card.
void SwipeCardStack::paintCard(QPainter &painter, const SwipeCard &card, bool top, qreal dx) {
    const QRectF box = cardBox();
    const QRectF local(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    painter.setPen(QPen(L::glassBorder(_dark), 1));
    painter.setBrush(cardSurface(_dark));
    painter.drawRoundedRect(local, 24, 24);
    // The tint colours the face under the words, which stay legible through it.
    const P::Face face = top ? P::faceFor(dx) : P::Face{};
    if (face.tint != P::Face::Tint::none) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(face.tint == P::Face::Tint::approve ? C::kGreen : C::kRed,
                                     face.tintOpacity));
        painter.drawRoundedRect(local, 24, 24);
    }
    QFont font = this->font();
    font.setPixelSize(28);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(C::text(_dark));
    // Ends 8 px above the centre, as the lower box starts 8 px below it. The word sits on the
    // bottom of its box and the translation hangs from the top of its own, so the gap stays 16 px
    // however many lines either takes.
    const QRectF upper(local.left() + 20, local.top(), local.width() - 40, local.height() / 2 - 8);
    painter.drawText(upper, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, card.word);
    font.setPixelSize(22);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    // On a tint the softer body colour fades into it: the translation takes the word's ink.
    painter.setPen(face.tint == P::Face::Tint::none ? L::textBody(_dark) : C::text(_dark));
    const QRectF lower(local.left() + 20, local.center().y() + 8, local.width() - 40,
                       local.height() / 2 - 8);
    painter.drawText(lower, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, card.translation);
    if (!top) return;
    const auto stamp = [&](qreal opacity, bool right) {
        if (opacity <= 0) return;
        const StampLook look = stampLook(right, _dark);
        painter.save();
        const QSizeF size(72, 72);
        const QPointF corner = right ? QPointF(local.right() - P::kStampInset - size.width() / 2,
                                               local.top() + P::kStampInset + size.height() / 2)
                                     : QPointF(local.left() + P::kStampInset + size.width() / 2,
                                               local.top() + P::kStampInset + size.height() / 2);
        // Moves to the stamp's centre before turning, so it tilts in place; the two stamps lean in
        // opposite directions.
        painter.translate(corner);
        painter.rotate(qRadiansToDegrees(right ? -P::kStampTilt : P::kStampTilt));
        // Multiplied so that a stamp fades with its card: 0.8 on a card at 0.5 is drawn at 0.4.
        painter.setOpacity(painter.opacity() * opacity);
        // The stamp sits on the tint of its own colour: an opaque plate keeps its mark legible.
        painter.setPen(QPen(look.ink, 4));
        painter.setBrush(look.plate);
        const QRectF ring(-size.width() / 2, -size.height() / 2, size.width(), size.height());
        painter.drawRoundedRect(ring, 14, 14);
        // Drawn strokes rather than a glyph: the fonts' "✓" and "✗" are hairlines at any weight.
        QPen stroke(look.ink, 7);
        stroke.setCapStyle(Qt::RoundCap);
        stroke.setJoinStyle(Qt::RoundJoin);
        painter.setPen(stroke);
        // 16 px for the 72 px stamp: the tick spans 32 px across, and the cross reaches 12.8 px
        // each way.
        const qreal r = size.width() / 4.5;
        if (right) {
            painter.drawPolyline(QPolygonF{{-r, 0}, {-r / 3, r * 0.75}, {r, -r * 0.7}});
        } else {
            painter.drawLine(QLineF(-r * 0.8, -r * 0.8, r * 0.8, r * 0.8));
            painter.drawLine(QLineF(-r * 0.8, r * 0.8, r * 0.8, -r * 0.8));
        }
        painter.restore();
    };
    stamp(face.approveStamp, true);
    stamp(face.rejectStamp, false);
}

void SwipeCardStack::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = cardBox();
    const qreal dx = _offset.x();
    // Painted first so that the top card covers it. Its scale and opacity follow the top card's
    // sideways offset.
    if (_behind) {
        painter.save();
        painter.translate(box.center());
        painter.scale(P::behindScale(dx), P::behindScale(dx));
        painter.setOpacity(P::behindOpacity(dx));
        paintCard(painter, *_behind, false, 0);
        painter.restore();
    }
    if (!_top) return;
    painter.save();
    // The move comes before the rotation, so the card turns about its own centre and not about the
    // widget's corner.
    painter.translate(box.center() + _offset);
    const qreal sign = _release ? _release->sign : _grabSign;
    painter.rotate(qRadiansToDegrees(P::rotation(dx, sign)));
    painter.setOpacity(_opacity);
    paintCard(painter, *_top, true, dx);
    painter.restore();
}

// --- the game --------------------------------------------------------------------------------

SwipeGameView::SwipeGameView(SwipeExercise exercise, ExerciseGameContext context,
                             RandomSource &random, QWidget *parent)
    : ExerciseGame(std::move(context), parent),
      _deck(SwipeDeck::shuffled(std::move(exercise.cards), random)) {
    setObjectName(u"swipeGame"_s);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(L::kSideSpace, 8, L::kSideSpace, L::kSideSpace);
    column->setSpacing(12);
    _counter = makeQuestionCounter(1, int(_deck.cards.size()), dark());
    _counter->setAlignment(Qt::AlignCenter);
    column->addWidget(_counter);
    auto *instruction = makePracticeLabel(Transloco::tr("exercises.swipe.description"), 15, 500,
                                          L::textBody(dark()));
    instruction->setAlignment(Qt::AlignCenter);
    column->addWidget(instruction);
    _stack = new SwipeCardStack(
        dark(),
        {[this](QPointF offset, QPointF velocity) {
             guardSlot(u"Exercises", [&] { release(offset, velocity); });
         },
         [this] { guardSlot(u"Exercises", [this] { cardGone(); }); },
         [this](int direction) { guardSlot(u"Exercises", [&] { throwCard(direction); }); }});
    column->addWidget(_stack, 1);
    setBody(page);
    _stack->setCards(_deck.current(), _deck.next());
    renderCounter();
    // Arrow keys work at once, without a click on the stack first.
    _stack->setFocus(Qt::OtherFocusReason);
}

SwipeGameView::~SwipeGameView() = default;

void SwipeGameView::renderCounter() {
    // The index counts from 0, the label from 1. The cap keeps the number within the total, and an
    // empty deck shows 0 instead of 1.
    _counter->setText(questionCountText(std::min(_deck.currentIndex + 1, int(_deck.cards.size())),
                                        int(_deck.cards.size())));
}

// Both drags and arrow keys end here. Without a throw direction the card springs back to the
// centre and nothing is judged.
void SwipeGameView::release(QPointF dragOffset, QPointF velocity) {
    if (_deck.finished || !_deck.current() || _stack->isReleasing()) return;
    const std::optional<int> direction = P::throwDirection(dragOffset, velocity.x());
    if (!direction) {
        _stack->startRelease({}, false);
        return;
    }
    // The verdict falls when the throw starts, but the deck advances only in cardGone(). Between
    // the two, the isReleasing() check above keeps the same card from being judged twice.
    sounds().playOutcome(_deck.judge(*direction));
    // The flight is measured by the whole window, not by the narrower stack.
    const qreal screen = window() ? window()->width() : width();
    _stack->startRelease(P::flightEnd(dragOffset, *direction, velocity, screen), true);
}

void SwipeGameView::throwCard(int direction) {
    // As a quick flick that way from the centre.
    release(_stack->dragOffset(), QPointF(direction * (P::kFastRelease + 1), 0));
}

// Advances first and then looks at `finished`, since it is the step past the last card that ends
// the deck. In that case no cards are dealt, so the stack keeps its release and takes no more
// input.
void SwipeGameView::cardGone() {
    if (_deck.finished) return;
    _deck.advance();
    if (!_deck.finished) {
        _stack->setCards(_deck.current(), _deck.next());
        renderCounter();
        return;
    }
    sounds().playFinished();
    const int total = int(_deck.cards.size());
    const int correct = _deck.correctCount();
    auto *bar = new QProgressBar;
    bar->setObjectName(u"swipeSummaryBar"_s);
    // A range of 0 to 0 would turn QProgressBar into a busy indicator, so an empty deck gets a
    // maximum of 1.
    bar->setRange(0, std::max(1, total));
    bar->setValue(correct);
    bar->setTextVisible(false);
    bar->setFixedHeight(kSummaryBarHeight);
    // The track colour is written with its alpha; the plain name() would drop it.
    bar->setStyleSheet(
        u"QProgressBar { background: %1; border: none; border-radius: 8px; }"
        "QProgressBar::chunk { background: %2; border-radius: 8px; }"_s.arg(
            L::track(dark()).name(QColor::HexArgb), C::kGreen.name()));
    showFinishedCard(
        {Transloco::tr("exercises.exercise_complete"),
         Transloco::tr("exercises.got_correct_text", {{u"correct"_s, QString::number(correct)},
                                                      {u"total"_s, QString::number(total)}}),
         Transloco::tr("exercises.finish"), std::nullopt, false, true, 500, bar});
}

#include "moc_swipe_game.cpp"
