/*
 * Keeps two drawn pictures of a label's text, each with the inputs it was drawn from, and copies
 * one onto the label at each paint. A picture is drawn again only when neither set of inputs
 * equals the present one.
 */
#include "ui/label_picture.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

bool LabelPicture::paint(QLabel &label) {
    constexpr Qt::TextInteractionFlags kSelectable =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    if (label.textFormat() != Qt::PlainText || !label.pixmap().isNull() || label.buddy() ||
        (label.textInteractionFlags() & kSelectable) || label.margin() != 0 || label.indent() > 0 ||
        label.frameWidth() != 0)
        return false;
    // The palette as the label's own painting takes it (the window's active state included).
    QStyleOption option;
    option.initFrom(&label);
    const Inputs now{label.text(),
                     label.font(),
                     option.palette.color(label.foregroundRole()),
                     label.size(),
                     label.devicePixelRatioF(),
                     label.alignment(),
                     label.wordWrap(),
                     label.isEnabled()};
    // Nothing to draw, and a pixmap of no size would be null, which marks an unused slot here.
    if (now.size.isEmpty()) return true;
    if (_kept[_latest].picture.isNull() || !(_kept[_latest].drawn == now)) {
        // The slot not shown last is checked, then overwritten. With texts A, B, A, the third
        // paint only switches slots; a text C after that replaces B.
        const int other = 1 - _latest;
        if (_kept[other].picture.isNull() || !(_kept[other].drawn == now)) {
            Kept &kept = _kept[other];
            kept.drawn = now;
            // In device pixels: a label of 100 by 20 at ratio 1.5 gets 150 by 30, and the ratio
            // set next lets the text be drawn in the label's own coordinates.
            kept.picture = QPixmap(now.size * now.ratio);
            kept.picture.setDevicePixelRatio(now.ratio);
            kept.picture.fill(Qt::transparent);
            QPainter still(&kept.picture);
            still.setFont(now.font);
            // As a label draws plain text: aligned by the text's own direction.
            const Qt::LayoutDirection direction =
                now.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
            int flags = static_cast<int>(QStyle::visualAlignment(direction, now.alignment)) |
                        (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight
                                                      : Qt::TextForceRightToLeft);
            if (now.wrap) flags |= Qt::TextWordWrap;
            label.style()->drawItemText(&still, label.contentsRect(), flags, option.palette,
                                        now.enabled, now.text, label.foregroundRole());
            still.end();
        }
        _latest = other;
    }
    QPainter painter(&label);
    painter.drawPixmap(0, 0, _kept[_latest].picture);
    return true;
}
