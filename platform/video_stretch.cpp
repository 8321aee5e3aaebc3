/*
 * Scales a layer by picking one source pixel for each visible target pixel, after cutting the
 * destination down to the target's bounds.
 */
#include "platform/video_stretch.h"

#include <algorithm>
#include <vector>

namespace tessel {

void StretchLayer(const TVideoLayer& layer, uint16_t* target, int32_t targetStride,
                  int32_t targetWidth, int32_t targetHeight) {
  const TRect& dest = layer.Dest;
  const int32_t dw = dest.Width();
  const int32_t dh = dest.Height();
  // Empty sides are refused here, which also keeps dw and dh from being zero divisors below.
  if (!layer.Pixels || !target || layer.Width <= 0 || layer.Height <= 0 || dw <= 0 || dh <= 0)
    return;
  const int32_t x0 = std::max(dest.Left, 0);
  const int32_t x1 = std::min(dest.Right, targetWidth);
  const int32_t y0 = std::max(dest.Top, 0);
  const int32_t y1 = std::min(dest.Bottom, targetHeight);
  if (x0 >= x1 || y0 >= y1) return;
  // The source column of every target column, worked out once for all rows.
  std::vector<int32_t> columns(static_cast<size_t>(x1 - x0));
  for (int32_t x = x0; x < x1; ++x)
    columns[x - x0] = static_cast<int32_t>(static_cast<int64_t>(x - dest.Left) * layer.Width / dw);
  for (int32_t y = y0; y < y1; ++y) {
    const int64_t sy = static_cast<int64_t>(y - dest.Top) * layer.Height / dh;
    const uint16_t* source = layer.Pixels + sy * layer.Stride;
    uint16_t* row = target + static_cast<int64_t>(y) * targetStride + x0;
    for (size_t i = 0; i < columns.size(); ++i) row[i] = source[columns[i]];
  }
}

}  // namespace tessel
