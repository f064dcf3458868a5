#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QSize>
#include <QString>

class QLabel;

// The text of a plain label drawn as the label itself draws it, once per text, font, colour,
// size and settings, and copied on the paints after: a label lays its text out again on every
// paint, which scrolling, hovering, animations and a change of language back and forth would
// redo on every frame.
class LabelPicture {
public:
    // Paints the label's text. False, having painted nothing, for a label whose painting this
    // does not take on (rich or selectable text, a picture, a margin, an indent, a frame, a
    // mnemonic for a buddy): the caller leaves it to the label.
    bool paint(QLabel &label);
    // Forgets the pictures: a hidden label need not keep them.
    void drop() {
        for (Kept &kept : _kept) kept = {};
    }

private:
    struct Inputs {
        QString text;
        QFont font;
        QColor colour;
        QSize size;
        qreal ratio = 1;
        Qt::Alignment alignment;
        bool wrap = false;
        bool enabled = true;
        bool operator==(const Inputs &) const = default;
    };
    struct Kept {
        Inputs drawn;
        QPixmap picture;
    };
    // The last two: a label that goes back and forth between two texts or colours (a change of
    // language and back, a hovered look, a toggled state) draws each once.
    Kept _kept[2];
    int _latest = 0;
};
