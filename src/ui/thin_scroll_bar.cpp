#include "ui/thin_scroll_bar.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <algorithm>

namespace {

constexpr int kWidth = 8;
constexpr int kEndMargin = 2;
constexpr int kThumbMinimum = 32;
constexpr qreal kThumbRadius = 4;
const QColor kThumb(120, 120, 150, qRound(0.45 * 255));

// One style shared by every thin bar. A style sheet per bar did the same, but each bar parsed
// its own sheet when it was made and again whenever it moved to a new parent, which a page
// being built does several times over.
class ThinScrollBarStyle final : public QProxyStyle {
public:
    ThinScrollBarStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override {
        switch (metric) {
            case PM_ScrollBarExtent:
                return kWidth;
            case PM_ScrollBarSliderMin:
                return kThumbMinimum;
            default:
                return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget) const override {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || !bar)
            return QProxyStyle::subControlRect(control, option, part, widget);
        const bool vertical = bar->orientation == Qt::Vertical;
        const QRect groove = vertical ? bar->rect.adjusted(0, kEndMargin, 0, -kEndMargin)
                                      : bar->rect.adjusted(kEndMargin, 0, -kEndMargin, 0);
        const int length = vertical ? groove.height() : groove.width();
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        int thumb = length;
        if (range > 0) {
            const qint64 page = std::max(0, bar->pageStep);
            thumb = int(qint64(length) * page / (range + page));
            thumb = std::clamp(thumb, std::min(kThumbMinimum, length), length);
        }
        const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                  length - thumb, bar->upsideDown);
        const auto along = [&](int from, int size) {
            return vertical ? QRect(groove.left(), groove.top() + from, groove.width(), size)
                            : QRect(groove.left() + from, groove.top(), size, groove.height());
        };
        switch (part) {
            case SC_ScrollBarGroove:
                return groove;
            case SC_ScrollBarSlider:
                return along(start, thumb);
            case SC_ScrollBarSubPage:
                return along(0, start);
            case SC_ScrollBarAddPage:
                return along(start + thumb, length - start - thumb);
            default:
                // No arrows and no first or last buttons.
                return {};
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override {
        if (control != CC_ScrollBar)
            return QProxyStyle::drawComplexControl(control, option, painter, widget);
        // No track: only the thumb, and only when there is something to scroll.
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (!bar || bar->maximum <= bar->minimum) return;
        const QRect thumb = subControlRect(control, option, SC_ScrollBarSlider, widget);
        if (thumb.isEmpty()) return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(kThumb);
        painter->drawRoundedRect(QRectF(thumb), kThumbRadius, kThumbRadius);
        painter->restore();
    }
};

QStyle *thinScrollBarStyle() {
    // Made again should the application be: the style goes with the one it belongs to.
    static QPointer<QStyle> shared;
    if (!shared) {
        shared = new ThinScrollBarStyle;
        shared->setParent(qApp);
    }
    return shared;
}

}  // namespace

void useThinScrollBar(QScrollBar &bar) { bar.setStyle(thinScrollBarStyle()); }
