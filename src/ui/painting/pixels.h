#pragma once

#include <QtGlobal>

// x scaled by a / 255, the four channels of a premultiplied pixel at once, rounded as the
// raster engine rounds.
inline quint32 byteMul(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

// piece laid over under, both premultiplied.
inline quint32 sourceOver(quint32 piece, quint32 under) {
    return piece + byteMul(under, 255 - (piece >> 24));
}
