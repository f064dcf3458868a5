#pragma once

#include <ostream>

#include "roadmap/celebration/celebration_event.h"

// How a failing expectation shows a celebration: in its own words rather than as bytes.
inline void PrintTo(const CelebrationEvent &event, std::ostream *out) {
    *out << event.toString().toStdString();
}
