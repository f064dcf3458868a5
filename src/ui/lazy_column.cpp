/*
 * Shows a long column of items while building widgets only for those near the visible part.
 * Everything leads to relayout(), which walks the items from the top, asks the factory for missing
 * widgets, measures and places them, and sets the scroll bar's range. Items not measured yet count
 * with the average of the measured heights, so positions shift as real heights come in, and
 * relayout() corrects the scroll position for that. _measuredSum and _measuredCount must match the
 * entries of _heights that are not negative.
 */
#include "ui/lazy_column.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "ui/style/tokens.h"

namespace {

constexpr int kDefaultEstimate = 200;
constexpr int kSingleStep = 48;
// Measuring can move the scroll position, which calls for another pass; the limit ends the loop if
// heights never settle.
constexpr int kMaxPasses = 4;

// Slow at both ends: 0.25 gives 0.0625, 0.5 gives 0.5 and 0.75 gives 0.9375.
qreal easeInOutLazyColumn(qreal t) {
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

}  // namespace

LazyColumn::LazyColumn(QWidget *parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(kSingleStep);
    _frames.setInterval(Tokens::Duration::kFrame);
    connect(&_frames, &Motion::Timer::timeout, this, [this] {
        try {
            stepAnimation();
        } catch (...) {
            // An exception must not leave a slot, and a step that failed once would be tried again
            // at the next frame.
            _frames.stop();
        }
    });
}

LazyColumn::~LazyColumn() = default;

void LazyColumn::setMaxColumnWidth(int width) {
    _maxColumnWidth = width;
    relayout();
}

void LazyColumn::setColumnMargins(QMargins margins) {
    _margins = margins;
    relayout();
}

void LazyColumn::setSpacing(int spacing) {
    _spacing = spacing;
    relayout();
}

// The stored height stays, so the items below keep their place until this one is built and
// measured again.
void LazyColumn::dropItem(int index) {
    QPointer<QWidget> &widget = _widgets[static_cast<size_t>(index)];
    if (widget) {
        // The item may be the sender of the event that changed the list.
        widget->hide();
        widget->deleteLater();
    }
    widget = nullptr;
}

void LazyColumn::reset(int count) {
    update(count, [](int) { return true; });
}

void LazyColumn::update(int count, const std::function<bool(int)> &changed) {
    const int previous = this->count();
    for (int i = 0; i < previous; ++i) {
        // Kept as built. Indexes from count on are dropped without asking changed() about them.
        if (i < count && !changed(i)) continue;
        dropItem(i);
    }
    // Only after the loop: the pointers do not own the widgets, so shrinking first would leave the
    // removed ones on the viewport. New items start at -1, not measured.
    _heights.resize(static_cast<size_t>(std::max(count, 0)), -1);
    _widgets.resize(_heights.size());
    _measuredSum = 0;
    _measuredCount = 0;
    for (int height : _heights) {
        if (height < 0) continue;
        _measuredSum += height;
        ++_measuredCount;
    }
    relayout();
}

QWidget *LazyColumn::builtItem(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return _widgets[static_cast<size_t>(index)];
}

int LazyColumn::estimate() const {
    // Measured heights of 120 and 180 make each unmeasured item count as 150.
    return _measuredCount > 0 ? _measuredSum / _measuredCount : kDefaultEstimate;
}

int LazyColumn::heightOf(int index) const {
    const int height = _heights[static_cast<size_t>(index)];
    return height >= 0 ? height : estimate();
}

// Adds up every item before index. An index of count() gives the end of the column with one
// spacing too many, which contentHeight() takes off.
int LazyColumn::itemTop(int index) const {
    int y = _margins.top();
    for (int i = 0; i < std::min(index, count()); ++i) y += heightOf(i) + _spacing;
    return y;
}

int LazyColumn::itemHeight(int index) const {
    return index >= 0 && index < count() ? heightOf(index) : 0;
}

int LazyColumn::contentHeight() const {
    return itemTop(count()) - (count() > 0 ? _spacing : 0) + _margins.bottom();
}

int LazyColumn::columnWidth() const {
    const int available = viewport()->width() - _margins.left() - _margins.right();
    return std::max(0, std::min(available, _maxColumnWidth));
}

int LazyColumn::measure(QWidget *widget, int width) const {
    int height = -1;
    if (widget->hasHeightForWidth()) height = widget->heightForWidth(width);
    // A widget may have no height for a width, or answer with a negative one: its size hint stands
    // in.
    if (height < 0) height = widget->sizeHint().height();
    return std::max({height, widget->minimumHeight(), 0});
}

void LazyColumn::relayout() {
    // Hidden, the viewport has no real size yet: items built now would be measured for a width
    // they will not have.
    if (_inLayout || !isVisible()) return;
    // Building, placing and showing items can send events that lead back here, while this loop
    // still holds its positions.
    _inLayout = true;
    const auto done = qScopeGuard([this] { _inLayout = false; });
    QScrollBar *bar = verticalScrollBar();
    const int viewHeight = viewport()->height();
    const int width = columnWidth();
    const int available = viewport()->width() - _margins.left() - _margins.right();
    const int x = _margins.left() + std::max(0, (available - width) / 2);
    const int n = count();
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        const int scroll = bar->value();
        // Items are built within half a view of the visible part and dropped beyond three views.
        // With a view of 600 scrolled to 1000, that is 700 to 1900 for building and -800 to 3400
        // for keeping. Between the two a built item is only hidden, so scrolling back and forth
        // does not build it anew.
        const int nearTop = scroll - viewHeight / 2;
        const int nearBottom = scroll + viewHeight + viewHeight / 2;
        const int keepTop = scroll - 3 * viewHeight;
        const int keepBottom = scroll + 4 * viewHeight;
        int y = _margins.top();
        int shift = 0;
        for (int i = 0; i < n; ++i) {
            int height = heightOf(i);
            QPointer<QWidget> &widget = _widgets[static_cast<size_t>(i)];
            const bool near = y + height >= nearTop && y <= nearBottom;
            if (near && !widget && _factory && width > 0) {
                // The factory may return null: the item then stays a gap of its estimated height
                // and is asked for again at the next pass.
                widget = _factory(i);
                if (widget) widget->setParent(viewport());
            }
            if (near && widget) {
                const int measured = measure(widget, width);
                int &stored = _heights[static_cast<size_t>(i)];
                if (measured != stored) {
                    // An item wholly above the view that turns out 260 high instead of an
                    // estimated 200 pushes the rest down by 60. Scrolling by the same 60 keeps
                    // what the user sees in place.
                    if (y + height <= scroll) shift += measured - height;
                    // Only a real measurement is in the sum; an estimate never was.
                    if (stored >= 0) {
                        _measuredSum -= stored;
                    } else {
                        ++_measuredCount;
                    }
                    _measuredSum += measured;
                    stored = measured;
                    height = measured;
                }
                widget->setGeometry(x, y - scroll, width, height);
                if (!widget->isVisible()) widget->show();
            } else if (widget) {
                if (y + height < keepTop || y > keepBottom) {
                    dropItem(i);
                } else if (widget->isVisible()) {
                    widget->hide();
                }
            }
            y += height + (i + 1 < n ? _spacing : 0);
        }
        const int total = y + _margins.bottom();
        {
            // The loop itself takes up a changed value in its next pass, so the bar need not
            // announce it.
            const QSignalBlocker blocker(bar);
            bar->setPageStep(std::max(1, viewHeight));
            bar->setRange(0, std::max(0, total - viewHeight));
            if (shift != 0) bar->setValue(scroll + shift);
        }
        // The value can differ without a shift, when a shorter range has clamped it; the items
        // were then placed for the old one.
        if (shift == 0 && bar->value() == scroll) break;
    }
}

