#include "database/map_layer.h"

#include <algorithm>
#include <bit>

#include "database/map_graphics.h"
#include "platform/exception.h"

namespace tessel {

// Layer chunks are read straight into the cell block, which holds the cells in the file's
// byte order: little-endian, as every other multi-byte field of the record files.
static_assert(std::endian::native == std::endian::little,
              "map layers are read as little-endian 16-bit cells");

int32_t TileIdToChipIndex(int32_t tileId) {
  if (tileId < 0) return -1;
  if (tileId < kAnimatedTileFirst) return tileId / kWaterKindTiles;
  if (tileId < kTerrainTileFirst) return (tileId - kAnimatedTileFirst) / kAutoTileKindTiles + 3;
  if (tileId < kLowerChipTileFirst) return (tileId - kTerrainTileFirst) / kAutoTileKindTiles + 6;
  return tileId - kLowerChipTileFirst + kFirstPlainChip;
}

int32_t ChipIndexToTileId(int32_t index) {
  if (index < 3) return index * kWaterKindTiles;
  if (index < 6) return (index - 3) * kAutoTileKindTiles + kAnimatedTileFirst;
  if (index < kFirstPlainChip) return (index - 6) * kAutoTileKindTiles + kTerrainTileFirst;
  return index - kFirstPlainChip + kLowerChipTileFirst;
}

TKivMapLayer::TKivMapLayer(uint16_t fillTile) : FillTile(fillTile), PenTile(fillTile) {
  Reset();
}

void TKivMapLayer::Reset() {
  SetSize(kResetMapWidth, kResetMapHeight);
  Fill();
}

void TKivMapLayer::Fill() {
  std::fill(tiles_.begin(), tiles_.end(), FillTile);
}

void TKivMapLayer::SetSize(int32_t width, int32_t height) {
  if (width < 0 || height < 0 || width > kMaxMapSize || height > kMaxMapSize)
    throw Exception("Invalid map layer size");
  std::vector<uint16_t> cells(static_cast<size_t>(width) * static_cast<size_t>(height), FillTile);
  const int32_t keepW = std::min(width, width_);
  const int32_t keepH = std::min(height, height_);
  for (int32_t y = 0; y < keepH; ++y)
    std::copy_n(tiles_.begin() + y * width_, keepW, cells.begin() + y * width);
  tiles_ = std::move(cells);
  width_ = width;
  height_ = height;
}

void TKivMapLayer::Wrap(int32_t& x, int32_t& y) const {
  // The same as adding or subtracting the size until the value lies inside, without a
  // loop that a far-away coordinate could make long.
  if (LoopX && width_ > 0 && (x < 0 || x >= width_)) x = ((x % width_) + width_) % width_;
  if (LoopY && height_ > 0 && (y < 0 || y >= height_)) y = ((y % height_) + height_) % height_;
}

int32_t TKivMapLayer::GetTile(int32_t x, int32_t y) const {
  Wrap(x, y);
  if (!Contains(x, y)) return -1;
  return tiles_[static_cast<size_t>(x + y * width_)];
}

void TKivMapLayer::SetTile(int32_t x, int32_t y, int32_t tile) {
  if (!Contains(x, y)) return;
  tiles_[static_cast<size_t>(x + y * width_)] = static_cast<uint16_t>(tile);
}

int32_t TKivMapLayer::BlockLink(int32_t chip) const {
  return ChipSetGraphic ? ChipSetGraphic->GetBlockLink(chip) : DefaultBlockLink(chip);
}

}  // namespace tessel
