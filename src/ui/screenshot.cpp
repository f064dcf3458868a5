/*
 * Sizes a widget, shows it and grabs its pixels, running pending events between the steps so that
 * the grab sees a settled layout.
 */
#include "ui/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QWidget>

namespace {

void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace

QImage Screenshot::render(QWidget *widget, QSize size) {
    if (!widget) return {};
    if (size.height() <= 0) {
        // The provisional height lets the layout be activated at the real width before it is asked
        // for its height; the later max() turns an invalid hint of -1 into 1.
        widget->resize(size.width(), 100);
        if (QLayout *layout = widget->layout()) layout->activate();
        const int wanted = widget->hasHeightForWidth() ? widget->heightForWidth(size.width())
                                                       : widget->sizeHint().height();
        size.setHeight(std::max(1, wanted));
    }
    widget->resize(size);
    widget->show();
    settle();
    if (QLayout *layout = widget->layout()) layout->activate();
    settle();
    return widget->grab().toImage();
}

bool Screenshot::save(QWidget *widget, QSize size, const QString &path) {
    const QImage image = render(widget, size);
    if (image.isNull()) return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path);
}
