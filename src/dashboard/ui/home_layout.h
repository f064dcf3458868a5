#pragma once

#include <QMargins>
#include <QWidget>
#include <functional>

#include "ui/style/app_theme.h"

// A view that places its children itself: arrange() answers the height they need at a width
// and, when asked, gives them their places (mirrored right to left). The landing page's
// bands, grids and rows are these, so a whole band's height follows its width in one pass.
class ArrangedView : public QWidget {
    Q_OBJECT
public:
    explicit ArrangedView(QWidget *parent = nullptr);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override { return arrange(width, false); }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    virtual int arrange(int width, bool apply) const = 0;
    // `box` in left-to-right terms within `width`.
    void place(QWidget *child, QRect box, int width) const;
    // A child's height at a width: its height for width when it has one, else its hint's.
    [[nodiscard]] static int heightOf(const QWidget *child, int width);
    // Its hint, at least its minimum size.
    [[nodiscard]] static QSize naturalSize(const QWidget *child);

    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
};

// Views one above the other in a column at most `maxWidth` wide, centred in the view, inside
// the padding. A view either takes the column's width or its own, centred or at the start.
class StackView : public ArrangedView {
    Q_OBJECT
public:
    enum class Fill { Width, Natural };
    enum class Background { None, Card, Tint, Gradient };

    StackView(int maxWidth, QMargins padding, QWidget *parent = nullptr);
    void add(QWidget *view, int gapBefore = 0, Fill fill = Fill::Width);
    // Views of their own width at the centre, else at the start.
    void setCentered(bool centered);
    void setBackground(Background background);
    [[nodiscard]] bool isCentered() const { return _centered; }

protected:
    int arrange(int width, bool apply) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Entry {
        QWidget *view;
        int gapBefore;
        Fill fill;
    };
    QList<Entry> _entries;
    int _maxWidth;
    QMargins _padding;
    bool _centered = true;
    Background _background = Background::None;
};

// Cards in wrapping rows of equal width: (width − (columns − 1) × gap) / columns each, the
// columns by the available width. A row is as high as its highest card, or `cardHeight`.
class CardGrid : public ArrangedView {
    Q_OBJECT
public:
    using Columns = std::function<int(int width)>;

    CardGrid(Columns columns, int gap, int cardHeight = 0, QWidget *parent = nullptr);
    void add(QWidget *card);
    [[nodiscard]] int columnsAt(int width) const { return std::max(1, _columns(width)); }

protected:
    int arrange(int width, bool apply) const override;

private:
    QList<QWidget *> _cards;
    Columns _columns;
    int _gap;
    int _cardHeight;
};
