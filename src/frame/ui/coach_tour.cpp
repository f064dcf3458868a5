#include "frame/ui/coach_tour.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/slot_guard.h"
#include "frame/coach/coach_tour_gate.h"
#include "frame/i18n/transloco.h"
#include "ui/animated_widget.h"
#include "ui/frame_button.h"
#include "ui/style/frame_tokens.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/tween.h"
#include "ui/vamu_button.h"

using namespace Qt::StringLiterals;
namespace Coach = FrameTokens::Coach;

CoachTarget coachTarget(CoachAlign align, QString body, QString identify, QWidget *key,
                        CoachShape shape, QString title, bool isLast, qreal radius) {
    return {.identify = std::move(identify),
            .key = key,
            .shape = shape,
            .radius = radius,
            .align = align,
            .title = std::move(title),
            .body = std::move(body),
            .isLast = isLast};
}

namespace {

ThemedLabel *cardText(const QString &text, TextRole role) {
    auto *label = new ThemedLabel(text, role);
    label->setWordWrap(true);
    label->setColorPicker([](const AppTheme &) { return Tokens::kCoachCardText; });
    return label;
}

}  // namespace

CoachCard::CoachCard(const QString &title, const QString &body, bool isLast,
                     std::optional<qreal> maxHeight, std::function<void()> onNext,
                     std::function<void()> onSkip, QWidget *parent)
    : GlassContainer(GlassLook{.padding = QMargins(20, 18, 20, 16),
                               .borderRadius = Tokens::Radius::kLarge,
                               .color = Tokens::kCoachCardFill,
                               .borderColor = Tokens::kWhite,
                               .blur = 12},
                     parent),
      _title(title),
      _maxHeight(maxHeight) {
    setObjectName(u"coachCard"_s);
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kM);
    auto *texts = new QWidget;
    auto *textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(Tokens::Space::kXs + 2);
    auto *titleLabel = cardText(title, TextRole::titleMedium);
    titleLabel->setObjectName(u"coachTitle"_s);
    textColumn->addWidget(titleLabel);
    auto *bodyLabel = cardText(body, TextRole::bodyMedium);
    bodyLabel->setObjectName(u"coachBody"_s);
    textColumn->addWidget(bodyLabel);
    column->addWidget(texts, 1);
    _texts = texts;
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Tokens::Space::kS);
    buttons->addStretch(1);
    _skip = new VamuButton(Transloco::tr("coach.skip"), VamuButton::Variant::Text);
    _skip->setObjectName(u"coachSkip"_s);
    _skip->setAccent(Tokens::kBrandIndigo);
    _next = new VamuButton(Transloco::tr(isLast ? "coach.done" : "coach.next"),
                           VamuButton::Variant::Filled);
    _next->setObjectName(u"coachNext"_s);
    _next->setAccent(Tokens::kBrandIndigo);
    buttons->addWidget(_skip);
    buttons->addWidget(_next);
    column->addLayout(buttons);
    setChild(box);
    connect(_next, &QAbstractButton::clicked, this, [onNext = std::move(onNext)] {
        if (onNext) guardSlot(u"CoachTour", onNext);
    });
    connect(_skip, &QAbstractButton::clicked, this, [onSkip = std::move(onSkip)] {
        if (onSkip) guardSlot(u"CoachTour", onSkip);
    });
}

int CoachCard::fitTo(int width) {
    const int natural = layout()->heightForWidth(width);
    if (!_maxHeight) return natural;
    // Texts taller than the room are cut at the card's limit.
    const QMargins margins = layout()->contentsMargins();
    const int limit = qRound(*_maxHeight) + margins.top() + margins.bottom() -
                      look().padding.top() - look().padding.bottom();
    return std::min(natural, limit);
}

