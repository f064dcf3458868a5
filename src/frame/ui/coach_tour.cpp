#include "frame/ui/coach_tour.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/slot_guard.h"
#include "frame/coach/coach_tour_gate.h"
#include "frame/i18n/transloco.h"
#include "ui/animated_widget.h"
#include "ui/frame_button.h"
#include "ui/painting/bands.h"
#include "ui/painting/beneath.h"
#include "ui/painting/pixels.h"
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

// The radius of the cut-out's corners: a circle is all corner.
qreal cornerOf(const CoachTarget &target, const QRectF &spot) {
    return target.shape == CoachShape::Circle ? spot.width() / 2
                                              : std::min(target.radius, spot.height() / 2);
}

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
      _pulse(new FrameDriver(this, [this] { pulseFrame(); })) {
    setObjectName(u"coachTourOverlay"_s);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    window->installEventFilter(this);
    connect(_reveal, &Tween::valueChanged, this, qOverload<>(&QWidget::update));
    // The dimming covers the window, and everything beneath it repaints with it: between the
    // fades only the ring moves.
    _pulse->setRepaintsWholeView(false);
    _pulse->setInterval(Coach::kPulseFrame);
}

// The ring's band between the fades. It paints every one of its pixels, so the toolkit repaints
// it alone at a frame, not the screen beneath it.
class CoachTourOverlay::RingPane final : public QWidget {
public:
    explicit RingPane(CoachTourOverlay *overlay) : QWidget(overlay), _overlay(overlay) {
        setObjectName(u"coachRingPane"_s);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *event) override { _overlay->paintPane(*this, event->region()); }

private:
    CoachTourOverlay *_overlay;
};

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
    dropPane();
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

QRegion CoachTourOverlay::ringBand() const {
    const QRectF spot = highlight();
    const CoachTarget *target = currentTarget();
    if (spot.isEmpty() || !target) return {};
    // The ring's widest pen straddles the cut-out's edge; one more pixel for its antialiasing.
    const qreal reach = (2 + Coach::kPulseSpread) / 2 + 1;
    QRegion band(spot.adjusted(-reach, -reach, reach, reach).toAlignedRect());
    // What lies inside the pen's reach all round, kept whole pixels inward: for a circle the
    // square within it, for a rounded box a cross that stays clear of its corners.
    const auto inner = [](const QRectF &box) {
        return QRect(
            QPoint(static_cast<int>(std::ceil(box.left())), static_cast<int>(std::ceil(box.top()))),
            QPoint(static_cast<int>(std::floor(box.right())) - 1,
                   static_cast<int>(std::floor(box.bottom())) - 1));
    };
    if (target->shape == CoachShape::Circle) {
        const qreal half = (spot.width() / 2 - reach) / std::sqrt(2.0);
        if (half > 0)
            band -= inner(QRectF(spot.center() - QPointF(half, half), QSizeF(2 * half, 2 * half)));
    } else {
        const qreal corner = cornerOf(*target, spot);
        const QRectF core = spot.adjusted(reach, reach, -reach, -reach);
        if (core.width() > 2 * corner && core.height() > 0)
            band -= inner(core.adjusted(corner, 0, -corner, 0));
        if (core.height() > 2 * corner && core.width() > 0)
            band -= inner(core.adjusted(0, corner, 0, -corner));
    }
    return band;
}

