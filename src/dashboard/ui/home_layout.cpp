/*
 * Lays out child widgets by hand, with one arrange() routine per container that both measures and
 * places. Called with apply false it only returns the height for a width, which answers
 * heightForWidth() and sizeHint(); with apply true it also sets the children's geometry, on a
 * resize or a layout request. Because both uses run the same arithmetic, the promised height and
 * the real placement agree. Nested containers work through the same calls: measuring asks the
 * child's heightForWidth(), and resizing a child arranges its own children.
 */
#include "dashboard/ui/home_layout.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include "dashboard/ui/home_tokens.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"

ArrangedView::ArrangedView(QWidget *parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize ArrangedView::sizeHint() const {
    // Before the view has a width, the content width token stands in so that a height can be
    // worked out.
    const int width = this->width() > 0 ? this->width() : Tokens::Width::kContent;
    return {width, heightForWidth(width)};
}

void ArrangedView::place(QWidget *child, QRect box, int width) const {
    // Only x is mirrored, so the bounding height of 1 does not matter. Right to left, a box at x
    // 0, 100 wide, within 300 lands at x 200.
    child->setGeometry(QStyle::visualRect(layoutDirection(), QRect(0, 0, width, 1), box));
}

int ArrangedView::heightOf(const QWidget *child, int width) {
    return child->hasHeightForWidth() ? child->heightForWidth(width) : naturalSize(child).height();
}

QSize ArrangedView::naturalSize(const QWidget *child) {
    // A view of a fixed size may have no hint of its own.
    return child->sizeHint().expandedTo(child->minimumSize());
}

void ArrangedView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange(width(), true);
}

bool ArrangedView::event(QEvent *event) {
    // A child changed its hint: the height at this width may change with it.
    if (event->type() == QEvent::LayoutRequest) {
        // Tells the parent first, then places the children at the current width, since no resize
        // follows if this view's own size stays the same.
        updateGeometry();
        arrange(width(), true);
        return true;
    }
    return QWidget::event(event);
}

StackView::StackView(int maxWidth, QMargins padding, QWidget *parent)
    : ArrangedView(parent), _maxWidth(maxWidth), _padding(padding) {
    // Colours are read from the theme while painting, so a repaint is enough when it changes.
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void StackView::add(QWidget *view, int gapBefore, Fill fill) {
    view->setParent(this);
    _entries.append({view, gapBefore, fill});
    updateGeometry();
}

void StackView::setCentered(bool centered) {
    if (_centered == centered) return;
    _centered = centered;
    // Centring moves views sideways only and leaves the height alone, so the parent need not be
    // told.
    arrange(width(), true);
}

void StackView::setBackground(Background background) {
    _background = background;
    update();
}

int StackView::arrange(int width, bool apply) const {
    // With width 1200, padding 24 on both sides and a maximum of 1000, inner is 1000 and left is
    // 24 + 152 / 2 = 100. A width smaller than the padding gives 0, not a negative column.
    const int inner = std::max(0, std::min(width - _padding.left() - _padding.right(), _maxWidth));
    const int left = _padding.left() + (width - _padding.left() - _padding.right() - inner) / 2;
    int y = _padding.top();
    bool first = true;
    for (const Entry &entry : _entries) {
        // isHidden() rather than isVisible(), which is also false while a parent is not yet shown
        // and would measure the column as empty. A hidden view takes no gap either, and the first
        // one shown drops its own.
        if (entry.view->isHidden()) continue;
        if (!first) y += entry.gapBefore;
        first = false;
        int w = inner;
        if (entry.fill == Fill::Natural) w = std::min(naturalSize(entry.view).width(), inner);
        const int h = heightOf(entry.view, w);
        const int x = entry.fill == Fill::Width || !_centered ? left : left + (inner - w) / 2;
        if (apply) place(entry.view, QRect(x, y, w, h), width);
        y += h;
    }
    return y + _padding.bottom();
}

void StackView::paintEvent(QPaintEvent *) {
    if (_background == Background::None) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = Theme::current();
    switch (_background) {
        case Background::Card: {
            // The half-pixel inset keeps the one-pixel border, drawn centred on its path, wholly
            // inside the widget.
            const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            painter.setPen(QPen(theme.colors.borderSubtle, 1));
            painter.setBrush(theme.colors.surface);
            painter.drawRoundedRect(box, Tokens::Radius::kLarge, Tokens::Radius::kLarge);
            break;
        }
        case Background::Tint:
            painter.fillRect(rect(), theme.dark ? HomeTokens::kTintDark : HomeTokens::kTintLight);
            break;
        case Background::Gradient: {
            QLinearGradient diagonal(rect().topLeft(), rect().bottomRight());
            diagonal.setColorAt(0, HomeTokens::kCtaFrom);
            diagonal.setColorAt(1, HomeTokens::kCtaTo);
            painter.fillRect(rect(), diagonal);
            break;
        }
        case Background::None:
            break;
    }
}

// A cardHeight of 0 or less lets each row take the height of its highest card.
CardGrid::CardGrid(Columns columns, int gap, int cardHeight, QWidget *parent)
    : ArrangedView(parent), _columns(std::move(columns)), _gap(gap), _cardHeight(cardHeight) {}

void CardGrid::add(QWidget *card) {
    card->setParent(this);
    _cards.append(card);
    updateGeometry();
}

int CardGrid::arrange(int width, bool apply) const {
    const int columns = columnsAt(width);
    // For 3 columns and a gap of 20, width 1000 gives (1000 - 40) / 3 = 320, with cards at x 0,
    // 340 and 680. columnsAt() is at least 1, so the division is defined; a remainder stays empty
    // at the end of the row.
    const int cardWidth = std::max(0, (width - (columns - 1) * _gap) / columns);
    int y = 0;
    for (qsizetype start = 0; start < _cards.size(); start += columns) {
        // The last row may be short: 7 cards in 3 columns leave one there, at the same width as
        // the others.
        const qsizetype end = std::min<qsizetype>(start + columns, _cards.size());
        int rowHeight = _cardHeight;
        if (rowHeight <= 0)
            for (qsizetype i = start; i < end; ++i)
                rowHeight = std::max(rowHeight, heightOf(_cards.at(i), cardWidth));
        // The gap goes before every row but the first, so none trails the last and an empty grid
        // is 0 high.
        if (start > 0) y += _gap;
        if (apply)
            for (qsizetype i = start; i < end; ++i)
                place(_cards.at(i),
                      QRect(int(i - start) * (cardWidth + _gap), y, cardWidth, rowHeight), width);
        y += rowHeight;
    }
    return y;
}

#include "moc_home_layout.cpp"