CoachTourOverlay::CoachTourOverlay(QWidget *window, QList<CoachTarget> targets,
                                   std::function<void()> onFinish, std::function<bool()> onSkip)
    : QWidget(window),
      _targets(std::move(targets)),
      _onFinish(std::move(onFinish)),
      _onSkip(std::move(onSkip)),
      _reveal(new Tween(0, QEasingCurve::OutCubic, this)),
      _pulse(new FrameDriver(this, [this] {
          // Where the ring was too, should its control have moved since.
          const QRect ring = ringArea();
          update(ring.united(_ringBefore));
          _ringBefore = ring;
      })) {
    setObjectName(u"coachTourOverlay"_s);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    window->installEventFilter(this);
    connect(_reveal, &Tween::valueChanged, this, qOverload<>(&QWidget::update));
    // The dimming covers the window, and everything beneath it repaints with it: between the
    // fades only the ring moves.
    _pulse->setRepaintsWholeView(false);
}

CoachTourOverlay::~CoachTourOverlay() {
    if (parentWidget()) parentWidget()->removeEventFilter(this);
}

bool CoachTourOverlay::isPulsing() const { return _pulse->isRunning(); }

qreal CoachTourOverlay::reveal() const { return _reveal->value(); }

const CoachTarget *CoachTourOverlay::currentTarget() const {
    return _index >= 0 && _index < _targets.size() ? &_targets[_index] : nullptr;
}

void CoachTourOverlay::start() {
    setGeometry(parentWidget()->rect());
    show();
    raise();
    _index = 0;
    _focusBefore = QApplication::focusWidget();
    _reveal->animateTo(1, Coach::kHighlightIn);
    showCurrent();
}

void CoachTourOverlay::next() {
    if (_ended) return;
    const CoachTarget *target = currentTarget();
    if (!target || target->isLast || _index + 1 >= _targets.size()) {
        end(false);
        return;
    }
    ++_index;
    showCurrent();
}

void CoachTourOverlay::skip() {
    if (_ended) return;
    end(true);
}

void CoachTourOverlay::finish() {
    if (_ended) return;
    end(false);
}

void CoachTourOverlay::dispose() {
    if (_ended) return;
    end(false, false);
}

void CoachTourOverlay::end(bool skipped, bool restoreFocus) {
    _ended = true;
    _pulse->setWanted(false);
    bool close = true;
    guardSlot(u"CoachTour", [&] {
        if (skipped) {
            if (_onSkip) close = _onSkip();
        } else if (_onFinish) {
            _onFinish();
        }
    });
    if (!close) return;
    // The card goes at once; the dimming and the ring fade out over the highlight's time, letting
    // every click through to the screen meanwhile.
    if (_card) {
        // The end may come from one of its buttons.
        _card->hide();
        _card->deleteLater();
        _card = nullptr;
    }
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (restoreFocus && _focusBefore && _focusBefore->isVisible())
        _focusBefore->setFocus(Qt::OtherFocusReason);
    connect(_reveal, &Tween::finished, this, [this] {
        hide();
        deleteLater();
    });
    _reveal->animateTo(0, Coach::kHighlightOut);
}

QRectF CoachTourOverlay::highlight() const {
    const CoachTarget *target = currentTarget();
    if (!target || !target->key || !target->key->isVisible()) return {};
    const QRect box(target->key->mapTo(parentWidget(), QPoint(0, 0)), target->key->size());
    const QRectF padded = QRectF(box).adjusted(-Coach::kFocusPadding, -Coach::kFocusPadding,
                                               Coach::kFocusPadding, Coach::kFocusPadding);
    if (target->shape == CoachShape::Circle) {
        const qreal d = std::max(padded.width(), padded.height());
        return {padded.center().x() - d / 2, padded.center().y() - d / 2, d, d};
    }
    return padded;
}

QRect CoachTourOverlay::ringArea() const {
    // The ring's widest pen straddles the cut-out's edge; one more pixel for its antialiasing.
    const qreal reach = (2 + Coach::kPulseSpread) / 2 + 1;
    return highlight().adjusted(-reach, -reach, reach, reach).toAlignedRect();
}

