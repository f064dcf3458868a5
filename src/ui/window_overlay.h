#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class GlassContainer;
class Tween;

// A layer over the whole window, above the pages, for the frame's menus, side menu, sheets and
// tours. It follows the window's size, goes away with the view that opened it, and is part of
// the window (so it shows in a grab of the window and in tests like any other widget).
class WindowOverlay : public QWidget {
    Q_OBJECT
public:
    enum class Placement {
        Anchored,     // a popup below an anchor rectangle
        EndDrawer,    // full height at the trailing edge
        BottomSheet,  // at the bottom, centred
        Full,         // the panel fills the window
    };

    // The overlay lives on context's window and shows panel, a card whose shadows may reach
    // outside the box it is given; it is not shown until open().
    WindowOverlay(QWidget *context, Placement placement, GlassContainer *panel);
    ~WindowOverlay() override;

    // A popup's anchor (in window coordinates): left and right edges of the panel, and the top
    // edge below which it opens.
    void setAnchor(const QRect &anchorInWindow);
    // Whether a tap outside the panel and Escape close it (true unless told otherwise).
    void setDismissible(bool dismissible) { _dismissible = dismissible; }
    // How much the window behind is dimmed (0 for none).
    void setScrimOpacity(qreal opacity) { _scrimOpacity = opacity; }
    void setOnClosed(std::function<void()> onClosed) { _onClosed = std::move(onClosed); }

    void open();
    // Animates out and deletes itself; runs the closed action once.
    void close();
    [[nodiscard]] bool isClosing() const { return _closing; }
    // Places the panel again, after its card changed its height.
    void updatePlacement() { placePanel(); }
    [[nodiscard]] GlassContainer *panel() const { return _panel; }
    // The view that opened it.
    [[nodiscard]] QWidget *context() const { return _context; }

    // The overlays open on widget's window, oldest first.
    [[nodiscard]] static QList<WindowOverlay *> openOn(const QWidget *widget);
    // The nearest overlay that holds widget; none when widget is not in one.
    [[nodiscard]] static WindowOverlay *containing(const QWidget *widget);

protected:
    // 0 (closed) to 1 (open).
    [[nodiscard]] qreal progress() const;
    virtual void placePanel();
    // Gives the panel's card this box (its shadows around it).
    void setCardGeometry(const QRect &card);
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finishClose();

    QPointer<QWidget> _context;
    Placement _placement;
    GlassContainer *_panel;
    QRect _anchor;
    bool _dismissible = true;
    bool _closing = false;
    qreal _scrimOpacity = 0;
    Tween *_progress;
    std::function<void()> _onClosed;
};
