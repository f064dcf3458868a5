/*
 * Paints the total on its pill and runs the swap from one total to the next. setTotalXp keeps the
 * old total beside the new one and drives a tween from 0 to 1; paintEvent turns its value into the
 * offset and opacity of both texts, while sizeHint leaves room for the wider one.
 */
#include "tutor/ui/xp_counter.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/icons.h"
#include "ui/tween.h"

namespace {

constexpr int kHeight = 36;
constexpr int kCoin = 20;
constexpr int kXpCounterPadding = 12;
constexpr int kXpCounterGap = 6;
constexpr auto kSwap = std::chrono::milliseconds(300);
const QColor kXpCounterGold(0xFF, 0xD7, 0x00);

QFont counterFont() {
    QFont font;
    font.setPixelSize(15);
    font.setBold(true);
    return font;
}

QString label(qint64 total) { return QString::number(total) + QStringLiteral(" XP"); }

}  // namespace

// The tween begins at 1, the resting state, so the first paint shows the total without a swap.
XpCounter::XpCounter(QWidget *parent)
    : QWidget(parent), _swap(new Tween(1, QEasingCurve::OutCubic, this)) {
    setObjectName(QStringLiteral("xpCounter"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(text());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(_swap, &Tween::valueChanged, this, qOverload<>(&QWidget::update));
}

void XpCounter::setTotalXp(qint64 totalXp) {
    if (totalXp == _total) return;
    _previous = _total;
    _total = totalXp;
    setAccessibleName(text());
    // Back to 0 first, so a total that arrives during a swap begins a full one of its own, with
    // the total that was sliding in now leaving.
    _swap->jumpTo(0);
    _swap->animateTo(1, kSwap);
    // The size policy is fixed, so a wider text gets its room only when the layout asks for the
    // size hint again.
    updateGeometry();
    update();
}

bool XpCounter::isAnimating() const { return _swap->isRunning(); }

QString XpCounter::text() const { return label(_total); }

QSize XpCounter::sizeHint() const {
    const QFontMetrics metrics(counterFont());
    const int textWidth = std::max(metrics.horizontalAdvance(label(_total)),
                                   metrics.horizontalAdvance(label(_previous)));
    return {kXpCounterPadding + kCoin + kXpCounterGap + textWidth + kXpCounterPadding, kHeight};
}

void XpCounter::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset keeps the 1 px outline inside the widget and on whole pixels.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(255, 255, 255, 60), 1));
    painter.setBrush(QColor(255, 255, 255, 40));
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    const QRectF coin(kXpCounterPadding, (height() - kCoin) / 2.0, kCoin, kCoin);
    painter.setPen(QPen(QColor(0xB8, 0x86, 0x0B), 1.5));
    painter.setBrush(kXpCounterGold);
    painter.drawEllipse(coin);
    Icons::paint(painter, Icon::star, coin.adjusted(4, 4, -4, -4), QColor(0xB8, 0x86, 0x0B));

    painter.setFont(counterFont());
    const QRectF textBox(coin.right() + kXpCounterGap, 0,
                         width() - coin.right() - kXpCounterGap - kXpCounterPadding, height());
    const qreal t = _swap->value();
    // Both texts move by half the box's height. At height 36 and t = 0.25 the old one is 4.5 px
    // above the middle and the new one 13.5 px below it.
    const qreal travel = textBox.height() / 2;
    painter.setClipRect(textBox);
    if (t < 1) {
        painter.setOpacity(1 - t);
        painter.setPen(Qt::white);
        painter.drawText(textBox.translated(0, -t * travel), Qt::AlignLeft | Qt::AlignVCenter,
                         label(_previous));
    }
    painter.setOpacity(t);
    painter.setPen(Qt::white);
    painter.drawText(textBox.translated(0, (1 - t) * travel), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}

#include "moc_xp_counter.cpp"
