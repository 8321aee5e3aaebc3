#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessel {

// The neighbour bits of an autotile cell: a bit is set when that neighbour is a different
// terrain, so the cell shows an edge on that side.
enum TKivNeighbourBit : uint8_t {
  nbNorthWest = 1,
  nbNorthEast = 2,
  nbSouthEast = 4,
  nbSouthWest = 8,
  nbWest = 16,
  nbNorth = 32,
  nbEast = 64,
  nbSouth = 128,
};

inline constexpr int32_t kAutoTileVariants = 50;  // shape variants 0..49 of an autotile kind
inline constexpr int32_t kLoneVariant = 46;       // edges on every side
inline constexpr int32_t kBlockVariant = 49;      // stands for variant 0 when resolving

// Sets each corner bit whose adjacent sides are not both clear: a corner next to an edge
// is part of that edge. The 47 masks this gives are the canonical ones.
constexpr uint8_t CanonicalMask(uint8_t mask) {
  uint8_t m = mask;
  if (m & (nbNorth | nbWest)) m |= nbNorthWest;
  if (m & (nbNorth | nbEast)) m |= nbNorthEast;
  if (m & (nbSouth | nbEast)) m |= nbSouthEast;
  if (m & (nbSouth | nbWest)) m |= nbSouthWest;
  return m;
}

// The canonical mask of each shape variant; entries 47 to 49 hold 0.
inline constexpr std::array<uint8_t, kAutoTileVariants> kVariantMask = {
    0,  1,  2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15, 25,
    27, 29, 31,  35,  39,  43,  47,  70,  78,  71,  79,  140, 141, 142, 143, 95, 175,
    59, 63, 103, 111, 206, 207, 157, 159, 127, 191, 223, 239, 255, 0,   0,   0};

namespace detail {
constexpr std::array<uint8_t, 256> BuildMaskVariant() {
  std::array<uint8_t, 256> table{};
  for (int mask = 0; mask < 256; ++mask) {
    const uint8_t canonical = CanonicalMask(static_cast<uint8_t>(mask));
    for (int v = 0; v <= kLoneVariant; ++v)
      if (kVariantMask[static_cast<std::size_t>(v)] == canonical)
        table[static_cast<std::size_t>(mask)] = static_cast<uint8_t>(v);
  }
  return table;
}
}  // namespace detail

// The shape variant of each of the 256 neighbour masks, through its canonical form.
inline constexpr std::array<uint8_t, 256> kMaskVariant = detail::BuildMaskVariant();

// The canonical mask of variant `variant`; 0 outside 0..49.
constexpr uint8_t VariantMask(int32_t variant) {
  return variant >= 0 && variant < kAutoTileVariants
             ? kVariantMask[static_cast<std::size_t>(variant)]
             : 0;
}
// The variant of neighbour mask `mask`; only its low 8 bits count.
constexpr uint8_t MaskVariant(int32_t mask) {
  return kMaskVariant[static_cast<std::size_t>(mask & 0xFF)];
}

}  // namespace tessel
