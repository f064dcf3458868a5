/*
 * Flows child items into rows through one routine, arrange(), which both measures and applies.
 * heightForWidth() runs it without touching the items and setGeometry() runs it to place them, so
 * for one width the promised height matches the rows. sizeHint() asks for the width of a single
 * row holding everything. The layout owns its items and deletes those still in it on destruction.
 */
#include "ui/wrap_layout.h"

#include <QGuiApplication>
#include <QStyle>
#include <QWidget>

WrapLayout::WrapLayout(QWidget *parent, int spacing, bool centred)
    : QLayout(parent), _gap(spacing), _centred(centred) {
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
    while (QLayoutItem *item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem *item) { _items.append(item); }

QLayoutItem *WrapLayout::takeAt(int index) {
    if (index < 0 || index >= _items.size()) return nullptr;
    return _items.takeAt(index);
}

int WrapLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize WrapLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem *item : _items) size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize WrapLayout::sizeHint() const {
    int width = 0;
    for (const QLayoutItem *item : _items) width += item->sizeHint().width() + _gap;
    return {std::max(0, width - _gap), heightForWidth(std::max(1, width))};
}

void WrapLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect &rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    QList<QList<QLayoutItem *>> rows;
    QList<int> widths;
    int rowWidth = 0;
    for (QLayoutItem *item : _items) {
        // Hidden widgets count as empty here and take neither a place nor a gap.
        if (item->isEmpty()) continue;
        const int wanted = item->sizeHint().width();
        // With gap 8 and width 100, items 40, 40 and 30 wide give a first row of 40 + 8 + 40 = 88;
        // 88 + 8 + 30 = 126 is too wide, so the third opens a row.
        if (!rows.isEmpty() && rowWidth + _gap + wanted <= area.width()) {
            rows.last().append(item);
            rowWidth += _gap + wanted;
            widths.last() = rowWidth;
            continue;
        }
        rows.append({item});
        rowWidth = wanted;
        widths.append(rowWidth);
    }
    const Qt::LayoutDirection direction =
        parentWidget() ? parentWidget()->layoutDirection() : QGuiApplication::layoutDirection();
    int y = area.top();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        int rowHeight = 0;
        for (const QLayoutItem *item : rows[r])
            rowHeight = std::max(rowHeight, item->sizeHint().height());
        // Centred, a row 88 wide in an area of 100 starts 6 in; max() keeps an overwide row at the
        // left edge.
        int x = area.left() + (_centred ? std::max(0, (area.width() - widths[r]) / 2) : 0);
        if (apply) {
            for (QLayoutItem *item : rows[r]) {
                const QSize size = item->sizeHint();
                // An item wider than the area is narrowed to it; nothing else fits in its row.
                const QRect box(QPoint(x, y + (rowHeight - size.height()) / 2),
                                QSize(std::min(size.width(), area.width()), size.height()));
                // Right to left, rows start at the right edge.
                item->setGeometry(QStyle::visualRect(direction, area, box));
                x += size.width() + _gap;
            }
        }
        // The gap separates rows and does not follow the last one.
        y += rowHeight + (r + 1 < rows.size() ? _gap : 0);
    }
    const QMargins margins = contentsMargins();
    return y - area.top() + margins.top() + margins.bottom();
}
