/*
 * Reuses earlier height answers for as long as every label property they depend on still has the
 * same value.
 */
#include "ui/wrapped_label.h"

int WrappedLabel::heightForWidth(int width) const {
    Measured now{text(),   font(),      contentsMargins(), margin(),
                 indent(), alignment(), textFormat(),      wordWrap()};
    if (now != _measured) {
        _measured = std::move(now);
        _heights.clear();
    }
    return _heights.at(width, [&] { return QLabel::heightForWidth(width); });
}
