#pragma once

#include <array>
#include <cstdint>

namespace tessel {

// Angles are bytes: 256 steps per full turn. Entry i of the tables is sin(i x pi / 128)
// and cos(i x pi / 128).

// Fills both tables; the first call of TableSin or TableCos does it too, so calling this
// at start-up only moves the work there.
void BuildSinCosTables();

const std::array<double, 256>& SinTable();
const std::array<double, 256>& CosTable();

// The table entry of the angle taken modulo 256 (negative angles too).
inline double TableSin(int32_t angle) {
  return SinTable()[static_cast<uint32_t>(angle) & 255u];
}
inline double TableCos(int32_t angle) {
  return CosTable()[static_cast<uint32_t>(angle) & 255u];
}

}  // namespace tessel
