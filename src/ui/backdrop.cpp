/*
 * Climbs the parent chain, starting above the widget itself, and leaves owner untouched when no
 * ancestor is a source.
 */
#include "ui/backdrop.h"

#include <QWidget>

const BackdropSource *BackdropSource::find(const QWidget *widget, const QWidget **owner) {
    for (const QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (const auto *source = dynamic_cast<const BackdropSource *>(w)) {
            if (owner) *owner = w;
            return source;
        }
    }
    return nullptr;
}
