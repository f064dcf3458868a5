/*
 * Draws the row of page dots and holds the pager that shows a single detail view at a time.
 * Neither widget changes page by itself: a tap, key or swipe is turned into a page number and
 * handed to onPageChosen or onPageChanged. The position moves when the owner answers with setPages
 * on the dots or showPage on the pager. Dot painting, hit testing and currentDotRect share one
 * geometry, so a change to a dot size or gap must hold for all three.
 */
#include "vocabulary/ui/vocabulary_pager.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/slot_guard.h"
#include "ui/style/tokens.h"
#include "ui/style/vamu_colors.h"
#include "vocabulary/ui/vocabulary_style.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kDot = 8;
constexpr int kCurrentDot = 24;
constexpr int kDotGap = 6;
constexpr int kDotsHeight = 16;

}  // namespace

VocabularyPageDots::VocabularyPageDots(bool dark, QWidget *parent) : QWidget(parent), _dark(dark) {
    setObjectName(u"pageDots"_s);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(kDotsHeight);
}

// Neither value is clamped here. The accessible name counts from one, so setPages(5, 1) reads "2 /
// 5".
void VocabularyPageDots::setPages(int count, int current) {
    _count = count;
    _current = current;
    setMinimumWidth(contentWidth());
    setAccessibleName(QString::number(current + 1) + u" / " + QString::number(count));
    updateGeometry();
    update();
}

int VocabularyPageDots::contentWidth() const {
    if (_count <= 0) return 0;
    // The other dots take 8 + 6 = 14 pixels each and the current one takes 24, so five pages need
    // 4 * 14 + 24 = 80.
    return (_count - 1) * (kDot + kDotGap) + kCurrentDot;
}

// Centres the row, but never starts left of zero when the widget is narrower than its dots.
int VocabularyPageDots::leftOffset() const { return std::max(0, (width() - contentWidth()) / 2); }

QSize VocabularyPageDots::sizeHint() const { return {contentWidth(), kDotsHeight}; }

QRect VocabularyPageDots::currentDotRect() const {
    // Dots before the current one are all small, so plain steps give its left edge.
    return {leftOffset() + _current * (kDot + kDotGap), 0, kCurrentDot, kDotsHeight};
}

void VocabularyPageDots::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int step = kDot + kDotGap;
    const int left = leftOffset();
    // Only the dots in the exposed strip: a pager of thousands of words stays cheap.
    const int first = std::max(0, (event->rect().left() - left) / step - 1);
    // The range is one dot wider on both sides because dots after the current one sit 16 pixels
    // further right than i * step says.
    const int last = std::min(_count - 1, (event->rect().right() - left) / step + 1);
    const qreal y = (kDotsHeight - kDot) / 2.0;
    for (int i = first; i <= last; ++i) {
        qreal x = left + i * step;
        if (i > _current) x += kCurrentDot - kDot;
        if (i == _current) {
            painter.setBrush(VocabularyStyle::kIndigo);
            painter.drawRoundedRect(QRectF(x, y, kCurrentDot, kDot), kDot / 2.0, kDot / 2.0);
        } else {
            painter.setBrush(VocabularyStyle::mutedText(_dark).lighter(_dark ? 100 : 130));
            painter.drawEllipse(QRectF(x, y, kDot, kDot));
        }
    }
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(VocabularyStyle::kIndigo, 1.5));
        painter.drawRoundedRect(currentDotRect().adjusted(-3, 1, 3, -1), 6, 6);
    }
}

void VocabularyPageDots::mousePressEvent(QMouseEvent *event) {
    guardSlot(u"VocabularyWidget", [&] {
        const int step = kDot + kDotGap;
        const int x = static_cast<int>(event->position().x()) - leftOffset();
        if (x < 0 || _count <= 0) return;
        int page = x / step;
        // Past the current dot the extra 16 pixels are taken off before dividing. With page 2
        // current, x = 70 gives 5 at first, then (70 - 16) / 14 = 3. The max keeps a tap on the
        // right part of the long dot on the current page.
        if (page > _current) page = std::max(_current, (x - (kCurrentDot - kDot)) / step);
        page = std::clamp(page, 0, _count - 1);
        if (page != _current && onPageChosen) onPageChosen(page);
    });
}

void VocabularyPageDots::keyPressEvent(QKeyEvent *event) {
    const int delta = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (delta == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    guardSlot(u"VocabularyWidget", [&] {
        // The inner max keeps the upper bound from falling below zero with no pages, which
        // std::clamp does not allow.
        const int page = std::clamp(_current + delta, 0, std::max(0, _count - 1));
        if (page != _current && onPageChosen) onPageChosen(page);
    });
}

VocabularyDetailPager::VocabularyDetailPager(MakePage makePage, QWidget *parent)
    : QWidget(parent), _makePage(std::move(makePage)) {
    setObjectName(u"detailPager"_s);
    setFocusPolicy(Qt::ClickFocus);
}

void VocabularyDetailPager::showPage(int count, int page) {
    _count = count;
    // The count is stored before this return, so a changed total still limits turnTo while the
    // view stays.
    if (page == _page && _view) return;
    _page = page;
    if (_view) {
        _view->hide();
        _view->setParent(nullptr);
        // Deletion is deferred because this call can come from an event of a widget inside the old
        // view.
        _view->deleteLater();
        _view = nullptr;
    }
    // An out-of-range page leaves the pager empty, with _page holding that number.
    if (page < 0 || page >= count) return;
    _view = _makePage(page);
    _view->setParent(this);
    _view->setGeometry(rect());
    watch(_view);
    _view->show();
}

void VocabularyDetailPager::watch(QWidget *widget) {
    widget->installEventFilter(this);
    // Mouse events go to the innermost widget, so the filter must sit on the descendants too, as
    // they exist at this moment.
    for (QWidget *child : widget->findChildren<QWidget *>()) child->installEventFilter(this);
}

void VocabularyDetailPager::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (_view) _view->setGeometry(rect());
}

void VocabularyDetailPager::turnTo(int page) {
    if (page < 0 || page >= _count || page == _page) return;
    if (onPageChanged) onPageChanged(page);
}

bool VocabularyDetailPager::eventFilter(QObject *watched, QEvent *event) {
    // A horizontal drag anywhere on the page turns it; taps still reach the buttons.
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Global coordinates keep press and release comparable whichever widget reports them.
            _pressedAt = static_cast<QMouseEvent *>(event)->globalPosition();
            break;
        case QEvent::MouseButtonRelease:
            if (_pressedAt) {
                const QPointF moved =
                    static_cast<QMouseEvent *>(event)->globalPosition() - *_pressedAt;
                _pressedAt.reset();
                // A move of (-80, 30) turns to the next page; (-80, 90) is mostly vertical and
                // does not.
                if (std::abs(moved.x()) >= kSwipeDistance &&
                    std::abs(moved.x()) > std::abs(moved.y())) {
                    const int delta = moved.x() < 0 ? 1 : -1;
                    guardSlot(u"VocabularyWidget", [&] { turnTo(_page + delta); });
                    // The release is swallowed so that a swipe begun on a button does not click
                    // it.
                    return true;
                }
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void VocabularyDetailPager::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        const int delta = event->key() == Qt::Key_Left ? -1 : 1;
        guardSlot(u"VocabularyWidget", [&] { turnTo(_page + delta); });
        return;
    }
    QWidget::keyPressEvent(event);
}

#include "moc_vocabulary_pager.cpp"