void CoachTourOverlay::showCurrent() {
    const CoachTarget *target = currentTarget();
    if (!target || !target->key || !target->key->isVisible()) {
        // The control went away: the tour cannot go on.
        finish();
        return;
    }
    delete _card;
    // The pane lies over the last stop's ring.
    dropPane();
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

QPainterPath CoachTourOverlay::hole() const {
    QPainterPath path;
    const QRectF spot = highlight();
    const CoachTarget *target = currentTarget();
    if (spot.isEmpty() || !target) return path;
    if (target->shape == CoachShape::Circle) {
        path.addEllipse(spot);
    } else {
        const qreal corner = cornerOf(*target, spot);
        path.addRoundedRect(spot, corner, corner);
    }
    return path;
}

const QImage &CoachTourOverlay::dimLayer(const QPainterPath &hole) {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (_dimmed.size() != pixels || _dimmed.devicePixelRatio() != ratio || _dimmedHole != hole) {
        _dimmed = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        _dimmed.setDevicePixelRatio(ratio);
        _dimmed.fill(Coach::kDim);
        QPainter painter(&_dimmed);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillPath(hole, Qt::black);
        _dimmedHole = hole;
    }
    return _dimmed;
}

int CoachTourOverlay::ringStep() const {
    // A soft ring that breathes around the cut-out. A step of the pulse is finer than what one
    // frame moves it at its fastest. Taken at the frame due rather than the time the timer came
    // (a little late, by a varying amount), the same frames of every pulse show the same steps:
    // the pane's pictures of them are all made during the first.
    const qint64 frame = Coach::kPulseFrame.count();
    const qint64 due = (_pulse->elapsedMs() + frame / 2) / frame * frame;
    const qreal period = static_cast<qreal>(Coach::kPulse.count());
    const qreal phase = std::fmod(static_cast<qreal>(due), period) / period;
    const qreal wave = (1 - std::cos(2 * M_PI * phase)) / 2;
    return static_cast<int>(std::lround(wave * kRingSteps));
}

CoachTourOverlay::RingLook CoachTourOverlay::lookAt(int step) const {
    const qreal wave = static_cast<qreal>(step) / kRingSteps;
    RingLook look{.color = Tokens::kWhite, .width = 2 + Coach::kPulseSpread * wave};
    look.color.setAlphaF(static_cast<float>(0.85 * _reveal->value() * (1 - 0.6 * wave)));
    return look;
}

void CoachTourOverlay::pulseFrame() {
    const QRegion ring = ringBand() & rect();
    if (coverWithPane(ring)) {
        // Near either end of its breath the ring may not have moved a step.
        if (ringStep() != _paneStep) _pane->repaint();
    } else {
        // Where the ring was too, should its control have moved since.
        repaint(ring.united(_ringBefore));
    }
    _ringBefore = ring;
}

bool CoachTourOverlay::coverWithPane(const QRegion &band) {
    const qreal ratio = devicePixelRatioF();
    // The pane lies over the card's shadow where it reaches over the band: a pane under it
    // would repaint the screen beneath with it at every frame. It leaves out the card's face
    // (but its rounded corners), whose controls change as the keyboard moves: the face lets
    // through a twentieth of what lies beneath, too little to follow the ring's breath, so the
    // ring beneath it rests as it was last painted.
    QRegion face;
    QRect card;
    if (_card) {
        const QMargins shadow = _card->layout()->contentsMargins() - _card->look().padding;
        card = _card->geometry();
        const QRect body = card - shadow;
        const int corner = static_cast<int>(std::ceil(_card->look().borderRadius));
        face = QRegion(body.adjusted(corner, 0, -corner, 0)) +
               QRegion(body.adjusted(0, corner, 0, -corner));
    }
    const QRegion covered = band - face;
    // An empty band has no cut-out either.
    if (_ended || !isVisible() || _reveal->value() < 1 || covered.isEmpty() ||
        !opaqueFitsRatio(ratio)) {
        dropPane();
        return false;
    }
    const QRectF spot = highlight();
    if (_pane && band == _paneBand && spot == _paneSpot && face == _paneFace &&
        _lit.devicePixelRatio() == ratio)
        return true;
    dropPane();
    // The screen beneath the band, as it paints itself, under the dimming. It is taken once
    // per stop and place: while a tour shows, the screen beneath waits for the learner.
    const QImage &dimmed = dimLayer(hole());
    const QRect box = band.boundingRect();
    _lit = pictureBeneath(*this, band, parentWidget()->palette().color(QPalette::Window)).picture;
    _litOrigin = box.topLeft();
    QPainter painter(&_lit);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(box.size())), dimmed,
                      QRectF(QPointF(box.topLeft()) * ratio, QSizeF(box.size()) * ratio));
    painter.end();
    // What of the card's shadow lies over the band, to lay over the ring.
    _cardOver = QImage();
    const QRegion shaded = covered & card;
    if (!shaded.isEmpty()) {
        const QRect over = shaded.boundingRect();
        _cardOver = blankPicture(over.size(), ratio, Qt::transparent);
        _cardOverOrigin = over.topLeft();
        _card->render(&_cardOver, QPoint(0, 0), shaded.translated(-_card->pos()),
                      QWidget::DrawChildren);
    }
    // One pane, shaped to the band: each pane would cost the toolkit a paint event per frame.
    _pane = new RingPane(this);
    _pane->setGeometry(box);
    _pane->setMask(covered.translated(-box.topLeft()));
    _paneRects = QList<QRect>(covered.begin(), covered.end());
    _pane->show();
    _paneBand = band;
    _paneSpot = spot;
    _paneFace = face;
    return true;
}

void CoachTourOverlay::dropPane() {
    // Gone, its place repaints from what lies beneath it. The pane never calls this from its own
    // events.
    delete std::exchange(_pane, nullptr);
    _paneBand = QRegion();
    _lit = QImage();
    _cardOver = QImage();
    _paneRects.clear();
    for (QList<QImage> &frames : _paneFrames) frames.clear();
    _paneStep = -1;
}