void CoachTourOverlay::showCurrent() {
    const CoachTarget *target = currentTarget();
    if (!target || !target->key || !target->key->isVisible()) {
        // The control went away: the tour cannot go on.
        finish();
        return;
    }
    delete _card;
    const QRect box(target->key->mapTo(parentWidget(), QPoint(0, 0)), target->key->size());
    _placement = resolveCoachPlacement(target->align, QRectF(box),
                                       CoachWindowMetrics{static_cast<qreal>(height()), 0, 0});
    _card = new CoachCard(
        target->title, target->body, target->isLast, _placement.maxHeight, [this] { next(); },
        [this] { skip(); }, this);
    _card->show();
    // The keyboard is on the card while the screen beneath is dimmed.
    _card->nextButton()->setFocus(Qt::OtherFocusReason);
    placeCard();
    updatePulse();
    update();
}

void CoachTourOverlay::placeCard() {
    if (!_card) return;
    const QMargins outer = _card->layout()->contentsMargins() - _card->look().padding;
    const int side = Coach::kCardSideMargin;
    const int width = std::min(Tokens::Width::kCoachCard, this->width() - 2 * side);
    const int whole = width + outer.left() + outer.right();
    int height = _card->fitTo(whole);
    if (_placement.maxHeight)
        height = std::min(height, qRound(*_placement.maxHeight) + outer.top() + outer.bottom());
    const QRectF spot = highlight();
    int y = 0;
    switch (_placement.align) {
        case CoachAlign::Bottom:
            y = qRound(spot.bottom()) + Coach::kCardGap - outer.top();
            break;
        case CoachAlign::Top:
            y = qRound(spot.top()) - Coach::kCardGap - height + outer.bottom();
            break;
        case CoachAlign::Custom: {
            const int top = qRound(_placement.customTop);
            const int bottom = this->height() - qRound(_placement.customBottom);
            y = top + (bottom - top - height) / 2;
            break;
        }
    }
    _card->setGeometry((this->width() - whole) / 2, y, whole, height);
}

void CoachTourOverlay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal reveal = _reveal->value();
    QColor dim = Coach::kDim;
    dim.setAlphaF(static_cast<float>(Coach::kDim.alphaF() * reveal));
    QPainterPath area;
    area.addRect(QRectF(rect()));
    const QRectF spot = highlight();
    const CoachTarget *target = currentTarget();
    QPainterPath hole;
    if (!spot.isEmpty() && target) {
        if (target->shape == CoachShape::Circle)
            hole.addEllipse(spot);
        else
            hole.addRoundedRect(spot, std::min(target->radius, spot.height() / 2),
                                std::min(target->radius, spot.height() / 2));
    }
    painter.fillPath(area.subtracted(hole), dim);
    if (!hole.isEmpty()) {
        // A soft ring that breathes around the cut-out.
        const qreal period = static_cast<qreal>(Coach::kPulse.count());
        const qreal phase = std::fmod(static_cast<qreal>(_pulse->elapsedMs()), period) / period;
        const qreal wave = (1 - std::cos(2 * M_PI * phase)) / 2;
        QColor ring = Tokens::kWhite;
        ring.setAlphaF(static_cast<float>(0.85 * reveal * (1 - 0.6 * wave)));
        painter.setPen(QPen(ring, 2 + Coach::kPulseSpread * wave));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(hole);
    }
}

void CoachTourOverlay::mousePressEvent(QMouseEvent *event) {
    event->accept();
    guardSlot(u"CoachTour", [&] {
        if (highlight().contains(event->position())) next();
    });
}

// Tab and Backtab go round the card's two buttons, never to the dimmed screen beneath.
bool CoachTourOverlay::focusNextPrevChild(bool next) {
    if (!_card || _ended) return QWidget::focusNextPrevChild(next);
    VamuButton *other = _card->nextButton()->hasFocus() ? _card->skipButton() : _card->nextButton();
    other->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool CoachTourOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && !_ended) {
        setGeometry(parentWidget()->rect());
        placeCard();
    }
    if (watched == parentWidget() && event->type() == QEvent::WindowStateChange) updatePulse();
    return QWidget::eventFilter(watched, event);
}

void CoachTourOverlay::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    updatePulse();
}

