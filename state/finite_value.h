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

// a + b and a - b held to the 32-bit range: positions and running totals that a save or a
// script may have pushed to the edge stay there instead of wrapping.
inline int32_t SaturatingAdd(int32_t a, int32_t b) {
  return SaturateInt32(int64_t{a} + b);
}
inline int32_t SaturatingSub(int32_t a, int32_t b) {
  return SaturateInt32(int64_t{a} - b);
}

// Moves `value` toward `target` by an equal share of each of the `framesLeft` frames of a
// gradual change still to come and this one; with none left (or a negative count from a
// save) it lands on the target.
inline void Approach(double& value, double target, int32_t framesLeft) {
  if (framesLeft <= 0)
    value = target;
  else
    value += (target - value) / (static_cast<double>(framesLeft) + 1);
}

// The remainder of `value` by a positive `modulus`, always in 0 .. modulus - 1.
inline int64_t PositiveMod(int64_t value, int64_t modulus) {
  const int64_t r = value % modulus;
  return r < 0 ? r + modulus : r;
}

}  // namespace tessel
