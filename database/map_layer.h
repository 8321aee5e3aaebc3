#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tessel {

class TKivChipSetGraphicBase;
class TKivEvent;
class TKivMap;
class TKivMapTree;

// The tile-id space that every user of the map layers shares. A layer cell holds one
// 16-bit tile id.
inline constexpr int32_t kWaterTileFirst = 0;          // 0..2999: three water kinds of 1000
inline constexpr int32_t kAnimatedTileFirst = 3000;    // 3000..3149: three animated kinds of 50
inline constexpr int32_t kTerrainTileFirst = 4000;     // 4000..4599: twelve terrain kinds of 50
inline constexpr int32_t kLowerChipTileFirst = 5000;   // 5000..5143: plain lower chips
inline constexpr int32_t kUpperChipTileFirst = 10000;  // 10000..10143: upper chips
inline constexpr int32_t kEmptyUpperTile = 10000;      // the upper chip that shows nothing
inline constexpr int32_t kWaterKindTiles = 1000;       // ids per water kind
inline constexpr int32_t kAutoTileKindTiles = 50;      // ids per animated or terrain kind
inline constexpr int32_t kFirstPlainChip = 18;         // chip index of tile 5000

// The largest width and height a layer can have; a map file that claims more is refused.
inline constexpr int32_t kMaxMapSize = 500;
// The size a layer has after Reset.
inline constexpr int32_t kResetMapWidth = 20;
inline constexpr int32_t kResetMapHeight = 15;

// The 18 tile ids of a map's dungeon generator table.
using TKivGeneratorTiles = std::array<uint16_t, 18>;

// The lower chip of a tile id: -1 for a negative id; id div 1000 below 3000;
// (id - 3000) div 50 + 3 below 4000; (id - 4000) div 50 + 6 below 5000; otherwise
// id - 5000 + 18, with no upper bound (an upper-layer id gives id - 4982).
int32_t TileIdToChipIndex(int32_t tileId);
// The first tile id (shape variant 0) of lower chip `index`: index × 1000 below 3;
// (index - 3) × 50 + 3000 below 6; (index - 6) × 50 + 4000 below 18; else index + 4982.
int32_t ChipIndexToTileId(int32_t index);

// One tile layer of a map: width × height cells of 16-bit tile ids, row-major. A layer
// reads across its edges when it loops, and resolves autotile shapes from the neighbours
// of a cell (autotile.cpp); the random dungeon generator builds whole layers
// (dungeon_generator.cpp).
class TKivMapLayer {
 public:
  // A 20 × 15 layer of `fillTile`.
  explicit TKivMapLayer(uint16_t fillTile);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // The cells, row-major: cell (x, y) at x + y × Width.
  const std::vector<uint16_t>& Tiles() const { return tiles_; }
  uint16_t* TileData() { return tiles_.data(); }

  // SetSize(20, 15), then Fill.
  void Reset();
  // Every cell := the fill tile.
  void Fill();
  // Resizes to `width` × `height` (each 0 to kMaxMapSize; anything else raises Exception),
  // keeping the cells that lie inside both the old and the new size; new cells get the
  // fill tile.
  void SetSize(int32_t width, int32_t height);
  // True when (x, y) is a cell of the layer (no wrapping).
  bool Contains(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_;
  }
  // Wraps x into the width when the layer loops horizontally and y into the height when
  // it loops vertically; a coordinate on an axis that does not loop is left alone.
  void Wrap(int32_t& x, int32_t& y) const;
  // The tile id (0 to 65535) at (x, y) after wrapping, or -1 when the cell lies outside.
  int32_t GetTile(int32_t x, int32_t y) const;
  // Stores the low 16 bits of `tile` at (x, y); ignored outside the layer (no wrapping).
  void SetTile(int32_t x, int32_t y, int32_t tile);

  // Chooses the id for cell (x, y) as if it held `tile`: the neighbour bits set in `mask`
  // are recomputed from the neighbours, the others are kept from `tile`'s own shape.
  // Stores the result when it differs. Does nothing outside the layer (no wrapping).
  void ResolveAutoTile(int32_t x, int32_t y, int32_t tile, int32_t mask);
  // Wraps (x, y) on looping axes, then ResolveAutoTile.
  void ResolveAutoTileWrapped(int32_t x, int32_t y, int32_t tile, int32_t mask);
  // Puts PenTile at (x, y) and updates the edges of the eight neighbours that face it.
  void PaintAutoTile(int32_t x, int32_t y);
  // The block link of lower chip `chip` from the tileset graphic, or DefaultBlockLink
  // when the layer has none.
  int32_t BlockLink(int32_t chip) const;

  // Builds this layer as a random dungeon from the owner map's generator settings:
  // `pass` 1 the upper layer, 0 the lower layer; `mode` the map's generator mode;
  // (startX, startY) the party's arrival position (startX < 0 for none); `events` the
  // map's events and `mapTree` the vehicles' start positions anchor the layout; `tiles`
  // the 18 generator tile entries. Needs an owner.
  void Generate(int32_t pass, int32_t mode, int32_t startX, int32_t startY, const TKivEvent& events,
                const TKivMapTree& mapTree, const TKivGeneratorTiles& tiles);

  bool LoopX = false;        // the layer wraps horizontally
  bool LoopY = false;        // the layer wraps vertically
  uint16_t FillTile;         // the value of new cells: 0 for the lower layer, 10000 for the upper
  uint16_t PenTile;          // the tile PaintAutoTile puts down
  TKivMap* Owner = nullptr;  // the map that owns the layer, when it has one
  // Where block links come from; nullptr reads DefaultBlockLink.
  const TKivChipSetGraphicBase* ChipSetGraphic = nullptr;

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint16_t> tiles_;
};

}  // namespace tessel
