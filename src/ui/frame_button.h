#pragma once

#include <QAbstractButton>
#include <functional>

#include "ui/icons.h"
#include "ui/style/app_theme.h"

class QHBoxLayout;
class QGraphicsOpacityEffect;

// An icon of the bundled icon font, coloured from the theme in force.
class FrameIcon final : public QWidget {
    Q_OBJECT
public:
    using ColorPicker = std::function<QColor(const AppTheme &)>;

    FrameIcon(Icon icon, int size, ColorPicker color, QWidget *parent = nullptr);
    void setIcon(Icon icon);
    void setColorPicker(ColorPicker color);
    [[nodiscard]] Icon icon() const { return _icon; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Icon _icon;
    ColorPicker _color;
};

// A tappable row of the frame (a sidebar destination, a menu entry, a pill, an icon button):
// child views laid out in a row, a rounded fill and border from the theme in force, and a
// pointer cursor. The children never take the taps.
class FrameButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        // Fill and border by theme and whether the pointer is over the button.
        std::function<QColor(const AppTheme &, bool hovered)> fill;
        std::function<QColor(const AppTheme &, bool hovered)> border;
        qreal radius = 12;
        QMargins padding;
        int spacing = 10;
        // A disabled button fades, unless it stands for a current choice.
        bool fadeWhenDisabled = true;
        // While it answers true the fill is on its way from one look to another (see
        // `paintCachedPicture`).
        std::function<bool()> changing;
    };

    explicit FrameButton(Look look, QWidget *parent = nullptr);

    // Adds a child view to the row.
    void add(QWidget *view, int stretch = 0, Qt::Alignment alignment = Qt::AlignVCenter);
    void addStretch();
    void setLook(Look look);
    [[nodiscard]] QHBoxLayout *row() const { return _row; }
    [[nodiscard]] bool isHovered() const { return _hovered; }

Q_SIGNALS:
    void hoveredChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void applyEnabledLook();

    Look _look;
    QHBoxLayout *_row;
    bool _hovered = false;
    bool _keyboardFocus = false;
    QGraphicsOpacityEffect *_dimmed = nullptr;
};

// The product's logo at size × size (scaled once per size and kept).
[[nodiscard]] QWidget *brandLogo(int size);

// A fill that stays transparent unless hovered, then takes the theme's soft accent.
[[nodiscard]] std::function<QColor(const AppTheme &, bool)> hoverFill();
