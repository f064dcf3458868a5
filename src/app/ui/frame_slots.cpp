#include "app/ui/frame_slots.h"

FrameSlots appFrameSlots() { return {}; }
