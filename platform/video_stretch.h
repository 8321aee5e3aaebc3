#pragma once

#include <cstdint>

#include "platform/video_device.h"

namespace tessel {

// Draws `layer` nearest-neighbour into its Dest rectangle of an RGB565 target of
// targetWidth x targetHeight pixels whose rows are `targetStride` pixels apart; the parts
// outside the target are cut off. A layer without pixels or with an empty side draws
// nothing.
void StretchLayer(const TVideoLayer& layer, uint16_t* target, int32_t targetStride,
                  int32_t targetWidth, int32_t targetHeight);

}  // namespace tessel
