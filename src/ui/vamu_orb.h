#pragma once

#include <QColor>

#include "ui/animated_widget.h"
#include "ui/style/tokens.h"

// The brand orb: three soft circles that breathe (scale 1.0 to 1.06 and back, 2.4 s each way)
// unless still.
class VamuOrb final : public AnimatedWidget {
    Q_OBJECT
public:
    explicit VamuOrb(int size, bool still = false, QWidget *parent = nullptr);
    void setStill(bool still);
    [[nodiscard]] bool isStill() const { return _still; }
    [[nodiscard]] qreal breathScale() const;
    [[nodiscard]] QSize sizeHint() const override { return {_size, _size}; }

protected:
    [[nodiscard]] bool wantsMotion() const override { return !_still; }
    void paintEvent(QPaintEvent *event) override;

private:
    int _size;
    bool _still;
};
