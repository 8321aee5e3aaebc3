#pragma once

#include <cstdint>

namespace tessel {

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

// Left, top, right, bottom; right and bottom exclusive.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// A rectangle from its top-left corner and its size.
inline TRect RectOfSize(int32_t left, int32_t top, int32_t width, int32_t height) {
  return TRect{left, top, left + width, top + height};
}

}  // namespace tessel
