#include "media/trig_tables.h"

#include <cmath>
#include <numbers>

namespace tessel {

namespace {

struct Tables {
  Tables() {
    for (int i = 0; i < 256; ++i) {
      const double angle = i * std::numbers::pi / 128;
      sine[i] = std::sin(angle);
      cosine[i] = std::cos(angle);
    }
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
