/*
 * Celebrates newly earned XP with a pill that pops up, rises and fades over the page. Each
 * progress signal is compared with the last known total; a real gain restarts a tween from 0 to 1,
 * and every step of it repaints. Painting keeps no animation state of its own: it derives scale,
 * opacity and rise from the tween's value alone.
 */
#include "lesson/ui/xp_award_overlay.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>

#include "lesson/ui/lesson_style.h"
#include "roadmap/learning/learning_progress_service.h"
#include "roadmap/ui/roadmap_painted.h"
#include "ui/painting/box_shadow.h"
#include "ui/tween.h"

using namespace Qt::StringLiterals;
namespace L = LessonStyle;

namespace {

// The value of a sequence of (weight, from, to) pieces at t.
qreal sequence(qreal t, std::initializer_list<std::array<qreal, 3>> pieces) {
    // Weights are shares of their sum, so they needn't add up to 100. For the scale pieces 20, 10,
    // 50, 20 the ends lie at 0.2, 0.3, 0.8 and 1; t = 0.25 is halfway through the second, from 1.2
    // to 1.0, and gives 1.1.
    qreal total = 0;
    for (const auto &piece : pieces) total += piece[0];
    qreal start = 0;
    for (const auto &piece : pieces) {
        const qreal end = start + piece[0] / total;
        if (t <= end) {
            // A piece without weight has no length, so it yields its end value instead of dividing
            // by zero.
            const qreal local = piece[0] > 0 ? (t - start) / (end - start) : 1;
            return piece[1] + (piece[2] - piece[1]) * std::clamp(local, 0.0, 1.0);
        }
        start = end;
    }
    // Rounding can leave the last end just below 1; t = 1 then falls through to the final value.
    return std::data(pieces)[pieces.size() - 1][2];
}

}  // namespace

XpAwardOverlay::XpAwardOverlay(ILearningProgressService &progress, QWidget *parent)
    : QWidget(parent), _run(new Tween(0, QEasingCurve::Linear, this)) {
    setObjectName(u"xpAwardOverlay"_s);
    // The overlay lies over the page, so clicks must pass through to what is beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Starts from the total already earned, so the first signal shows only what was gained since.
    if (const std::optional<LearningProgress> current = progress.currentProgress())
        _lastTotal = current->totalXp;
    connect(&progress, &ILearningProgressService::progressChanged, this,
            &XpAwardOverlay::onProgress);
    connect(_run, &Tween::valueChanged, this, qOverload<>(&QWidget::update));
}

// A rise from 120 to 150 awards 30; an equal or lower total awards nothing. From 0, a jump above
// the limit is taken as an existing total arriving, not as a gain.
std::optional<qint64> XpAwardOverlay::awardFor(qint64 last, qint64 total) {
    if (total <= last) return std::nullopt;
    const qint64 difference = total - last;
    if (last == 0 && difference > L::kXpFirstAwardLimit) return std::nullopt;
    return difference;
}

// Scale follows the eased time, opacity the plain one. At t = 0.5 the eased value is 0.875, so the
// pill is already shrinking, at 0.925, while still fully opaque.
XpAwardOverlay::Frame XpAwardOverlay::frameAt(qreal t) {
    t = std::clamp(t, 0.0, 1.0);
    const qreal eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
    Frame frame;
    frame.scale = sequence(eased, {{20, 0.0, 1.2}, {10, 1.2, 1.0}, {50, 1.0, 1.0}, {20, 1.0, 0.8}});
    frame.opacity = sequence(t, {{10, 0.0, 1.0}, {70, 1.0, 1.0}, {20, 1.0, 0.0}});
    frame.rise = L::kXpRise * QEasingCurve(QEasingCurve::OutQuad).valueForProgress(t);
    return frame;
}

// Both ends count as idle, so nothing is painted before the first award or after a finished run.
bool XpAwardOverlay::isShowing() const { return _run->value() > 0 && _run->value() < 1; }

void XpAwardOverlay::onProgress(const LearningProgress &progress) {
    const qint64 total = progress.totalXp;
    const std::optional<qint64> award = awardFor(_lastTotal, total);
    // Stored even when nothing is shown; otherwise gains made while hidden would be added to the
    // next visible award.
    _lastTotal = total;
    if (!award || !isVisible()) return;
    _amount = *award;
    // An award during a running pop-up starts it over with the new amount.
    _run->jumpTo(0);
    _run->animateTo(1, L::kXpPopUp);
    update();
}

void XpAwardOverlay::paintEvent(QPaintEvent *) {
    // Qt doesn't support exceptions leaving an event handler, so a failure costs this frame only.
    try {
        if (!isShowing()) return;
        const Frame frame = frameAt(_run->value());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(frame.opacity);
        const QFont plusFont = sans(22, 800);
        const QFont amountFont = display(34, 800);
        const QString plus = u"+"_s;
        const QString amount = QString::number(_amount);
        const QString xp = u"XP"_s;
        const QFontMetricsF plusMetrics(plusFont);
        const QFontMetricsF amountMetrics(amountFont);
        const qreal gap = 4;
        const qreal textWidth = plusMetrics.horizontalAdvance(plus) +
                                amountMetrics.horizontalAdvance(amount) +
                                plusMetrics.horizontalAdvance(xp) + 2 * gap;
        // The 44 px are the 22 px of padding on each side; the text below starts at the same 22.
        const QSizeF pill(textWidth + 44, 60);
        const qreal bandTop = height() * L::kXpBandTop;
        // Rise counts in pill heights: 0.5 lifts the pill by 30 px.
        const QPointF centre(width() / 2.0,
                             bandTop + pill.height() / 2 - frame.rise * pill.height());
        painter.translate(centre);
        painter.scale(frame.scale, frame.scale);
        const QRectF box(-pill.width() / 2, -pill.height() / 2, pill.width(), pill.height());
        BoxShadow::paint(painter, box, pill.height() / 2,
                         {{withOpacity(L::kXpAmberDeep, 0.45), {0, 8}, 22, 0}});
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, L::kXpAmber);
        fill.setColorAt(1, L::kXpAmberDeep);
        QPainterPath shape;
        shape.addRoundedRect(box, pill.height() / 2, pill.height() / 2);
        painter.fillPath(shape, fill);
        painter.setPen(Tokens::kWhite);
        qreal x = box.left() + 22;
        // One baseline for both font sizes, taken from the larger amount, so the smaller plus and
        // XP stand on the same line.
        const qreal baseline = box.center().y() + amountMetrics.ascent() / 2.0 - 3;
        painter.setFont(plusFont);
        painter.drawText(QPointF(x, baseline), plus);
        x += plusMetrics.horizontalAdvance(plus) + gap;
        painter.setFont(amountFont);
        painter.drawText(QPointF(x, baseline), amount);
        x += amountMetrics.horizontalAdvance(amount) + gap;
        painter.setFont(plusFont);
        painter.drawText(QPointF(x, baseline), xp);
    } catch (...) {
    }
}

#include "moc_xp_award_overlay.cpp"
