#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "database/chipset.h"
#include "database/map_graphics.h"
#include "database/map_layer.h"
#include "media/board.h"
#include "media/sheet.h"

namespace tessel {

// The tile id ranges are the map layer's (database/map_layer.h).
inline constexpr int32_t kTileSize = 16;

// A position on the tile sheet in 8 x 8 cells: column in the low byte, row in the high.
using TCellWord = uint16_t;
constexpr TCellWord CellWord(int column, int row) {
  return static_cast<TCellWord>((row << 8) | column);
}
constexpr int CellColumn(TCellWord cell) {
  return cell & 0xFF;
}
constexpr int CellRow(TCellWord cell) {
  return cell >> 8;
}

// One 8 x 8 piece of an autotile, in cells relative to the chip's base cell.
struct TPiece {
  uint8_t Column = 0;
  uint8_t Row = 0;
  friend bool operator==(const TPiece&, const TPiece&) = default;
};

// The four quarters of a tile: north-west, north-east, south-west, south-east.
using TQuarters = std::array<TPiece, 4>;

// Quarter pieces of water kind 0..2 and of a terrain block for shape variant 0..49 (kind
// and variant are clamped into range), from the variant's canonical neighbour mask. Water pieces
// are those of animation picture 0 and without the shore pieces of the water corner bits.
const TQuarters& WaterPieces(int32_t kind, int32_t variant);
const TQuarters& TerrainPieces(int32_t variant);

// Source rectangles of an 8 x 8 and a 16 x 16 piece: the base cell plus the piece offset,
// in cells of 8 pixels.
TRect ChipRect8(TCellWord base, int column, int row);
TRect ChipRect16(TCellWord base, int column, int row);

// The tile sheet of the current map (480 x 256 from folder "ChipSet") and the drawing of
// every layer tile id: water, animated and terrain autotiles composed from 8 x 8 quarters,
// plain lower chips and upper chips. Loading a picture analyses it once: which chips have
// no index-0 pixel, which have only index-0 pixels, and which terrain blocks show another
// terrain's picture (the block links of the autotile resolution).
class TKivChipSetGraphic : public TKivChipSetGraphicBase {
 public:
  static constexpr int32_t SheetWidth = 480;
  static constexpr int32_t SheetHeight = 256;

  TKivChipSetGraphic();
  TKivChipSetGraphic(const TKivChipSetGraphic&) = delete;
  TKivChipSetGraphic& operator=(const TKivChipSetGraphic&) = delete;

  // Binds the tileset (not owned; null unbinds) and loads its sheet by name.
  void SetChipSet(const TKivChipSetItem* tileset) override;
  const TKivChipSetItem* ChipSet() const { return tileset_; }
  // Nothing when `name` is the current name. Otherwise stores it, clears the sheet, loads
  // the picture from folder "ChipSet" and analyses it. Load errors are raised; the name
  // stays stored, so binding it again does not retry, and the chips of the cleared sheet
  // read as clear.
  void SetFileName(const std::string& name);
  const std::string& FileName() const { return fileName_; }

  // Draws tile `tileId` into the square (x, y, size, size) of the board, scaled from its
  // 16 x 16 picture; `frame` is the caller's frame counter for the animations. Draws
  // nothing without a bound tileset and for ids that name no picture (below 0, 3750-3999,
  // 4600-4999, 5144-9999, 20000 and above).
  void DrawTile(TVellumBoard& board, int32_t x, int32_t y, int32_t size, int32_t tileId,
                int32_t frame);
  // Block link of lower chip 0..17 (0 for chips 0 to 5, which are never linked; for a
  // terrain chip the first terrain chip whose block starts with this block's second top
  // cell, or -1); -1 for every other value.
  int32_t GetBlockLink(int32_t chip) const override;
  // True when the tile's lower chip has no index-0 pixel; false for ids that name no chip
  // record (below 0, 5144 and above).
  bool IsOpaqueTile(int32_t tileId) const;
  // Index 0 is not drawn while set.
  void SetTransparent(bool transparent) { sheet_.Transparent = transparent; }
  // Opacity 255 - 30 x level, kept within 0..255.
  void SetTranslucency(int32_t level);

  TVellumSheet& Sheet() { return sheet_; }
  const TVellumSheet& Sheet() const { return sheet_; }

  // Base cell of lower chip 0..161 (0 for chips 0 to 5), of upper chip 0..143.
  TCellWord LowerChipCell(int32_t chip) const { return lower_.at(chip).Cell; }
  TCellWord UpperChipCell(int32_t chip) const { return upper_.at(chip).Cell; }
  // Analysis flags of a chip (chip within the ranges above).
  bool LowerChipClear(int32_t chip) const { return lower_.at(chip).Clear != 0; }
  bool LowerChipFilled(int32_t chip) const { return lower_.at(chip).Filled != 0; }
  bool UpperChipClear(int32_t chip) const { return upper_.at(chip).Clear != 0; }

 private:
  struct TLowerChip {
    TCellWord Cell = 0;
    int32_t BlockLink = 0;
    uint8_t Clear = 0;
    uint8_t Filled = 0;
  };
  struct TUpperChip {
    TCellWord Cell = 0;
    uint8_t Clear = 0;
  };

  void AnalyseChips();
  // Finds each terrain chip's block link in the sheet: only after a sheet has loaded.
  void LinkBlocks();
  // One 16 x 16 cell at `base` into the square (x, y, size, size).
  void DrawChip(TVellumBoard& board, int32_t x, int32_t y, int32_t size, TCellWord base);
  // Four quarters at `base`, each moved `shift` cells right; one draw when they are the
  // four parts of one 16 x 16 cell.
  void DrawAutoTile(TVellumBoard& board, int32_t x, int32_t y, int32_t size, TCellWord base,
                    const TQuarters& quarters, int shift);

  const TKivChipSetItem* tileset_ = nullptr;
  std::string fileName_;
  TVellumSheet sheet_;
  std::array<TLowerChip, kLowerChipCount> lower_{};
  std::array<TUpperChip, kUpperChipCount> upper_{};
};

}  // namespace tessel
