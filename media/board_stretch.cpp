/*
 * Scales a block of 16-bit pixels from one board to another in integer arithmetic. The destination
 * is clipped to the target first, then a table of source columns is filled, and each row picks its
 * source line and copies through that table.
 */
#include "media/board_stretch.h"

#include <algorithm>
#include <vector>

namespace tessel {

void StretchBoard(TVellumBoard& target, const TRect& destRect, const TVellumBoard& source,
                  const TRect& sourceRect) {
  const int64_t srcWidth = int64_t{sourceRect.Right} - sourceRect.Left;
  const int64_t srcHeight = int64_t{sourceRect.Bottom} - sourceRect.Top;
  const int64_t dstWidth = int64_t{destRect.Right} - destRect.Left;
  const int64_t dstHeight = int64_t{destRect.Bottom} - destRect.Top;
  if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return;
  // The clamps below need an upper bound of at least 0, and side - 1 would be -1 for an empty
  // source.
  if (source.GetWidth() <= 0 || source.GetHeight() <= 0) return;

  const int32_t x0 = static_cast<int32_t>(std::max<int64_t>(destRect.Left, 0));
  const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(destRect.Right, target.GetWidth()));
  const int32_t y0 = static_cast<int32_t>(std::max<int64_t>(destRect.Top, 0));
  const int32_t y1 = static_cast<int32_t>(std::min<int64_t>(destRect.Bottom, target.GetHeight()));
  if (x0 >= x1 || y0 >= y1) return;

  // The source column of every destination column, worked out once for all rows.
  std::vector<int32_t> columns(static_cast<size_t>(x1 - x0));
  for (int32_t x = x0; x < x1; ++x) {
    // Measured from the unclipped left edge, so clipping keeps the scale: source columns 0..2
    // stretched onto -2..2 give x = 0 the column 2 * 2 / 4 = 1.
    const int64_t sx = sourceRect.Left + (x - int64_t{destRect.Left}) * srcWidth / dstWidth;
    columns[static_cast<size_t>(x - x0)] =
        static_cast<int32_t>(std::clamp<int64_t>(sx, 0, source.GetWidth() - 1));
  }
  for (int32_t y = y0; y < y1; ++y) {
    const int64_t sy = sourceRect.Top + (y - int64_t{destRect.Top}) * srcHeight / dstHeight;
    const uint16_t* from =
        source.ScanLine(static_cast<int32_t>(std::clamp<int64_t>(sy, 0, source.GetHeight() - 1)));
    uint16_t* to = target.ScanLine(y);
    for (int32_t x = x0; x < x1; ++x) to[x] = from[columns[static_cast<size_t>(x - x0)]];
  }
}

}  // namespace tessel
