#pragma once

#include <array>
#include <cstdint>

#include "platform/image/bmp_reader.h"

namespace tessel::gamekit {

// The one palette every generated picture carries, so that sheets drawn together look like
// one game. Index 0 is the transparent key of every sheet; a few fixed inks follow; then
// sixteen ramps of eight shades each, darkest first.
enum TInk : uint8_t {
  inkClear = 0,    // transparent wherever a sheet is drawn transparent
  inkOutline = 1,  // the dark line around every figure
  inkBlack = 2,
  inkWhite = 3,
  inkShadow = 4,  // the drop shadow of text
};

enum TRamp : uint8_t {
  rGrey,
  rStone,
  rWood,
  rSkin,
  rRed,
  rOrange,
  rGold,
  rGrass,
  rForest,
  rTeal,
  rBlue,
  rNavy,
  rPurple,
  rPink,
  rSand,
  rSlate,
  kRampCount,
};

inline constexpr int kRampShades = 8;
inline constexpr int kFirstRampIndex = 8;
inline constexpr int kBrightest = kRampShades - 1;

// The palette index of shade `level` (0 darkest .. 7 lightest, clamped) of `ramp`.
constexpr uint8_t Shade(TRamp ramp, int level) {
  const int l = level < 0 ? 0 : level > kBrightest ? kBrightest : level;
  return static_cast<uint8_t>(kFirstRampIndex + ramp * kRampShades + l);
}

// The 256 colours; entries past the ramps are black.
const std::array<TPaletteEntry, 256>& DemoPalette();

}  // namespace tessel::gamekit
