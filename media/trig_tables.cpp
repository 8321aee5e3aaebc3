#include "media/trig_tables.h"

#include <cmath>
#include <numbers>

namespace tessel {

namespace {

// Built from the first quarter turn by symmetry, so that the quarter angles are exact: a
// quarter-turn rotation then maps pixels onto pixels instead of missing by a rounding error.
struct Tables {
  Tables() {
    std::array<double, 65> quarter;
    for (int i = 0; i < 64; ++i) quarter[i] = std::sin(i * std::numbers::pi / 128);
    quarter[0] = 0.0;
    quarter[64] = 1.0;
    for (int i = 0; i < 256; ++i) {
      const int q = i & 127;
      const double magnitude = q <= 64 ? quarter[q] : quarter[128 - q];
      sine[i] = i < 128 ? magnitude : -magnitude;
    }
    for (int i = 0; i < 256; ++i) cosine[i] = sine[(i + 64) & 255];
  }
  std::array<double, 256> sine;
  std::array<double, 256> cosine;
};

const Tables& TheTables() {
  static const Tables tables;
  return tables;
}

}  // namespace

void BuildSinCosTables() {
  TheTables();
}

const std::array<double, 256>& SinTable() {
  return TheTables().sine;
}
const std::array<double, 256>& CosTable() {
  return TheTables().cosine;
}

}  // namespace tessel
