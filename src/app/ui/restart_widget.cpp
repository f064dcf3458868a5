/*
 * Holds one child built by a factory and swaps it for a fresh one on restart; the first build in
 * the constructor does not count as a restart.
 */
#include "app/ui/restart_widget.h"

#include <QVBoxLayout>

RestartWidget::RestartWidget(ChildFactory child, QWidget *parent)
    : QWidget(parent), _factory(std::move(child)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void RestartWidget::restartApp(QWidget *context) {
    for (QWidget *widget = context; widget; widget = widget->parentWidget()) {
        if (auto *restart = qobject_cast<RestartWidget *>(widget)) {
            ++restart->_restarts;
            restart->rebuild();
            return;
        }
    }
}

void RestartWidget::rebuild() {
    if (_child) {
        // The old tree may be in the middle of the call that asked for the restart.
        QWidget *old = _child;
        layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    // The new tree is built while the old one still exists, since deleteLater waits for the event
    // loop.
    _child = _factory(this);
    layout()->addWidget(_child);
}

#include "moc_restart_widget.cpp"