void CoachTourOverlay::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    updatePulse();
}

// The ring breathes while it can be seen: not once the tour has ended, nor in a hidden or
// minimised window, where its frames would only wake the process.
void CoachTourOverlay::updatePulse() {
    _pulse->setWanted(!_ended && currentTarget() && isVisible() && !window()->isMinimized());
}

// The tour state of one screen, shared with the tour's callbacks so they stay valid after the
// screen has gone.
struct CoachTourMixin::State {
    explicit State(ICoachMarks &coachMarks) : gate(coachMarks) {}
    CoachTourMixin *owner = nullptr;
    bool triggered = false;
    bool disposed = false;
    QPointer<CoachTourOverlay> active;
    // Goes with the screen: a decision still waiting then shows nothing.
    CoachTourGate gate;
};

namespace {

QPointer<CoachTourOverlay> gCurrentTour;

}  // namespace

CoachTourMixin::CoachTourMixin(QWidget &host, ICoachMarks &coachMarks)
    : _host(&host), _state(std::make_shared<State>(coachMarks)) {
    _state->owner = this;
}

CoachTourMixin::~CoachTourMixin() {
    disposeCoachTour();
    _state->owner = nullptr;
}

CoachTourOverlay *CoachTourMixin::currentTour() { return gCurrentTour; }

CoachTourOverlay *CoachTourMixin::activeTour() const { return _state->active; }

void CoachTourMixin::dismissActiveTour() {
    QPointer<CoachTourOverlay> taken = gCurrentTour;
    gCurrentTour = nullptr;
    if (taken) taken->finish();
}

void CoachTourMixin::disposeCoachTour() {
    if (_state->disposed) return;
    _state->disposed = true;
    if (gCurrentTour && gCurrentTour == _state->active) gCurrentTour = nullptr;
    if (QPointer<CoachTourOverlay> active = _state->active) active->dispose();
    _state->active = nullptr;
}

void CoachTourMixin::triggerCoachTour(QString tourId, std::function<void()> afterTour) {
    if (_state->triggered) {
        if (afterTour) guardSlot(u"CoachTour", afterTour);
        return;
    }
    _state->triggered = true;
    std::weak_ptr<State> weak = _state;
    QPointer<QWidget> host = _host;
    const auto gone = [weak, host] {
        const std::shared_ptr<State> state = weak.lock();
        return !state || !state->owner || state->disposed || !host;
    };
    // Every way the tour does not show still runs afterTour once. Its callers guard it.
    const auto giveUp = [gone, afterTour] {
        if (afterTour && !gone()) afterTour();
    };
    const auto show = [weak, host, gone, giveUp, tourId, afterTour] {
        bool settled = false;
        guardSlot(u"CoachTour", [&] {
            if (gone()) {
                settled = true;
                return;
            }
            const std::shared_ptr<State> state = weak.lock();
            QList<CoachTarget> targets = state->owner->buildCoachTargets();
            if (targets.isEmpty()) {
                settled = true;
                giveUp();
                return;
            }
            auto ended = std::make_shared<bool>(false);
            const auto onEnd = [weak, tourId, afterTour, ended] {
                if (*ended) return;
                *ended = true;
                const std::shared_ptr<State> state = weak.lock();
                if (state) state->gate.markSeen(tourId);
                if (state && gCurrentTour && gCurrentTour == state->active) gCurrentTour = nullptr;
                const bool disposed = !state || state->disposed || !state->owner;
                // Runs inside the overlay's guarded end.
                if (afterTour && !disposed) afterTour();
            };
            auto *overlay =
                new CoachTourOverlay(host->window(), std::move(targets), onEnd, [onEnd] {
                    onEnd();
                    return true;
                });
            state->active = overlay;
            gCurrentTour = overlay;
            overlay->start();
            settled = true;
        });
        if (!settled) guardSlot(u"CoachTour", giveUp);
    };
    _state->gate.decide(std::move(tourId), show, [giveUp] { guardSlot(u"CoachTour", giveUp); });
}

#include "moc_coach_tour.cpp"
