#pragma once

#include <array>
#include <cstddef>

// The heights a wrapped text found for its last few widths. A layout pass asks for the same
// widths in turn, and each new width lays the whole text out again; the owner clears them when
// what the heights depend on changes.
template <std::size_t Widths>
class HeightsByWidth {
public:
    // The height known for width, else the one measure() finds, kept in place of the oldest.
    template <typename Measure>
    int at(int width, Measure &&measure) {
        for (const HeightAt &known : _heights)
            if (known.width == width) return known.height;
        const int height = measure();
        _heights[_next++ % _heights.size()] = {width, height};
        return height;
    }
    void clear() { _heights.fill({}); }

private:
    struct HeightAt {
        int width = -1;
        int height = 0;
    };
    std::array<HeightAt, Widths> _heights;
    std::size_t _next = 0;
};
