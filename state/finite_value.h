#pragma once

#include <cmath>
#include <cstdint>

namespace tessel {

// Doubles in a save file are outside input: NaN or an infinity would poison every sum it
// enters. Such a value takes the field's reset value instead.
inline double FiniteOr(double value, double reset) {
  return std::isfinite(value) ? value : reset;
}

// Truncation toward zero that saturates at the 32-bit range instead of failing; NaN gives 0.
inline int32_t TruncSaturated(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// A 64-bit value held to the 32-bit range.
inline int32_t SaturateInt32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// The remainder of `value` by a positive `modulus`, always in 0 .. modulus - 1.
inline int64_t PositiveMod(int64_t value, int64_t modulus) {
  const int64_t r = value % modulus;
  return r < 0 ? r + modulus : r;
}

}  // namespace tessel
