#pragma once

#include <cmath>
#include <cstdint>

#include "platform/exception.h"

namespace tessel {

// Nearest integer, ties to even: the one rounding rule wherever a fraction becomes an
// integer. Values outside the 32-bit range saturate; NaN gives 0.
inline int32_t RoundEven(double value) {
  if (std::isnan(value)) return 0;
  const double r = std::nearbyint(value);  // default FP environment rounds ties to even
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(r);
}

// Truncation toward zero of a value that must fit 32 bits; raises when it does not.
inline int32_t TruncChecked(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) throw Exception("Invalid floating point operation");
  return static_cast<int32_t>(value);
}

// Lo when value < lo; else hi when value > hi; else value.
inline int32_t ClampInt(int32_t value, int32_t lo, int32_t hi) {
  if (value < lo) return lo;
  if (value > hi) return hi;
  return value;
}

}  // namespace tessel
