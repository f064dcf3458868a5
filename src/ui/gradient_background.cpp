#include "ui/gradient_background.h"

#include <QPaintEvent>
#include <QPainter>

#include "ui/style/theme.h"

GradientBackground::GradientBackground(QWidget *parent)
    : GradientBackground([](const VamuColors &c) { return c.backgroundGradient; }, parent) {}

GradientBackground::GradientBackground(Picker picker, QWidget *parent)
    : QWidget(parent), _picker(std::move(picker)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void GradientBackground::paintBackdrop(QPainter &painter, const QRect &area) const {
    painter.fillRect(area, _picker(Theme::colors()).brushFor(QRectF(rect())));
}

void GradientBackground::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    paintBackdrop(painter, event->rect());
}

#include "moc_gradient_background.cpp"
