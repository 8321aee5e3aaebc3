#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tessel {

// Integer helpers of map positions: saved and scripted coordinates can be any 32-bit value,
// so sums are formed in 64 bits and brought back without overflow.

// The value held to the 32-bit range.
inline int32_t SaturatedInt(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The remainder in 0 .. n - 1 also for a negative value; the value itself when n <= 0.
inline int64_t PositiveMod(int64_t value, int64_t n) {
  if (n <= 0) return value;
  const int64_t r = value % n;
  return r < 0 ? r + n : r;
}

}  // namespace tessel
