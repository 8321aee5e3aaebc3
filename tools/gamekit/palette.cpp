/*
 * Computes the shared 256-colour table on first use and returns the same table afterwards. The
 * fixed inks are set singly; the ramps are then blended from three anchors per ramp and stored
 * where Shade says, at indices 8 to 135, clear of the inks.
 */
#include "tools/gamekit/palette.h"

#include <cmath>

namespace tessel::gamekit {

namespace {

// Build indexes kAnchors by ramp number, so its rows must keep the order of TRamp.
struct TAnchor {
  TPaletteEntry Dark, Mid, Light;
};

// Dark, middle and light anchors of each ramp; the shades between are interpolated.
constexpr TAnchor kAnchors[kRampCount] = {
    {{34, 32, 52}, {118, 118, 130}, {238, 238, 242}},   // grey
    {{46, 40, 44}, {130, 116, 104}, {228, 220, 202}},   // stone
    {{44, 24, 16}, {140, 86, 46}, {232, 184, 124}},     // wood
    {{100, 54, 42}, {222, 152, 112}, {255, 230, 204}},  // skin
    {{62, 10, 22}, {198, 42, 50}, {255, 172, 150}},     // red
    {{82, 32, 10}, {234, 122, 42}, {255, 222, 152}},    // orange
    {{82, 58, 10}, {222, 182, 42}, {255, 250, 192}},    // gold
    {{20, 50, 26}, {90, 166, 66}, {202, 242, 142}},     // grass
    {{10, 34, 30}, {42, 112, 72}, {142, 202, 122}},     // forest
    {{10, 40, 62}, {42, 142, 172}, {172, 238, 242}},    // teal
    {{16, 20, 72}, {62, 102, 212}, {182, 212, 255}},    // blue
    {{8, 8, 30}, {32, 42, 102}, {112, 132, 202}},       // navy
    {{32, 12, 52}, {122, 62, 172}, {222, 182, 250}},    // purple
    {{72, 16, 52}, {222, 92, 152}, {255, 202, 230}},    // pink
    {{92, 72, 42}, {214, 186, 122}, {255, 246, 212}},   // sand
    {{22, 22, 32}, {82, 78, 98}, {172, 168, 192}},      // slate
};

// Rounds to the nearest value; t from 0 to 1 keeps the result within a byte.
uint8_t Mix(uint8_t a, uint8_t b, double t) {
  return static_cast<uint8_t>(std::lround(a + (b - a) * t));
}

TPaletteEntry Mix(const TPaletteEntry& a, const TPaletteEntry& b, double t) {
  return {Mix(a.Red, b.Red, t), Mix(a.Green, b.Green, t), Mix(a.Blue, b.Blue, t)};
}

std::array<TPaletteEntry, 256> Build() {
  std::array<TPaletteEntry, 256> colors{};
  colors[inkClear] = {0, 0, 0};
  colors[inkOutline] = {24, 20, 36};
  colors[inkBlack] = {0, 0, 0};
  colors[inkWhite] = {255, 255, 255};
  colors[inkShadow] = {40, 36, 56};
  for (int r = 0; r < kRampCount; ++r) {
    for (int l = 0; l < kRampShades; ++l) {
      const double t = static_cast<double>(l) / kBrightest;
      const TAnchor& a = kAnchors[r];
      // The middle anchor falls between shades 3 and 4 and is not stored itself. Grey shade 1 has
      // t = 1/7, so its red is 34 + 84 * 2/7 = 58.
      colors[Shade(static_cast<TRamp>(r), l)] =
          t < 0.5 ? Mix(a.Dark, a.Mid, t * 2) : Mix(a.Mid, a.Light, (t - 0.5) * 2);
    }
  }
  return colors;
}

}  // namespace

const std::array<TPaletteEntry, 256>& DemoPalette() {
  static const std::array<TPaletteEntry, 256> palette = Build();
  return palette;
}

}  // namespace tessel::gamekit
