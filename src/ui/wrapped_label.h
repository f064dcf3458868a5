#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>

#include "ui/heights_by_width.h"

// A label that keeps the heights it found for its last few widths. A layout pass asks for the
// same widths in turn, and the layouts of a page being built forget their own answers each time
// a widget is added: each question laid the whole text out again (a wrapped label was asked
// about four times for each width it met).
class WrappedLabel : public QLabel {
public:
    using QLabel::QLabel;

    [[nodiscard]] int heightForWidth(int width) const override;

private:
    // What the heights hold for; any of it may be set anew at any time.
    struct Measured {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = -1;
        Qt::Alignment alignment;
        Qt::TextFormat format = Qt::AutoText;
        bool wrap = false;
        bool operator==(const Measured &) const = default;
    };

    mutable HeightsByWidth<8> _heights;
    mutable Measured _measured;
};
