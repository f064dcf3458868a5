/*
 * Draws a staggered flight of icons over a window, with one linear tween as the clock. The static
 * show measures both centres in window coordinates, gives each icon its delay and creates the
 * overlay, whose constructor starts the tween. Each tick repaints, and paintEvent works out place,
 * size and opacity from the elapsed time alone. When the tween finishes, end hides the overlay,
 * schedules its deletion and calls back.
 */
#include "practice/ui/flying_animation_overlay.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPointer>

#include "core/diagnostics.h"
#include "core/slot_guard.h"
#include "practice/ui/practice_controls.h"
#include "ui/motion.h"
#include "ui/tween.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr qreal kIconSize = 24;

bool onScreen(const QWidget *widget) { return widget && widget->isVisible() && widget->window(); }

}  // namespace

void FlyingAnimationOverlay::show(QWidget *context, int count, QWidget *from, QWidget *to,
                                  Icon icon, std::function<void()> done) {
    QWidget *window = context ? context->window() : nullptr;
    if (!window || !onScreen(from) || !onScreen(to) || from->window() != window ||
        to->window() != window) {
        diag::print(u"FlyingAnimationOverlay: Keys not found"_s);
        if (done) done();
        return;
    }
    // mapTo needs the window to be an ancestor of the control, which the check above has
    // established.
    const QPointF start = from->mapTo(window, QRectF(from->rect()).center());
    const QPointF end = to->mapTo(window, QRectF(to->rect()).center());
    QList<FlyingItem> items;
    for (int i = 0; i < count; ++i)
        items.append({start, end, icon, PracticeColors::kAmber, kItemDelay * i});
    new FlyingAnimationOverlay(window, std::move(items), std::move(done));
}

// The search stops at direct children because overlays are parented to the window itself. One that
// has ended is still listed until its deferred deletion runs.
QList<FlyingAnimationOverlay *> FlyingAnimationOverlay::flyingOn(const QWidget *widget) {
    if (!widget || !widget->window()) return {};
    return widget->window()->findChildren<FlyingAnimationOverlay *>(Qt::FindDirectChildrenOnly);
}

// Three icons give a clock of 100 * 3 + 800 = 1100 ms, while the last one, delayed by 200, lands
// at 1000. With no icons, done still waits 800 ms.
FlyingAnimationOverlay::FlyingAnimationOverlay(QWidget *window, QList<FlyingItem> items,
                                               std::function<void()> done)
    : QWidget(window),
      _items(std::move(items)),
      _done(std::move(done)),
      _progress(new Tween(0, QEasingCurve::Linear, this)),
      _total(kItemDelay * _items.size() + kFlight) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    // Qualified because the static show of this class hides the inherited one.
    QWidget::show();
    raise();
    connect(_progress, &Tween::valueChanged, this, qOverload<>(&QWidget::update));
    connect(_progress, &Tween::finished, this,
            [this] { guardSlot(u"PracticeCubit", [this] { end(); }); });
    _progress->animateTo(1, _total);
}

void FlyingAnimationOverlay::end() {
    // Moved into a local, so it runs at most once and does not depend on the overlay's members
    // while it runs.
    std::function<void()> done = std::exchange(_done, {});
    hide();
    deleteLater();
    if (done) done();
}

void FlyingAnimationOverlay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal elapsed = _progress->value() * qreal(_total.count());
    static const QEasingCurve path(QEasingCurve::InOutBack);
    for (const FlyingItem &item : _items) {
        // At 500 ms an icon delayed by 100 has t = 0.5: its scale is 1.5 - 0.5 * 0.375 = 1.3125,
        // so it is 31.5 wide and still fully opaque.
        const qreal t = (elapsed - qreal(item.delay.count())) / qreal(kFlight.count());
        if (t <= 0 || t >= 1) continue;
        // This curve leaves the range 0 to 1 near both ends, so the icon draws back a little
        // before it sets off and overshoots the target before it settles.
        const qreal moved = path.valueForProgress(t);
        const QPointF at = item.start + (item.end - item.start) * moved;
        const qreal scale = t < 0.2 ? 1.5 * (t / 0.2) : 1.5 - 0.5 * ((t - 0.2) / 0.8);
        const qreal opacity = t < 0.8 ? 1.0 : 1.0 - (t - 0.8) / 0.2;
        const qreal size = kIconSize * scale;
        painter.setOpacity(opacity);
        Icons::paint(painter, item.icon, QRectF(at.x() - size / 2, at.y() - size / 2, size, size),
                     item.color);
    }
}

#include "moc_flying_animation_overlay.cpp"
