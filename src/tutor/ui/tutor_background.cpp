/*
 * Fills the widget with a diagonal gradient chosen by the theme and lays two faint circles over
 * it, reading the theme at each paint so that a change needs no more than an update.
 */
#include "tutor/ui/tutor_background.h"

#include <QLinearGradient>
#include <QPainter>

#include "ui/style/theme.h"

namespace {

struct Blues {
    QColor light;
    QColor middle;
    QColor deep;
};

Blues blues(bool dark) {
    if (dark) return {QColor(0x1E, 0x40, 0xAF), QColor(0x17, 0x25, 0x54), QColor(0x0B, 0x11, 0x29)};
    return {QColor(0x60, 0xA5, 0xFA), QColor(0x25, 0x63, 0xEB), QColor(0x1E, 0x3A, 0x8A)};
}

}  // namespace

TutorBackground::TutorBackground(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tutorBackground"));
    // Qt no longer clears the widget before painting, so paintEvent has to cover every pixel; its
    // fillRect does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void TutorBackground::paintPattern(QPainter &painter, const QSizeF &size) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor white(Qt::white);
    white.setAlphaF(0.05f);
    painter.setBrush(white);
    // Centres follow the size while radii stay fixed: at 1000 x 800 they lie at (800, 160) and
    // (100, 640), and the left edge cuts off part of the larger circle.
    painter.drawEllipse(QPointF(0.8 * size.width(), 0.2 * size.height()), 100, 100);
    painter.drawEllipse(QPointF(0.1 * size.width(), 0.8 * size.height()), 150, 150);
    painter.restore();
}

void TutorBackground::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const Blues colors = blues(Theme::isDark());
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
    gradient.setColorAt(0, colors.light);
    gradient.setColorAt(0.5, colors.middle);
    gradient.setColorAt(1, colors.deep);
    painter.fillRect(rect(), gradient);
    paintPattern(painter, size());
}

#include "moc_tutor_background.cpp"
