#pragma once

#include <cstdint>

#include "platform/video_device.h"

namespace tessel::playtest {

// The 64-bit FNV-1a hash of a board's RGB565 pixels, rows top down, each pixel low byte
// first; nothing else (no size) enters it.
uint64_t BoardHash(const TVideoLayer& board);

}  // namespace tessel::playtest