void CoachTourOverlay::paintPane(QWidget &pane, const QRegion &region) {
    const int step = ringStep();
    QList<QImage> &frames = _paneFrames.at(static_cast<std::size_t>(step));
    frames.resize(_paneRects.size());
    const RingLook look = lookAt(step);
    const qreal ratio = _lit.devicePixelRatio();
    const QRegion area = region.translated(pane.pos());
    QPainter painter(&pane);
    painter.translate(-pane.pos());
    for (qsizetype i = 0; i < _paneRects.size(); ++i) {
        const QRect &piece = _paneRects[i];
        const QRegion shown = area & piece;
        if (shown.isEmpty()) continue;
        QImage &frame = frames[i];
        if (frame.isNull()) frame = paneFrame(piece, look);
        for (const QRect &rect : shown)
            drawImageClippedTo(painter, rect, frame,
                               QRectF(QPointF(rect.topLeft() - piece.topLeft()) * ratio,
                                      QSizeF(rect.size()) * ratio));
    }
    _paneStep = step;
}

QImage CoachTourOverlay::paneFrame(const QRect &piece, const RingLook &look) {
    const qreal ratio = _lit.devicePixelRatio();
    // Opaque, as everything under it is: the engine copies it to the screen instead of blending.
    QImage frame((QSizeF(piece.size()) * ratio).toSize(), QImage::Format_RGB32);
    frame.setDevicePixelRatio(ratio);
    const CoachTarget *target = currentTarget();
    const bool shaded = target && shadeRing(_paneSpot, cornerOf(*target, _paneSpot), piece, look,
                                            _lit, _litOrigin, frame);
    QPainter painter(&frame);
    painter.translate(-piece.topLeft());
    if (!shaded) {
        painter.translate(_litOrigin);
        drawImageWithin(painter, QRegion(piece).translated(-_litOrigin), _lit);
        painter.translate(-_litOrigin);
    }
    if (!_cardOver.isNull()) painter.drawImage(_cardOverOrigin, _cardOver);
    return frame;
}