void LazyColumn::scrollToItem(int index, qreal alignment, std::chrono::milliseconds duration) {
    if (index < 0 || index >= count()) return;
    QScrollBar *bar = verticalScrollBar();
    // The space left over beside the item: alignment 0 puts it at the top, 1 at the bottom. With a
    // view of 600 and an item of 200, 0.5 leaves 200 above it.
    const int room = viewport()->height() - itemHeight(index);
    const int target =
        std::clamp(itemTop(index) - static_cast<int>(alignment * room), 0, bar->maximum());
    const std::chrono::milliseconds length = Motion::duration(duration);
    if (length.count() <= 0) {
        // A scroll still running would otherwise move the bar away from the target at its next
        // frame.
        _frames.stop();
        bar->setValue(target);
        return;
    }
    // Replaces a running scroll and starts from where the bar is now. The target is fixed here,
    // even if heights measured on the way move the item.
    _animation = {bar->value(), target, Motion::clock().nowMs(), length.count()};
    _frames.start();
}

void LazyColumn::stepAnimation() {
    const qint64 elapsed = Motion::clock().nowMs() - _animation.startedAt;
    // Clamped, so that a late frame lands on the target instead of past it.
    const qreal t = std::clamp(static_cast<qreal>(elapsed) / _animation.durationMs, 0.0, 1.0);
    const int value =
        _animation.from +
        static_cast<int>(std::lround((_animation.to - _animation.from) * easeInOutLazyColumn(t)));
    verticalScrollBar()->setValue(value);
    if (t >= 1.0) _frames.stop();
}

void LazyColumn::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    if (event->oldSize().width() != event->size().width()) {
        // Heights depend on the width: measure again, keeping the estimates.
        for (size_t i = 0; i < _widgets.size(); ++i)
            if (!_widgets[i]) _heights[i] = -1;
        // The loop above forgot the heights of unbuilt items, so the average is made again from
        // the built ones.
        _measuredSum = 0;
        _measuredCount = 0;
        for (int &height : _heights)
            if (height >= 0) {
                _measuredSum += height;
                ++_measuredCount;
            }
    }
    relayout();
}

void LazyColumn::showEvent(QShowEvent *event) {
    QAbstractScrollArea::showEvent(event);
    // Makes up for the calls that relayout() skipped while the column was hidden.
    relayout();
}

// The pixels are not shifted: relayout() reads the bar's value and places the items from it.
void LazyColumn::scrollContentsBy(int, int) { relayout(); }

bool LazyColumn::viewportEvent(QEvent *event) {
    // A built item's content changed its height.
    if (event->type() == QEvent::LayoutRequest) relayout();
    return QAbstractScrollArea::viewportEvent(event);
}

#include "moc_lazy_column.cpp"
