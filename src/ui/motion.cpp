#include "ui/motion.h"

#include <atomic>

namespace {
std::atomic<bool> gReduced{false};
}

void Motion::setReduced(bool reduced) { gReduced = reduced; }

bool Motion::reduced() { return gReduced; }

std::chrono::milliseconds Motion::duration(std::chrono::milliseconds nominal) {
    return gReduced ? std::chrono::milliseconds(0) : nominal;
}
