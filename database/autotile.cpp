#include "database/autotile.h"

#include "database/map_layer.h"

namespace tessel {
namespace {

struct TNeighbour {
  int32_t Dx, Dy;
  uint8_t Bit;
};

constexpr TNeighbour kNeighbours[] = {
    {0, 1, nbSouth},      {1, 0, nbEast},      {0, -1, nbNorth},     {-1, 0, nbWest},
    {-1, 1, nbSouthWest}, {1, 1, nbSouthEast}, {1, -1, nbNorthEast}, {-1, -1, nbNorthWest},
};

// The neighbours PaintAutoTile updates, in its order, each with the bits of that neighbour
// that face the painted cell.
constexpr TNeighbour kPaintNeighbours[] = {
    {-1, -1, nbSouthEast},
    {0, -1, nbSouth | nbSouthWest | nbSouthEast},
    {1, -1, nbSouthWest},
    {-1, 0, nbEast | nbNorthEast | nbSouthEast},
    {1, 0, nbWest | nbNorthWest | nbSouthWest},
    {-1, 1, nbNorthEast},
    {0, 1, nbNorth | nbNorthWest | nbNorthEast},
    {1, 1, nbNorthWest},
};

constexpr int32_t kWaterKinds = 3;       // chips 0..2 are water
constexpr int32_t kDeepWaterChip = 2;    // the water kind whose shore is the other two
constexpr int32_t kAnimatedChipEnd = 6;  // water and animated chips 0..5 count as one terrain

}  // namespace

void TKivMapLayer::ResolveAutoTile(int32_t x, int32_t y, int32_t tile, int32_t mask) {
  if (!Contains(x, y)) return;
  if (tile < kLowerChipTileFirst && tile % kAutoTileVariants == kBlockVariant)
    tile -= kBlockVariant;
  const int32_t chip = TileIdToChipIndex(tile);
  const int32_t oldMask = tile < kLowerChipTileFirst ? VariantMask(tile % kAutoTileVariants) : 0;

  auto chipAt = [&](int32_t dx, int32_t dy) { return TileIdToChipIndex(GetTile(x + dx, y + dy)); };
  auto sameTerrain = [&](int32_t other) {
    return other == -1 || other == chip || BlockLink(other) == chip ||
           (chip < kAnimatedChipEnd && other < kAnimatedChipEnd);
  };
  int32_t found = 0;
  for (const TNeighbour& n : kNeighbours)
    if (!sameTerrain(chipAt(n.Dx, n.Dy))) found |= n.Bit;
  const int32_t shape = (found & mask) | (oldMask & ~mask);

  int32_t result = ChipIndexToTileId(chip);
  if (result < kLowerChipTileFirst) result += MaskVariant(shape);

  if (chip >= 0 && chip < kWaterKinds) {
    // Where deep and shallow water meet at a corner that the shape leaves open, the corner
    // shows a shore piece: the water corner bits, 50 ids apart.
    const int32_t north = chipAt(0, -1), west = chipAt(-1, 0), east = chipAt(1, 0),
                  south = chipAt(0, 1);
    auto marked = [&](int32_t side) {
      return chip == kDeepWaterChip ? side < kDeepWaterChip : side == kDeepWaterChip;
    };
    auto open = [&](uint8_t bit, int32_t dx, int32_t dy) {
      return chip == kDeepWaterChip ? chipAt(dx, dy) < kDeepWaterChip : (shape & bit) == 0;
    };
    int32_t corners = 0;
    if (open(nbNorthWest, -1, -1) && marked(north) && marked(west)) corners |= 1;
    if (open(nbNorthEast, 1, -1) && marked(north) && marked(east)) corners |= 2;
    if (open(nbSouthWest, -1, 1) && marked(south) && marked(west)) corners |= 4;
    if (open(nbSouthEast, 1, 1) && marked(south) && marked(east)) corners |= 8;
    result += kAutoTileVariants * corners;
  }
  if (result != GetTile(x, y)) SetTile(x, y, result);
}

void TKivMapLayer::ResolveAutoTileWrapped(int32_t x, int32_t y, int32_t tile, int32_t mask) {
  Wrap(x, y);
  ResolveAutoTile(x, y, tile, mask);
}

void TKivMapLayer::PaintAutoTile(int32_t x, int32_t y) {
  ResolveAutoTileWrapped(x, y, PenTile, 0xFF);
  for (const TNeighbour& n : kPaintNeighbours)
    ResolveAutoTileWrapped(x + n.Dx, y + n.Dy, GetTile(x + n.Dx, y + n.Dy), n.Bit);
}

}  // namespace tessel
