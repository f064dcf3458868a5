/*
 * Lays a widget over a whole window and moves a panel in and out on it. open() and close() send
 * one tween towards 1 or 0, and each value it emits places the panel again and repaints the scrim.
 * When the tween finishes while _closing is set, finishClose() hides the overlay, schedules its
 * deletion and calls the closing callback. An event filter on the window keeps the overlay at the
 * window's size.
 */
#include "ui/window_overlay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include "core/slot_guard.h"
#include "ui/glass_container.h"
#include "ui/painting/box_shadow.h"
#include "ui/style/frame_tokens.h"
#include "ui/style/tokens.h"
#include "ui/tween.h"

namespace {

std::chrono::milliseconds durationFor(WindowOverlay::Placement placement) {
    switch (placement) {
        case WindowOverlay::Placement::Anchored:
            return FrameTokens::Menu::kFade;
        case WindowOverlay::Placement::EndDrawer:
            return FrameTokens::Drawer::kSlide;
        case WindowOverlay::Placement::BottomSheet:
            return FrameTokens::Sheet::kSlide;
        case WindowOverlay::Placement::Full:
            break;
    }
    return FrameTokens::Menu::kFade;
}

}  // namespace

WindowOverlay::WindowOverlay(QWidget *context, Placement placement, GlassContainer *panel)
    : QWidget(context->window()),
      _context(context),
      _placement(placement),
      _panel(panel),
      _progress(new Tween(0, QEasingCurve::OutCubic, this)) {
    setObjectName(QStringLiteral("windowOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    hide();
    if (_panel) _panel->setParent(this);
    parentWidget()->installEventFilter(this);
    // A view that goes takes what it opened with it.
    connect(context, &QObject::destroyed, this, [this] {
        // Deletion waits for the event loop; the flag keeps openOn() from listing the overlay
        // until then.
        _closing = true;
        deleteLater();
    });
    connect(_progress, &Tween::valueChanged, this, [this] {
        placePanel();
        update();
    });
    connect(_progress, &Tween::finished, this, [this] {
        if (_closing) finishClose();
    });
}

WindowOverlay::~WindowOverlay() {
    if (parentWidget()) parentWidget()->removeEventFilter(this);
}

// Nothing moves yet: the anchor is read the next time placePanel() runs.
void WindowOverlay::setAnchor(const QRect &anchorInWindow) { _anchor = anchorInWindow; }

qreal WindowOverlay::progress() const { return _progress->value(); }

QList<WindowOverlay *> WindowOverlay::openOn(const QWidget *widget) {
    QList<WindowOverlay *> open;
    if (!widget) return open;
    // Overlays are direct children of their window, so deeper levels need no search. One that is
    // fading out is still a child and is left out by its flag.
    for (WindowOverlay *overlay :
         widget->window()->findChildren<WindowOverlay *>(QString(), Qt::FindDirectChildrenOnly))
        if (!overlay->_closing) open.append(overlay);
    return open;
}

WindowOverlay *WindowOverlay::containing(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *overlay = qobject_cast<WindowOverlay *>(const_cast<QWidget *>(w))) return overlay;
    return nullptr;
}

void WindowOverlay::open() {
    // placePanel() measures against rect(), so the overlay has to take the window's size before it
    // is called.
    setGeometry(parentWidget()->rect());
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
    placePanel();
    _progress->animateTo(1, durationFor(_placement));
}

void WindowOverlay::close() {
    if (_closing) return;
    _closing = true;
    // The way back starts from the current progress, so closing during the opening does not jump.
    // If the progress is still 0 or motion is reduced, the tween finishes at once and
    // finishClose() runs inside this call.
    _progress->animateTo(0, durationFor(_placement));
}

void WindowOverlay::finishClose() {
    hide();
    // This runs inside a signal of the tween, a child of the overlay, so deleting at once would
    // destroy the sender while it is still emitting.
    deleteLater();
    // The callback is taken out of the member before it is called, so it can run only once.
    if (auto onClosed = std::exchange(_onClosed, {})) guardSlot(u"Frame", onClosed);
}

void WindowOverlay::setCardGeometry(const QRect &card) {
    // The card is the visible surface; the panel widget is larger by its shadow and margin. With
    // 20 on every side, a card of 300x200 at (50, 60) gives a panel of 340x240 at (30, 40).
    const QMargins outer =
        BoxShadow::bleed(_panel->resolvedShadows()).toMargins() + _panel->look().margin;
    _panel->setGeometry(card + outer);
}

void WindowOverlay::placePanel() {
    if (!_panel) return;
    const QRect area = rect();
    const qreal t = progress();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QMargins outer =
        BoxShadow::bleed(_panel->resolvedShadows()).toMargins() + _panel->look().margin;
    const auto cardHeightFor = [&](int width) {
        // heightForWidth() speaks of the whole panel, so the outer margins are added to the width
        // before asking and taken off the height afterwards.
        const int whole = width + outer.left() + outer.right();
        const int wanted = _panel->hasHeightForWidth() ? _panel->heightForWidth(whole)
                                                       : _panel->sizeHint().height();
        return wanted - outer.top() - outer.bottom();
    };
    switch (_placement) {
        case Placement::Anchored: {
            // The menu is as wide as the largest of its anchor, the minimum and its natural width,
            // but no wider than the window.
            const int natural = _panel->sizeHint().width() - outer.left() - outer.right();
            const int width = std::min(
                std::max({_anchor.width(), FrameTokens::Menu::kMinWidth, natural}), area.width());
            const int height = std::min(cardHeightFor(width), area.height());
            // QRect::right() is the last pixel inside, hence the + 1 to line up the right edges;
            // bottom() below needs the same.
            int x = rtl ? _anchor.right() - width + 1 : _anchor.left();
            x = std::clamp(x, 0, std::max(0, area.width() - width));
            int y = _anchor.bottom() + 1 + FrameTokens::Menu::kGap;
            // A menu that would run past the bottom is moved up, even over its anchor, rather than
            // shortened.
            if (y + height > area.height()) y = std::max(0, area.height() - height);
            setCardGeometry({x, y, width, height});
            break;
        }
        case Placement::EndDrawer: {
            const int width = std::min(FrameTokens::Drawer::kWidth, area.width());
            // The travel includes the outer margin so that the shadow is out of sight too: with a
            // width of 300 and a margin of 20, the card is shifted by 320 at progress 0 and by 160
            // at 0.5.
            const int hidden = qRound((width + outer.left()) * (1 - t));
            const int x = rtl ? -hidden : area.width() - width + hidden;
            setCardGeometry({x, 0, width, area.height()});
            break;
        }
        case Placement::BottomSheet: {
            const int width = std::min(FrameTokens::Sheet::kMaxWidth, area.width());
            // The bottom corners sit below the window's edge (the sheet pads its content
            // for them).
            const int sunk = qRound(FrameTokens::Sheet::kRadius);
            const int height = std::min(cardHeightFor(width), area.height() + sunk);
            // In a window 800 high, a sheet of 420 with 20 sunk starts at y = 800, is at 600
            // halfway and rests at 400, ending 20 below the edge.
            const int y = area.height() - qRound((height - sunk) * t);
            setCardGeometry({(area.width() - width) / 2, y, width, height});
            break;
        }
        case Placement::Full:
            _panel->setGeometry(area);
            break;
    }
    // Qt hides a widget when setParent() is called on it, so the panel has to be shown explicitly.
    _panel->show();
}

void WindowOverlay::paintEvent(QPaintEvent *) {
    if (_scrimOpacity <= 0) return;
    QPainter painter(this);
    QColor scrim = Tokens::kBlack;
    // The scrim darkens and clears in step with the panel's movement.
    scrim.setAlphaF(static_cast<float>(_scrimOpacity * progress()));
    painter.fillRect(rect(), scrim);
}

void WindowOverlay::mousePressEvent(QMouseEvent *event) {
    // Accepted even when the overlay cannot be dismissed, so that the press does not travel on to
    // the window.
    event->accept();
    guardSlot(u"Frame", [&] {
        // The panel's geometry includes its shadow and margin, so a press there does not close the
        // overlay.
        if (_dismissible && (!_panel || !_panel->geometry().contains(event->position().toPoint())))
            close();
    });
}

void WindowOverlay::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && _dismissible) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool WindowOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // No layout manages the overlay, so it has to follow the window's size here, and the panel
        // is then placed for the new area.
        setGeometry(parentWidget()->rect());
        placePanel();
    }
    return QWidget::eventFilter(watched, event);
}

#include "moc_window_overlay.cpp"
