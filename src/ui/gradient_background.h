#pragma once

#include <QWidget>
#include <functional>

#include "ui/backdrop.h"
#include "ui/style/vamu_colors.h"

// A page filled with one of the theme's background gradients (picked anew on theme changes).
class GradientBackground : public QWidget, public BackdropSource {
    Q_OBJECT
public:
    using Picker = std::function<GradientToken(const VamuColors &)>;

    explicit GradientBackground(QWidget *parent = nullptr);
    GradientBackground(Picker picker, QWidget *parent = nullptr);

    void paintBackdrop(QPainter &painter, const QRect &area) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Picker _picker;
};
