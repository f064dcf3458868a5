#pragma once

#include <QColor>

#include "ui/animated_widget.h"
#include "ui/style/tokens.h"

// Two arcs turning in opposite directions around a pulsing dot; one turn every 2 s.
class StylishSpinner final : public AnimatedWidget {
    Q_OBJECT
public:
    explicit StylishSpinner(int size = Tokens::Spinner::kLoadingViewSize,
                            QColor primary = Tokens::kBrandIndigo,
                            QColor secondary = Tokens::kViolet, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {_size, _size}; }
    // The controller's value, 0 to 1.
    [[nodiscard]] qreal phase() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _size;
    QColor _primary;
    QColor _secondary;
};
