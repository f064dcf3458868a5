#include "ui/thin_scroll_bar.h"

#include <QScrollBar>

using namespace Qt::StringLiterals;

void useThinScrollBar(QScrollBar &bar) {
    static const QString style =
        u"QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 0; }"
        u"QScrollBar::handle:vertical { background: rgba(120, 120, 150, 0.45); border-radius: 4px;"
        u" min-height: 32px; }"
        u"QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        u"QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"_s;
    bar.setStyleSheet(style);
}