void CoachTourOverlay::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal reveal = _reveal->value();
    const QPainterPath cutOut = hole();
    const RingLook look = ringLook();
    if (reveal >= 1 && !cutOut.isEmpty()) {
        // Between the fades: the dimming copied from its layer, and the band the ring can reach
        // worked out over that layer, so each pixel is blended once.
        const QImage &dimmed = dimLayer(cutOut);
        const QRegion band = event->region() & ringBand();
        drawImageWithin(painter, event->region() - band, dimmed);
        paintRing(painter, band, look, dimmed);
        return;
    }
    QColor dim = Coach::kDim;
    dim.setAlphaF(static_cast<float>(Coach::kDim.alphaF() * reveal));
    QPainterPath area;
    area.addRect(QRectF(rect()));
    painter.fillPath(area.subtracted(cutOut), dim);
    if (cutOut.isEmpty()) return;
    painter.setPen(QPen(look.color, look.width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(cutOut);
}

void CoachTourOverlay::paintRing(QPainter &painter, const QRegion &area, const RingLook &look,
                                 const QImage &under, QPoint underOrigin) {
    const QRectF spot = highlight();
    const CoachTarget *target = currentTarget();
    if (spot.isEmpty() || !target) return;
    const qreal corner = cornerOf(*target, spot);
    const qreal ratio = under.devicePixelRatio();
    for (const QRect &piece : area) {
        const QSize pixels = (QSizeF(piece.size()) * ratio).toSize();
        if (pixels.isEmpty()) continue;
        if (_ringFrame.width() < pixels.width() || _ringFrame.height() < pixels.height())
            _ringFrame =
                QImage(pixels.expandedTo(_ringFrame.size()), QImage::Format_ARGB32_Premultiplied);
        if (shadeRing(spot, corner, piece, look, under, underOrigin, _ringFrame)) {
            drawImageClippedTo(painter, piece, _ringFrame, QRectF(QPointF(0, 0), QSizeF(pixels)));
            continue;
        }
        // Rounded past the layer's edge at a fractional ratio: the dimming alone there.
        painter.save();
        painter.translate(underOrigin);
        drawImageWithin(painter, QRegion(piece).translated(-underOrigin), under);
        painter.restore();
    }
}

bool CoachTourOverlay::shadeRing(const QRectF &spot, qreal corner, const QRect &piece,
                                 const RingLook &look, const QImage &under, QPoint underOrigin,
                                 QImage &into) const {
    const qreal ratio = under.devicePixelRatio();
    const QRect pixels(QPoint(0, 0), (QSizeF(piece.size()) * ratio).toSize());
    const QPoint origin = (QPointF(piece.topLeft() - underOrigin) * ratio).toPoint();
    if (spot.isEmpty() || !under.rect().contains(QRect(origin, pixels.size()))) return false;
    // The cut-out as a box whose corners are rounded by `corner`. In a quarter of it, (qx, qy)
    // is a point's offset beyond the straight part of the edges, and its distance to the edge
    // (negative inside) never falls as qx grows along a line.
    const qreal straightX = spot.width() / 2 - corner;
    const qreal straightY = spot.height() / 2 - corner;
    const QPointF centre = spot.center();
    // Only beside a corner does the distance need a square root.
    const auto distance = [corner](qreal qx, qreal qy) {
        if (qx >= 0) return (qy > 0 ? std::sqrt(qx * qx + qy * qy) : qx) - corner;
        return (qy > 0 ? qy : std::max(qx, qy)) - corner;
    };
    const QColor &color = look.color;
    const qreal width = look.width;
    // The pen covers a pixel in part up to half a device pixel beyond its edge.
    const qreal reach = width / 2 + 0.5 / ratio;
    const qreal opacity = color.alphaF();
    const quint32 solid = qPremultiply(qRgba(color.red(), color.green(), color.blue(), 255));
    // The ring's share of a pixel at distance d from the cut-out's edge, out of 255.
    const auto alphaAt = [&](qreal d) {
        const qreal coverage = std::clamp<qreal>((width / 2 - std::abs(d)) * ratio + 0.5, 0, 1);
        return static_cast<quint32>(qRound(255 * opacity * coverage));
    };
    const auto shade = [solid](quint32 beneath, quint32 alpha) {
        return sourceOver(byteMul(solid, alpha), beneath);
    };
    // The columns of a line whose centres lie `from` to `to` from the centre, sideways.
    const auto columns = [&](qreal from, qreal to) {
        const qreal left = (from + centre.x() - piece.left()) * ratio - 0.5;
        const qreal right = (to + centre.x() - piece.left()) * ratio - 0.5;
        return std::pair(std::max(0, static_cast<int>(std::ceil(left))),
                         std::min(pixels.width(), static_cast<int>(std::floor(right)) + 1));
    };
    for (int y = 0; y < pixels.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(into.scanLine(y));
        const auto *beneath =
            reinterpret_cast<const QRgb *>(under.constScanLine(origin.y() + y)) + origin.x();
        std::copy(beneath, beneath + pixels.width(), line);
        const qreal qy = std::abs(piece.top() + (y + 0.5) / ratio - centre.y()) - straightY;
        // Along this line the ring lies where the distance is within reach: from the first
        // qx whose distance reaches -reach to the first whose distance passes reach.
        const auto firstReaching = [&](qreal d) {
            const qreal edge = d + corner;
            if (qy >= edge) return -std::numeric_limits<qreal>::infinity();
            if (qy < 0) return edge;
            return std::sqrt(edge * edge - qy * qy);
        };
        const qreal past = firstReaching(reach);
        if (std::isinf(past)) continue;
        const qreal near = std::max<qreal>(0, firstReaching(-reach) + straightX);
        const qreal far = past + straightX;
        // Beside the corners of a line above or below the straight sides the distance is
        // qy - corner in every column: the ring's pixel is the same blend all along.
        const std::pair<int, int> flat = qy > 0 ? columns(-straightX, straightX) : std::pair(0, 0);
        const quint32 flatRing = byteMul(solid, alphaAt(qy - corner));
        const auto paintPixels = [&](int from, int to) {
            for (int x = from; x < to; ++x) {
                const qreal qx =
                    std::abs(piece.left() + (x + 0.5) / ratio - centre.x()) - straightX;
                line[x] = shade(beneath[x], alphaAt(distance(qx, qy)));
            }
        };
        const auto paintSpan = [&](std::pair<int, int> span) {
            const int flatFrom = std::clamp(flat.first, span.first, span.second);
            const int flatTo = std::clamp(flat.second, flatFrom, span.second);
            paintPixels(span.first, flatFrom);
            for (int x = flatFrom; x < flatTo; ++x) line[x] = sourceOver(flatRing, beneath[x]);
            paintPixels(flatTo, span.second);
        };
        if (near <= 0) {
            paintSpan(columns(-far, far));
        } else {
            paintSpan(columns(-far, -near));
            paintSpan(columns(near, far));
        }
    }
    return true;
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
        // The screen beneath lays itself out anew: its picture under the pane is out of date.
        dropPane();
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
    _dimmed = QImage();
    _dimmedHole = QPainterPath();
    _ringFrame = QImage();
    dropPane();
    updatePulse();
}

// The ring breathes while it can be seen: not once the tour has ended, nor in a hidden or
// minimised window, where its frames would only wake the process.
void CoachTourOverlay::updatePulse() {
    const bool wanted = !_ended && currentTarget() && isVisible() && !window()->isMinimized();
    // The screen beneath may change while the ring rests; its picture is taken again after.
    if (!wanted) dropPane();
    _pulse->setWanted(wanted);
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
