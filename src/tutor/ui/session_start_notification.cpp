/*
 * Slides a message card down into view and back out, with a single linear tween between 0 and 1 as
 * the only animated state. setShowing turns the tween round, each of its ticks calls repaintCard,
 * and place and opacity are worked out afresh from its value by laying easing curves over it.
 * Because the tween itself stays linear, a reversal can carry on from the progress already made.
 * repaintCard remembers the area it last invalidated, so changes to the message or direction go
 * through it too.
 */
#include "tutor/ui/session_start_notification.h"

#include <QEasingCurve>
#include <QPainter>

#include "ui/icons.h"
#include "ui/tween.h"

namespace {

constexpr auto kRun = std::chrono::milliseconds(600);
constexpr qreal kSessionStartNotificationPadding = 16;
constexpr qreal kSessionStartNotificationIcon = 22;
constexpr qreal kSessionStartNotificationGap = 10;
const QColor kTeal(0x14, 0xB8, 0xA6);

QFont messageFont() {
    QFont font;
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    return font;
}

QEasingCurve elasticOut() {
    QEasingCurve curve(QEasingCurve::OutElastic);
    curve.setAmplitude(1);
    curve.setPeriod(0.4);
    return curve;
}

}  // namespace

SessionStartNotification::SessionStartNotification(QWidget *parent)
    : QWidget(parent), _progress(new Tween(0, QEasingCurve::Linear, this)) {
    setObjectName(QStringLiteral("sessionStartNotification"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    connect(_progress, &Tween::valueChanged, this, &SessionStartNotification::repaintCard);
}

void SessionStartNotification::setMessage(const QString &message) {
    if (message == _message) return;
    _message = message;
    repaintCard();
}

void SessionStartNotification::setShowing(bool showing) {
    if (showing == _showing) return;
    _showing = showing;
    // The nominal duration is the whole run; a reversal midway takes the share it has to go.
    const qreal from = _progress->value();
    // Hiding at progress 0.25 gives a share of 0.25 and 150 ms; showing again from there gives
    // 0.75 and 450 ms.
    const qreal share = showing ? 1 - from : from;
    _progress->animateTo(showing ? 1 : 0, std::chrono::milliseconds(qRound(kRun.count() * share)));
    // The flag alone makes cardRect use the other curve, so the card may already stand elsewhere
    // before the next tick.
    repaintCard();
}

qreal SessionStartNotification::progress() const { return _progress->value(); }

bool SessionStartNotification::isAnimating() const { return _progress->isRunning(); }

QSizeF SessionStartNotification::cardSize() const {
    const QFontMetricsF metrics(messageFont());
    // The fixed parts add up to 16 + 22 + 10 + 16 = 64, so a limit of width() - 80 leaves at least
    // 8 px on either side of the card. In a widget narrower than 80 px the limit is negative, and
    // the max below turns it into 0.
    const qreal textWidth = std::min(metrics.horizontalAdvance(_message), width() - 80.0);
    return {kSessionStartNotificationPadding + kSessionStartNotificationIcon +
                kSessionStartNotificationGap + std::max(0.0, textWidth) +
                kSessionStartNotificationPadding,
            std::max(kSessionStartNotificationIcon, metrics.height()) +
                2 * kSessionStartNotificationPadding};
}

qreal SessionStartNotification::cardOpacity() const {
    // OutQuad runs ahead of the progress: halfway, the card is already at 0.75.
    return QEasingCurve(QEasingCurve::OutQuad).valueForProgress(_progress->value());
}

QRectF SessionStartNotification::cardRect() const {
    const qreal t = _progress->value();
    if (t <= 0 && !_showing) return {};
    // In with an overshoot that settles, out with a small wind-up before it flies off.
    const qreal eased = _showing ? elasticOut().valueForProgress(t)
                                 : QEasingCurve(QEasingCurve::InBack).valueForProgress(t);
    // An eased value of 0 lifts the card by the widget's whole height, 1 puts it at kCardTop, and
    // the overshoot above 1 pushes it lower for a moment.
    const qreal shift = -(1 - eased) * height();
    const QSizeF size = cardSize();
    return {(width() - size.width()) / 2, kCardTop + shift, size.width(), size.height()};
}

void SessionStartNotification::repaintCard() {
    // The 2 px margin takes in the half of the outline that lies outside the rectangle and its
    // smoothed edge.
    const QRect now = cardRect().toAlignedRect().adjusted(-2, -2, 2, 2);
    // The old area has to be repainted as well, or the card would leave a trail where it stood.
    update(now.united(_lastPainted));
    _lastPainted = now;
}

void SessionStartNotification::paintEvent(QPaintEvent *) {
    const QRectF card = cardRect();
    if (card.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(cardOpacity());
    QColor fill = kTeal;
    fill.setAlphaF(0.85f);
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(card, 20, 20);
    const QRectF icon(card.left() + kSessionStartNotificationPadding,
                      card.center().y() - kSessionStartNotificationIcon / 2,
                      kSessionStartNotificationIcon, kSessionStartNotificationIcon);
    Icons::paint(painter, Icon::autoAwesome, icon, Qt::white);
    painter.setFont(messageFont());
    painter.setPen(Qt::white);
    // What remains is the card's width less the same 64 px, which is the text width cardSize
    // allowed, so a message cut by that limit ends in an ellipsis.
    const QRectF text(icon.right() + kSessionStartNotificationGap, card.top(),
                      card.right() - kSessionStartNotificationPadding - icon.right() -
                          kSessionStartNotificationGap,
                      card.height());
    painter.drawText(
        text, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetricsF(messageFont()).elidedText(_message, Qt::ElideRight, text.width()));
}

#include "moc_session_start_notification.cpp"
