/*
 * Turns map tile ids into cells of one tile sheet and draws them scaled to a board. The quarter
 * tables for autotiles are built at compile time from the variant masks, while the constructor
 * works out the cells of plain and upper chips. Changing the sheet name loads the picture and then
 * records facts about each chip, which drawing, the opacity query and the block links read
 * afterwards. DrawTile picks the chip by id range, adds the animation step and passes the result
 * to DrawChip or DrawAutoTile, so a tileset has to be bound first.
 */
#include "media/graphics/chipset_graphic.h"

#include <cstdlib>

#include "database/autotile.h"
#include "media/graphics/resource_sheet.h"
#include "platform/rounding.h"

namespace tessel {

namespace {

constexpr int kCellPixels = 8;
constexpr int kVariantCount = kAutoTileVariants;
constexpr int kWaterIdsPerKind = 1000;
constexpr int kAnimatedChipFirst = 3;
constexpr int kTerrainChipFirst = 6;
constexpr int32_t kAnimatedTileEnd = 4000;  // ids 3750-3999 convert past the table
constexpr int32_t kTerrainTileEnd = 5000;   // ids 4600-4999 convert past the table
constexpr int32_t kUpperTileEnd = 20000;
constexpr int32_t kLowerIdLimit = 100000;  // IsOpaqueTile's plain lower-chip range ends here
constexpr int32_t kOpacityPerTranslucency = 30;
constexpr int32_t kFullOpacity = 255;
constexpr int64_t kFarAway = 1 << 24;  // pixels

// Quarter q (0 north-west, 1 north-east, 2 south-west, 3 south-east): its column and row
// inside the tile and the bits of the sides and the corner that touch it.
constexpr int QuarterColumn(int q) {
  return q & 1;
}
constexpr int QuarterRow(int q) {
  return q >> 1;
}
constexpr uint8_t VerticalSide(int q) {
  return QuarterColumn(q) == 0 ? nbWest : nbEast;
}
constexpr uint8_t HorizontalSide(int q) {
  return QuarterRow(q) == 0 ? nbNorth : nbSouth;
}
constexpr uint8_t CornerBit(int q) {
  constexpr uint8_t corners[4] = {nbNorthWest, nbNorthEast, nbSouthWest, nbSouthEast};
  return corners[q];
}

using TPieceTable = std::array<TQuarters, kVariantCount>;

// Picks a row pair for each quarter from the two sides it touches, and looks at the corner bit
// when neither side is set. For kind 0 with the south bit alone, the south-east quarter takes row
// 4 + 1 and column 1, while the north-east one touches no set side and takes row 8.
constexpr TPieceTable BuildWaterPieces(int kind) {
  TPieceTable table{};
  for (int v = 0; v < kVariantCount; ++v) {
    const uint8_t mask = VariantMask(v);
    for (int q = 0; q < 4; ++q) {
      const int column = QuarterColumn(q);
      const int r = QuarterRow(q);
      // Six columns are three animation pictures of two cells each, the room that DrawTile's
      // picture shift moves in. Kind 1 has its edge pieces in the second such strip.
      const int kindShift = kind == 1 ? 6 : 0;
      TPiece piece{};
      if (v == kBlockVariant) {
        piece = kind == 2 ? TPiece{uint8_t(column), uint8_t(12 + r)}
                          : TPiece{uint8_t(column + kindShift), uint8_t(r)};
      } else {
        const bool vertical = (mask & VerticalSide(q)) != 0;
        const bool horizontal = (mask & HorizontalSide(q)) != 0;
        const bool corner = (mask & CornerBit(q)) != 0;
        int row;
        bool inside = false;
        if (vertical && horizontal) {
          row = 0;
        } else if (vertical) {
          row = 2;
        } else if (horizontal) {
          row = 4;
        } else if (corner) {
          row = 6;
        } else {
          row = kind == 2 ? 14 : 8;
          inside = true;
        }
        // Inside pieces drop the kind shift, so kinds 0 and 1 share the same open water cells.
        piece = TPiece{uint8_t(column + (inside ? 0 : kindShift)), uint8_t(row + r)};
      }
      table[v][q] = piece;
    }
  }
  return table;
}

// Composes each variant from a block of 6 x 8 cells: the inner corners lie at columns 4 and 5 of
// the top two rows, the edges and the middle from row 2 down.
constexpr TPieceTable BuildTerrainPieces() {
  TPieceTable table{};
  for (int v = 0; v < kVariantCount; ++v) {
    const uint8_t mask = VariantMask(v);
    const bool west = (mask & nbWest) != 0, east = (mask & nbEast) != 0;
    const bool north = (mask & nbNorth) != 0, south = (mask & nbSouth) != 0;
    for (int q = 0; q < 4; ++q) {
      const int c = QuarterColumn(q);
      const int r = QuarterRow(q);
      TPiece piece{};
      if (v == kBlockVariant) {
        piece = TPiece{uint8_t(c), uint8_t(r)};
      } else if ((mask & (VerticalSide(q) | HorizontalSide(q))) == 0 &&
                 (mask & CornerBit(q)) != 0) {
        piece = TPiece{uint8_t(4 + c), uint8_t(r)};  // inner corner
      } else {
        // A quarter checks its own side first and then the opposite one, so that quarters of a
        // straight edge come from one 16 x 16 cell. With the west bit alone the four pieces are
        // (0,4), (1,4), (0,5) and (1,5), which DrawAutoTile can draw in one go.
        const int column = c == 0 ? (west ? 0 : east ? 4 : 2) : (east ? 5 : west ? 1 : 3);
        const int row = r == 0 ? (north ? 2 : south ? 6 : 4) : (south ? 7 : north ? 3 : 5);
        piece = TPiece{uint8_t(column), uint8_t(row)};
      }
      table[v][q] = piece;
    }
  }
  return table;
}

constexpr std::array<TPieceTable, 3> kWaterPieces = {BuildWaterPieces(0), BuildWaterPieces(1),
                                                     BuildWaterPieces(2)};
constexpr TPieceTable kTerrainPieces = BuildTerrainPieces();

// Shore pieces that replace a quarter when its water corner bit is set (bit 1 north-west,
// 2 north-east, 4 south-west, 8 south-east); rows 12 and 13 for kind 2.
constexpr TPiece ShorePiece(int kind, int q) {
  const int row = (kind == 2 ? 12 : 10) + QuarterRow(q);
  return TPiece{uint8_t(QuarterColumn(q)), uint8_t(row)};
}

// Base cells of the eighteen autotile chips: three water chips at the sheet's origin, the
// three animated columns, the twelve terrain blocks.
constexpr std::array<TCellWord, kFirstPlainChip> kAutoTileCells = {
    CellWord(0, 0),   CellWord(0, 0),   CellWord(0, 0),  CellWord(6, 8),  CellWord(8, 8),
    CellWord(10, 8),  CellWord(0, 16),  CellWord(6, 16), CellWord(0, 24), CellWord(6, 24),
    CellWord(12, 0),  CellWord(18, 0),  CellWord(12, 8), CellWord(18, 8), CellWord(12, 16),
    CellWord(18, 16), CellWord(12, 24), CellWord(18, 24)};

// Plain chips run six to a row, and 96 of them fill a strip 12 cells wide and the full sheet
// height. Chip 115 has k = 97, so it starts the second strip as its second chip: column 12 + 2 +
// 24 = 38, row 0.
constexpr TCellWord LowerChipCellOf(int32_t chip) {
  const int32_t k = chip - kFirstPlainChip;
  return CellWord((k / 96) * 12 + (chip % 6) * 2 + 24, ((k % 96) / 6) * 2);
}

// The offset of 48 continues the strip where the lower chips end: upper chip 0 lies at column 36,
// row 16, and chip 48 opens the next strip at column 48, row 0.
constexpr TCellWord UpperChipCellOf(int32_t u) {
  return CellWord(((u + 48) / 96) * 12 + (u % 6) * 2 + 36, (((u + 48) % 96) / 6) * 2);
}

TRect CellRect(TCellWord cell, int width, int height) {
  return RectOfSize(CellColumn(cell) * kCellPixels, CellRow(cell) * kCellPixels, width, height);
}

// Remainder in 0..n-1 also for a negative frame counter.
int32_t PositiveMod(int32_t value, int32_t n) {
  // The C++ remainder takes the sign of the dividend: -1 % 4 is -1, and adding 4 makes it 3.
  return ((value % n) + n) % n;
}

}  // namespace

const TQuarters& WaterPieces(int32_t kind, int32_t variant) {
  return kWaterPieces[ClampInt(kind, 0, 2)][ClampInt(variant, 0, kVariantCount - 1)];
}

const TQuarters& TerrainPieces(int32_t variant) {
  return kTerrainPieces[ClampInt(variant, 0, kVariantCount - 1)];
}

TRect ChipRect8(TCellWord base, int column, int row) {
  return RectOfSize((CellColumn(base) + column) * kCellPixels, (CellRow(base) + row) * kCellPixels,
                    kCellPixels, kCellPixels);
}

TRect ChipRect16(TCellWord base, int column, int row) {
  return RectOfSize((CellColumn(base) + column) * kCellPixels, (CellRow(base) + row) * kCellPixels,
                    kTileSize, kTileSize);
}

TKivChipSetGraphic::TKivChipSetGraphic() {
  sheet_.SetSize(SheetWidth, SheetHeight);
  // These cells depend on the chip number alone, so they are set once and outlive every change of
  // sheet.
  for (int32_t c = kFirstPlainChip; c < kLowerChipCount; ++c) lower_[c].Cell = LowerChipCellOf(c);
  for (int32_t u = 0; u < kUpperChipCount; ++u) upper_[u].Cell = UpperChipCellOf(u);
}

void TKivChipSetGraphic::SetChipSet(const TKivChipSetItem* tileset) {
  tileset_ = tileset;
  SetFileName(tileset != nullptr ? tileset->SheetName : std::string());
}

void TKivChipSetGraphic::SetFileName(const std::string& name) {
  if (name == fileName_) return;
  fileName_ = name;
  sheet_.Clear();
  try {
    LoadResourceSheet(sheet_, name, "ChipSet");
  } catch (...) {
    // The flags describe the sheet as it is (cleared); the block links stay those of the
    // last sheet that loaded.
    AnalyseChips();
    throw;
  }
  AnalyseChips();
  // Needs the loaded pixels: on a blank sheet all blocks look alike and each would link to chip 6,
  // the first one tried.
  LinkBlocks();
}

// Tests the whole area a chip can draw from, so that Filled holds for each animation picture and
// each shape. The Clear flag is set for plain and upper chips, the ones for which DrawTile asks
// it.
void TKivChipSetGraphic::AnalyseChips() {
  // Water: the three kinds' animation block and the shore and inside rows below it.
  const bool waterFilled = sheet_.IsRectFilled(RectOfSize(0, 0, 96, 64)) &&
                           sheet_.IsRectFilled(RectOfSize(0, 64, 48, 64));
  for (int c = 0; c < kAnimatedChipFirst; ++c) lower_[c].Filled = waterFilled;
  for (int c = kAnimatedChipFirst; c < kTerrainChipFirst; ++c) {
    // The 64 pixels are the four 16 x 16 pictures, one below the other, that DrawTile steps
    // through.
    lower_[c].Filled = sheet_.IsRectFilled(CellRect(kAutoTileCells[c], kTileSize, 64));
  }
  for (int i = kTerrainChipFirst; i < kFirstPlainChip; ++i) {
    TLowerChip& chip = lower_[i];
    chip.Cell = kAutoTileCells[i];
    chip.Filled = sheet_.IsRectFilled(CellRect(chip.Cell, 48, 64));
  }
  for (int c = kFirstPlainChip; c < kLowerChipCount; ++c) {
    const TRect rect = CellRect(lower_[c].Cell, kTileSize, kTileSize);
    lower_[c].Clear = sheet_.IsRectClear(rect);
    lower_[c].Filled = sheet_.IsRectFilled(rect);
  }
  for (int u = 0; u < kUpperChipCount; ++u) {
    upper_[u].Clear = sheet_.IsRectClear(CellRect(upper_[u].Cell, kTileSize, kTileSize));
  }
}

// Compares each terrain block's second top cell with the first cell of the blocks in ascending
// order, its own included. The first match wins: if blocks 9 and 12 both match, the link is 9.
void TKivChipSetGraphic::LinkBlocks() {
  for (int i = kTerrainChipFirst; i < kFirstPlainChip; ++i) {
    TLowerChip& chip = lower_[i];
    chip.BlockLink = -1;
    const TRect secondTopCell = ChipRect16(kAutoTileCells[i], 2, 0);
    for (int j = kTerrainChipFirst; j < kFirstPlainChip; ++j) {
      if (sheet_.SameRects(secondTopCell, ChipRect16(kAutoTileCells[j], 0, 0))) {
        chip.BlockLink = j;
        break;
      }
    }
  }
}

int32_t TKivChipSetGraphic::GetBlockLink(int32_t chip) const {
  if (chip < 0 || chip >= kFirstPlainChip) return -1;
  return lower_[chip].BlockLink;
}

// Converts the id to a chip record with the same steps as DrawTile: 3120 is chip 120 / 50 + 3 = 5,
// and 5003 is chip 3 + 18 = 21.
bool TKivChipSetGraphic::IsOpaqueTile(int32_t tileId) const {
  int32_t chip;
  if (tileId < 0) return false;
  if (tileId < kAnimatedTileFirst) {
    chip = tileId / kWaterIdsPerKind;
  } else if (tileId < kAnimatedTileEnd) {
    chip = (tileId - kAnimatedTileFirst) / kAutoTileKindTiles + kAnimatedChipFirst;
  } else if (tileId < kTerrainTileEnd) {
    chip = (tileId - kTerrainTileFirst) / kAutoTileKindTiles + kTerrainChipFirst;
  } else if (tileId < kLowerIdLimit) {
    chip = tileId - kLowerChipTileFirst + kFirstPlainChip;
  } else {
    return false;
  }
  // Upper chip ids come through the branch above as well: 10000 becomes 5018, far beyond the 162
  // records.
  if (chip >= kLowerChipCount) return false;  // no such chip: past the records
  return lower_[chip].Filled != 0;
}

void TKivChipSetGraphic::SetTranslucency(int32_t level) {
  // A level from data below 0 or above 8 would leave the opacity range.
  const int64_t opacity = int64_t{kFullOpacity} - int64_t{kOpacityPerTranslucency} * level;
  sheet_.Opacity = static_cast<int32_t>(opacity < 0              ? 0
                                        : opacity > kFullOpacity ? kFullOpacity
                                                                 : opacity);
}

void TKivChipSetGraphic::DrawChip(TVellumBoard& board, int32_t x, int32_t y, int32_t size,
                                  TCellWord base) {
  board.StretchDraw(RectOfSize(x, y, size, size), sheet_, ChipRect16(base, 0, 0));
}

// Both ways of drawing cover a square of 2 * h, so an odd size leaves its last column and row
// untouched: size 17 fills 16 pixels.
void TKivChipSetGraphic::DrawAutoTile(TVellumBoard& board, int32_t x, int32_t y, int32_t size,
                                      TCellWord base, const TQuarters& quarters, int shift) {
  const int32_t h = size / 2;
  const TPiece& nw = quarters[0];
  // Compares the pieces before the shift, which moves all four alike and so cannot change whether
  // they lie together.
  if (quarters[1] == TPiece{uint8_t(nw.Column + 1), nw.Row} &&
      quarters[2] == TPiece{nw.Column, uint8_t(nw.Row + 1)} &&
      quarters[3] == TPiece{uint8_t(nw.Column + 1), uint8_t(nw.Row + 1)}) {
    board.StretchDraw(RectOfSize(x, y, 2 * h, 2 * h), sheet_,
                      ChipRect16(base, nw.Column + shift, nw.Row));
    return;
  }
  for (int q = 0; q < 4; ++q) {
    board.StretchDraw(RectOfSize(x + QuarterColumn(q) * h, y + QuarterRow(q) * h, h, h), sheet_,
                      ChipRect8(base, quarters[q].Column + shift, quarters[q].Row));
  }
}

void TKivChipSetGraphic::DrawTile(TVellumBoard& board, int32_t x, int32_t y, int32_t size,
                                  int32_t tileId, int32_t frame) {
  if (tileId < 0 || tileset_ == nullptr) return;
  if (std::abs(int64_t{x}) > kFarAway || std::abs(int64_t{y}) > kFarAway || size < 0 ||
      size > kFarAway) {
    return;  // off every board; keeps the rectangle arithmetic exact
  }
  if (tileId < kAnimatedTileFirst) {
    const int32_t kind = tileId / kWaterIdsPerKind;
    // Id 1234 splits into kind 1, variant 34 and corners 234 / 50 = 4, which is the bit of the
    // south-west quarter.
    const int32_t variant = tileId % kAutoTileKindTiles;
    const int32_t corners = (tileId % kWaterIdsPerKind) / kAutoTileKindTiles;
    // A copy, because the shore pieces below overwrite quarters and the table is shared by all
    // tiles.
    TQuarters quarters = WaterPieces(kind, variant);
    for (int q = 0; q < 4; ++q) {
      // Corner bits 1, 2, 4, 8 belong to the quarters in their order.
      if ((corners >> q) & 1) quarters[q] = ShorePiece(kind, q);
    }
    // Each picture lasts 12 or 24 frames. At frame 72 with the slower speed the step is 3, which
    // shows picture 0 in the cycle of three and picture 1 in the cycle of four.
    const int32_t step = frame / (tileset_->AnimationSpeed != 0 ? 12 : 24);
    int32_t picture;
    if (tileset_->WaterAnimation != 0) {
      picture = PositiveMod(step, 3);
    } else {
      picture = PositiveMod(step, 4);
      if (picture == 3) picture = 1;  // 0, 1, 2, 1, ...
    }
    DrawAutoTile(board, x, y, size, kAutoTileCells[kind], quarters, 2 * picture);
  } else if (tileId < kAnimatedTileEnd) {
    const int32_t chip = (tileId - kAnimatedTileFirst) / kAutoTileKindTiles + kAnimatedChipFirst;
    // The autotile cells end at chip 17, so a higher number must not index them.
    if (chip >= kFirstPlainChip) return;
    // Ids 3150-3749 land on terrain chips and show their block's top-left cells in turn.
    const TCellWord base = kAutoTileCells[chip];
    // Each picture lasts 6 frames and is two cells high: frame 20 gives 3 and moves 6 rows down,
    // and frame 24 starts again at the top.
    const int32_t frameRow = 2 * PositiveMod(frame / 6, 4);
    DrawChip(board, x, y, size, CellWord(CellColumn(base), CellRow(base) + frameRow));
  } else if (tileId < kTerrainTileEnd) {
    const int32_t chip = (tileId - kTerrainTileFirst) / kAutoTileKindTiles + kTerrainChipFirst;
    if (chip >= kFirstPlainChip) return;
    // Id 4125 is chip 125 / 50 + 6 = 8 in variant 25. Terrain does not animate, hence the shift of
    // 0.
    DrawAutoTile(board, x, y, size, kAutoTileCells[chip],
                 TerrainPieces((tileId - kTerrainTileFirst) % kAutoTileKindTiles), 0);
  } else if (tileId < kUpperChipTileFirst) {
    const int32_t chip = tileId - kLowerChipTileFirst + kFirstPlainChip;
    if (chip >= kLowerChipCount) return;
    // A chip of index 0 alone would leave no pixel while transparency is on, so the draw is saved.
    // With transparency off index 0 shows, and the chip has to be drawn.
    if (lower_[chip].Clear && sheet_.Transparent) return;
    DrawChip(board, x, y, size, lower_[chip].Cell);
  } else if (tileId < kUpperTileEnd) {
    // Ids past the last upper chip draw that last one: 10200 becomes chip 143.
    const int32_t u = ClampInt(tileId - kUpperChipTileFirst, 0, kUpperChipCount - 1);
    if (upper_[u].Clear && sheet_.Transparent) return;
    DrawChip(board, x, y, size, upper_[u].Cell);
  }
}

}  // namespace tessel
