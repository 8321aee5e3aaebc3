#pragma once

#include <cstdint>

namespace tessel {

// `value` held to the 32-bit range: a position or size pushed past the limits (by data
// near them) stays far off any board instead of wrapping round.
inline int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(value < INT32_MIN   ? INT32_MIN
                              : value > INT32_MAX ? INT32_MAX
                                                  : value);
}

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
  // Held to the 32-bit range when the corners lie further apart.
  int32_t Width() const { return Clamp32(int64_t{Right} - Left); }
  int32_t Height() const { return Clamp32(int64_t{Bottom} - Top); }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// A rectangle from its top-left corner and its size; a corner beyond the 32-bit range is
// held to it.
inline TRect RectOfSize(int32_t left, int32_t top, int32_t width, int32_t height) {
  return TRect{left, top, Clamp32(int64_t{left} + width), Clamp32(int64_t{top} + height)};
}

}  // namespace tessel
