#pragma once

#include <QAbstractScrollArea>
#include <QMargins>
#include <QPointer>
#include <functional>
#include <vector>

#include "ui/motion.h"

// A scrolling column that builds only the items near the visible part. An item's height is
// measured when it is built; items not built yet count with the average measured height, and
// the view keeps what is on screen in place when an estimate above it turns out wrong. Items
// far from the visible part are let go, so a column of thousands of items costs about what
// its visible items cost.
class LazyColumn final : public QAbstractScrollArea {
    Q_OBJECT
public:
    using Factory = std::function<QWidget *(int index)>;

    explicit LazyColumn(QWidget *parent = nullptr);
    ~LazyColumn() override;

    void setFactory(Factory factory) { _factory = std::move(factory); }
    // The column is at most this wide and centred; margins lie around it.
    void setMaxColumnWidth(int width);
    void setColumnMargins(QMargins margins);
    void setSpacing(int spacing);

    // A new list of count items: every built item is let go.
    void reset(int count);
    // A new count, rebuilding only the items for which changed answers true; items at
    // indexes that stay and did not change keep their widget.
    void update(int count, const std::function<bool(int)> &changed);

    [[nodiscard]] int count() const { return static_cast<int>(_heights.size()); }
    // The widget of an item that is built now, or none.
    [[nodiscard]] QWidget *builtItem(int index) const;
    // The item's top in the column's own coordinates (estimated while items above it are not
    // measured).
    [[nodiscard]] int itemTop(int index) const;
    [[nodiscard]] int itemHeight(int index) const;
    [[nodiscard]] int contentHeight() const;

    // Scrolls so that the item's top stands at alignment (0 top, 1 bottom) of the free room,
    // over the given time (at once with reduced motion).
    void scrollToItem(int index, qreal alignment, std::chrono::milliseconds duration);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Animation {
        int from = 0;
        int to = 0;
        qint64 startedAt = 0;
        qint64 durationMs = 0;
    };

    void relayout();
    void dropItem(int index);
    [[nodiscard]] int estimate() const;
    [[nodiscard]] int heightOf(int index) const;
    [[nodiscard]] int columnWidth() const;
    [[nodiscard]] int measure(QWidget *widget, int width) const;
    void stepAnimation();

    Factory _factory;
    std::vector<int> _heights;  // -1 while not measured
    std::vector<QPointer<QWidget>> _widgets;
    int _maxColumnWidth = QWIDGETSIZE_MAX;
    QMargins _margins;
    int _spacing = 0;
    int _measuredSum = 0;
    int _measuredCount = 0;
    bool _inLayout = false;
    Animation _animation;
    Motion::Timer _frames;
};
