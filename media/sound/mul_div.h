#pragma once

#include <cstdint>

namespace tessel {

// a * b / c to the nearest integer, halves away from zero; -1 when c is 0 (the fades' rule).
inline int64_t MulDiv(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return -1;
  const int64_t n = a * b;
  int64_t q = n / c;
  const int64_t r = n % c;
  if (2 * (r < 0 ? -r : r) >= (c < 0 ? -c : c)) q += ((n < 0) != (c < 0)) ? -1 : 1;
  return q;
}

}  // namespace tessel
