/*
 * Checks how tile ids become pictures cut from one 480 x 256 sheet. The fixture binds a tileset to
 * the graphic, whose DrawTile puts four quarters on a board; marker pixels in the sheet then tell
 * which 8 x 8 cell each quarter came from. The same sheet has a few chips cleared or copied, so
 * that the opacity flags and block links worked out from its pixels have known answers. The tests
 * without the fixture load sheets by name, or need none, to cover reloading, failed loads, opacity
 * and the constant piece tables.
 */
#include "media/graphics/chipset_graphic.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/media/graphics_fixtures.h"

namespace tessel {
namespace {

using test::BoardIndex;

// Cell (column, row) of the sheet in 8-pixel cells.
struct Cell {
  int Column, Row;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Lives in the same namespace as Cell, so argument-dependent lookup finds it when a failed
// comparison prints its cells.
std::ostream& operator<<(std::ostream& os, const Cell& c) {
  return os << "(" << c.Column << ", " << c.Row << ")";
}

// Every 8 x 8 cell of the sheet names itself: its top-left pixel is 1 + column, the pixel
// right of it 100 + row, the rest 200. Then a few chips are changed for the analysis.
TBitmap MakeTileSheet() {
  // The sheet has 60 x 32 cells, so column markers run from 1 to 60 and row markers from 100 to
  // 131. The ranges do not overlap and contain neither 0 nor 200, which CellAt relies on; no pixel
  // is see-through until the fills below.
  TBitmap sheet = test::MakePicture(480, 256, [](int x, int y) -> uint8_t {
    if (y % 8 == 0 && x % 8 == 0) return static_cast<uint8_t>(1 + x / 8);
    if (y % 8 == 0 && x % 8 == 1) return static_cast<uint8_t>(100 + y / 8);
    return 200;
  });
  // The position is in 8-pixel cells but the size is in pixels.
  auto fill = [&](int cx, int cy, int w, int h, uint8_t v) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) sheet.ScanLine(cy * 8 + y)[cx * 8 + x] = v;
  };
  // The markers are copied as well, so a copied cell reports the place it came from.
  auto copy16 = [&](int fromCx, int fromCy, int toCx, int toCy) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        sheet.ScanLine(toCy * 8 + y)[toCx * 8 + x] = sheet.ScanLine(fromCy * 8 + y)[fromCx * 8 + x];
  };
  fill(28, 0, 16, 16, 0);             // lower chip 20: nothing visible
  sheet.ScanLine(5)[30 * 8 + 5] = 0;  // lower chip 21: one see-through pixel
  fill(36, 16, 16, 16, 0);            // upper chip 0: nothing visible
  copy16(6, 24, 8, 16);               // block 7 continues into block 9
  copy16(0, 16, 2, 24);               // block 8 continues into block 6 ...
  copy16(0, 16, 18, 0);               // ... which block 11 also starts with
  return sheet;
}

class ChipSetGraphicTest : public testing::Test {
 protected:
  void SetUp() override {
    game_.Put("ChipSet", "tiles", MakeTileSheet());
    tileset_.SheetName = "tiles";
    // The picture and its name must be in place first, since the tests that use the bound sheet do
    // not load it again.
    graphic_.SetChipSet(&tileset_);
  }

  // The cell drawn at a board position, read from its marker pixels; nullopt when the
  // position was not drawn.
  std::optional<Cell> CellAt(int32_t x, int32_t y, int scale = 1) const {
    // The row marker is one source pixel to the right, which is scale pixels on an enlarged board.
    // Values outside either range, such as a cleared chip's 0, give no cell.
    const int column = BoardIndex(board_, x, y);
    const int row = BoardIndex(board_, x + scale, y);
    if (column < 1 || column > 60 || row < 100 || row > 131) return std::nullopt;
    return Cell{column - 1, row - 100};
  }

  // Draws the tile onto a fresh 16 x 16 board and reads its four quarters.
  std::vector<std::optional<Cell>> Quarters(int32_t tileId, int32_t frame) {
    // A fresh board keeps a tile that draws nothing from showing the previous tile's markers.
    test::FillUntouched(board_, 16, 16);
    graphic_.DrawTile(board_, 0, 0, 16, tileId, frame);
    return {CellAt(0, 0), CellAt(8, 0), CellAt(0, 8), CellAt(8, 8)};
  }

  bool Untouched() const {
    for (int y = 0; y < board_.GetHeight(); ++y)
      for (int x = 0; x < board_.GetWidth(); ++x)
        if (board_.ScanLine(y)[x] != test::kUntouched) return false;
    return true;
  }

  test::TestGame game_;
  // The graphic keeps using this object after SetChipSet, so tests can change its animation
  // settings without binding again. Declared before the graphic, it also outlives it.
  TKivChipSetItem tileset_{1};
  TKivChipSetGraphic graphic_;
  TVellumBoard board_;
};

// A 16 x 16 cell at (c, r): its four quarters.
std::vector<std::optional<Cell>> Whole(int c, int r) {
  return {Cell{c, r}, Cell{c + 1, r}, Cell{c, r + 1}, Cell{c + 1, r + 1}};
}

TEST_F(ChipSetGraphicTest, DrawsEachTileFromItsPieces) {
  // Quarters are listed top left, top right, bottom left, bottom right. An empty list marks the
  // cleared chip, which is painted but has no markers to read.
  struct Case {
    const char* what;
    int32_t tileId, frame, waterAnimation, animationSpeed;
    std::vector<std::optional<Cell>> quarters;
  };
  // Water ids step by 1000 per kind, 50 per shore combination and 1 per variant, so 750 is
  // combination 15, variant 0. A water step lasts 24 frames, or 12 at speed 1: frame 72 is step 3,
  // which shows picture 1 in the back-and-forth cycle but picture 0 when three pictures cycle.
  // Animated tiles step every 6 frames, two rows down each time, so frame 18 moves row 8 to 14.
  // Terrain id 4599 is block 11, variant 49, and lower id 5000 is chip 18.
  const std::vector<Case> cases = {
      {"water inside", 0, 0, 0, 0, Whole(0, 8)},
      {"water picture 1", 0, 24, 0, 0, Whole(2, 8)},
      {"water picture 2", 0, 48, 0, 0, Whole(4, 8)},
      {"water step 3 shows picture 1", 0, 72, 0, 0, Whole(2, 8)},
      {"water cycling three pictures", 0, 72, 1, 0, Whole(0, 8)},
      {"fast water", 0, 12, 0, 1, Whole(2, 8)},
      {"water west edge", 16, 0, 0, 0, {Cell{0, 2}, Cell{1, 8}, Cell{0, 3}, Cell{1, 9}}},
      {"water north edge", 20, 0, 0, 0, {Cell{0, 4}, Cell{1, 4}, Cell{0, 9}, Cell{1, 9}}},
      {"water inner corner", 1, 0, 0, 0, {Cell{0, 6}, Cell{1, 8}, Cell{0, 9}, Cell{1, 9}}},
      {"water block", 49, 0, 0, 0, Whole(0, 0)},
      {"water shore corner", 50, 0, 0, 0, {Cell{0, 10}, Cell{1, 8}, Cell{0, 9}, Cell{1, 9}}},
      {"water shore moves", 50, 24, 0, 0, {Cell{2, 10}, Cell{3, 8}, Cell{2, 9}, Cell{3, 9}}},
      {"water all shores", 750, 0, 0, 0, Whole(0, 10)},
      {"second water inside", 1000, 0, 0, 0, Whole(0, 8)},
      {"second water all edges", 1046, 0, 0, 0, Whole(6, 0)},
      {"second water north edge", 1020, 0, 0, 0, {Cell{6, 4}, Cell{7, 4}, Cell{0, 9}, Cell{1, 9}}},
      {"deep water inside", 2000, 0, 0, 0, Whole(0, 14)},
      {"deep water block", 2049, 0, 0, 0, Whole(0, 12)},
      {"deep water shore", 2050, 0, 0, 0, {Cell{0, 12}, Cell{1, 14}, Cell{0, 15}, Cell{1, 15}}},
      {"animated first frame", 3000, 0, 0, 0, Whole(6, 8)},
      {"animated fourth frame", 3000, 18, 0, 0, Whole(6, 14)},
      {"animated frames wrap", 3000, 24, 0, 0, Whole(6, 8)},
      {"second animated", 3050, 6, 0, 0, Whole(8, 10)},
      {"third animated", 3149, 0, 0, 0, Whole(10, 8)},
      {"animated id on a terrain chip", 3150, 0, 0, 0, Whole(0, 16)},
      {"last animated id on a terrain chip", 3749, 6, 0, 0, Whole(18, 26)},
      {"terrain inside", 4000, 0, 0, 0, Whole(2, 20)},
      {"terrain north-west edges", 4034, 0, 0, 0, Whole(0, 18)},
      {"terrain with inner corner",
       4035,
       0,
       0,
       0,
       {Cell{0, 18}, Cell{1, 18}, Cell{0, 19}, Cell{5, 17}}},
      {"terrain lone", 4046, 0, 0, 0, {Cell{0, 18}, Cell{5, 18}, Cell{0, 23}, Cell{5, 23}}},
      {"terrain block", 4049, 0, 0, 0, Whole(0, 16)},
      {"last terrain", 4599, 0, 0, 0, Whole(18, 24)},
      {"first lower chip", 5000, 0, 0, 0, Whole(24, 0)},
      {"last lower chip", 5143, 0, 0, 0, Whole(46, 14)},
      {"empty upper chip drawn on an opaque sheet", 10000, 0, 0, 0, {}},
      {"first upper chip of the right columns", 10048, 0, 0, 0, Whole(48, 0)},
      {"last upper chip", 10143, 0, 0, 0, Whole(58, 30)},
      {"upper id clamped to the last chip", 19999, 0, 0, 0, Whole(58, 30)},
  };
  for (const Case& c : cases) {
    // Set for every case, so one case's animation settings do not carry over into the next.
    tileset_.WaterAnimation = c.waterAnimation;
    tileset_.AnimationSpeed = c.animationSpeed;
    const auto quarters = Quarters(c.tileId, c.frame);
    if (c.quarters.empty()) {
      // Upper chip 0 is all index 0: drawn opaquely, it shows index 0 and no markers.
      EXPECT_EQ(BoardIndex(board_, 0, 0), 0) << c.what;
      continue;
    }
    EXPECT_EQ(quarters, c.quarters) << c.what << " (tile " << c.tileId << ")";
  }
}

TEST_F(ChipSetGraphicTest, IdsThatNameNoPictureDrawNothing) {
  // The ids sit on both sides of each gap between the tile ranges: 3750 to 3999, 4600 to 4999 and
  // 5144 to 9999, then from 20000 up.
  for (int32_t id : {-1, 3750, 3999, 4600, 4999, 5144, 9999, 20000, 65535}) {
    Quarters(id, 0);
    EXPECT_TRUE(Untouched()) << id;
  }
}

TEST_F(ChipSetGraphicTest, UnboundTilesetDrawsNothing) {
  // Tile 5000 draws while the tileset is bound, so an untouched board can only come from the
  // missing binding.
  graphic_.SetChipSet(nullptr);
  Quarters(5000, 0);
  EXPECT_TRUE(Untouched());
}

TEST_F(ChipSetGraphicTest, TransparentSheetSkipsClearChips) {
  graphic_.SetTransparent(true);
  // Both chips consist wholly of index 0: upper chip 0, and lower chip 20 as 5002 - 5000 + 18.
  for (int32_t id : {10000, 5002}) {
    Quarters(id, 0);
    EXPECT_TRUE(Untouched()) << id;
  }
  // A chip with one see-through pixel is drawn, that pixel left as it was.
  Quarters(5003, 0);
  EXPECT_EQ(CellAt(0, 0), (Cell{30, 0}));
  EXPECT_EQ(board_.ScanLine(5)[5], test::kUntouched);
}

TEST_F(ChipSetGraphicTest, ScalesTilesToTheSquare) {
  test::FillUntouched(board_, 32, 32);
  graphic_.DrawTile(board_, 0, 0, 32, 16, 0);  // water west edge: four separate quarters
  // Each 8-pixel quarter now covers 16 pixels, so the quarters start at 0 and 16 and the markers
  // are 2 apart.
  EXPECT_EQ(CellAt(0, 0, 2), (Cell{0, 2}));
  EXPECT_EQ(CellAt(16, 0, 2), (Cell{1, 8}));
  EXPECT_EQ(CellAt(0, 16, 2), (Cell{0, 3}));
  EXPECT_EQ(CellAt(16, 16, 2), (Cell{1, 9}));
  EXPECT_EQ(BoardIndex(board_, 1, 1), 1);  // each source pixel covers 2 x 2
}

TEST_F(ChipSetGraphicTest, ChipCellsFollowTheSheetLayout) {
  struct Case {
    bool upper;
    int32_t chip;
    Cell cell;
  };
  // Single chips fill strips 12 cells wide, six chips to a row. Lower chip 113 is the 96th from
  // 18, at column 24 + 5 x 2 and row 15 x 2; chip 114 starts the next strip at column 36. Upper
  // chip 0 continues that strip at row 16, and chip 48 opens the one at column 48.
  const Case cases[] = {
      {false, 18, {24, 0}},  {false, 23, {34, 0}},   {false, 24, {24, 2}}, {false, 113, {34, 30}},
      {false, 114, {36, 0}}, {false, 161, {46, 14}}, {true, 0, {36, 16}},  {true, 47, {46, 30}},
      {true, 48, {48, 0}},   {true, 143, {58, 30}},  {false, 6, {0, 16}},  {false, 17, {18, 24}},
  };
  for (const Case& c : cases) {
    const TCellWord word =
        c.upper ? graphic_.UpperChipCell(c.chip) : graphic_.LowerChipCell(c.chip);
    EXPECT_EQ((Cell{CellColumn(word), CellRow(word)}), c.cell)
        << (c.upper ? "upper " : "lower ") << c.chip;
  }
}

TEST_F(ChipSetGraphicTest, BlockLinksNameTheFirstMatchingTerrain) {
  // A terrain block links to the block whose first 16 x 16 chip equals its own second one. Block 8
  // matches both 6 and 11, and the lower number wins. Blocks 6 and 9 match nothing and give -1, as
  // do numbers outside the terrain blocks at the upper end and below zero.
  const std::pair<int32_t, int32_t> cases[] = {{7, 9}, {8, 6},   {6, -1},  {9, -1},  {0, 0},
                                               {5, 0}, {17, -1}, {18, -1}, {-1, -1}, {161, -1}};
  for (auto [chip, link] : cases) EXPECT_EQ(graphic_.GetBlockLink(chip), link) << chip;
}

TEST_F(ChipSetGraphicTest, SheetThatFailsToLoadKeepsTheBlockLinksItHad) {
  // The links still come from the sheet bound in SetUp, while the flags already follow the blank
  // one: tile 5000 was opaque before this call.
  EXPECT_THROW(graphic_.SetFileName("nowhere"), EFOpenError);
  EXPECT_EQ(graphic_.GetBlockLink(7), 9);
  EXPECT_EQ(graphic_.GetBlockLink(8), 6);
  EXPECT_EQ(graphic_.GetBlockLink(6), -1);
  EXPECT_FALSE(graphic_.IsOpaqueTile(5000)) << "the flags describe the cleared sheet";
}

// A single index 0 pixel is enough to make a tile not opaque, but a chip counts as clear only when
// all its pixels are 0. Chip 21, with one such pixel, is therefore neither.
TEST_F(ChipSetGraphicTest, OpaqueTilesAreThoseWithoutIndexZero) {
  const std::pair<int32_t, bool> cases[] = {
      {0, true},      {2500, true},    {3000, true},  {4000, true}, {3750, true},
      {5000, true},   {5002, false},   {5003, false}, {5143, true}, {5144, false},
      {99999, false}, {100000, false}, {-1, false}};
  for (auto [id, opaque] : cases) EXPECT_EQ(graphic_.IsOpaqueTile(id), opaque) << id;
  EXPECT_TRUE(graphic_.LowerChipClear(20));
  EXPECT_FALSE(graphic_.LowerChipClear(21));
  EXPECT_TRUE(graphic_.UpperChipClear(0));
  EXPECT_FALSE(graphic_.UpperChipClear(1));
}

TEST(ChipSetGraphic, WaterWithASeeThroughPixelIsNotOpaque) {
  test::TestGame game;
  TBitmap sheet = test::MakePicture(480, 256, [](int, int) { return uint8_t{9}; });
  // Pixel (40, 100) lies in cell (5, 12), left of the animated tiles that start at column 6. It
  // therefore affects the water ids, checked at both ends of their range, but not 3000.
  sheet.ScanLine(100)[40] = 0;  // in the shore and inside rows below the water block
  game.Put("ChipSet", "holed", sheet);
  TKivChipSetGraphic graphic;
  graphic.SetFileName("holed");
  EXPECT_FALSE(graphic.IsOpaqueTile(0));
  EXPECT_FALSE(graphic.IsOpaqueTile(2999));
  EXPECT_TRUE(graphic.IsOpaqueTile(3000));
}

TEST(ChipSetGraphic, TranslucencyGivesAnOpacityInRange) {
  TKivChipSetGraphic graphic;
  // Each level takes 30 from 255: level 8 leaves 15, and level 9 would give -15 and is held at 0.
  // The extreme levels would overflow 32 bits if multiplied by 30 directly.
  const std::pair<int32_t, int32_t> cases[] = {{0, 255},  {2, 195},       {8, 15},         {9, 0},
                                               {-3, 255}, {INT32_MAX, 0}, {INT32_MIN, 255}};
  for (auto [level, opacity] : cases) {
    graphic.SetTranslucency(level);
    EXPECT_EQ(graphic.Sheet().Opacity, opacity) << level;
  }
}

TEST(ChipSetGraphic, MissingSheetRaisesOnceAndKeepsItsName) {
  test::TestGame game;
  TKivChipSetGraphic graphic;
  EXPECT_THROW(graphic.SetFileName("nowhere"), EFOpenError);
  EXPECT_EQ(graphic.FileName(), "nowhere");
  // The name was stored despite the failure, so asking for it again counts as no change and does
  // not try the file.
  EXPECT_NO_THROW(graphic.SetFileName("nowhere"));
  EXPECT_EQ(graphic.Sheet().Width(), 480);
  EXPECT_EQ(graphic.Sheet().Height(), 256);
}

TEST(ChipSetGraphic, SameNameIsNotReloaded) {
  test::TestGame game;
  game.Put("ChipSet", "a", test::MakePicture(480, 256, [](int, int) { return uint8_t{3}; }));
  TKivChipSetGraphic graphic;
  graphic.SetFileName("a");
  EXPECT_EQ(graphic.Sheet().ScanLine(0)[0], 3);
  // Replaces the stored picture under the same name; still reading 3 afterwards proves that the
  // second SetFileName loaded nothing.
  game.Put("ChipSet", "a", test::MakePicture(480, 256, [](int, int) { return uint8_t{4}; }));
  graphic.SetFileName("a");
  EXPECT_EQ(graphic.Sheet().ScanLine(0)[0], 3);
}

TEST(ChipSetGraphic, PieceTablesFollowTheShapeRules) {
  // Spot checks of the constant tables against the rules, for every variant's mask.
  for (int v = 0; v < 47; ++v) {
    const TQuarters& t = TerrainPieces(v);
    // A terrain block is 6 cells wide and 8 high; a larger offset would take a piece from a
    // neighbouring block.
    for (const TPiece& p : t) {
      EXPECT_LT(p.Column, 6) << v;
      EXPECT_LT(p.Row, 8) << v;
    }
    for (int kind = 0; kind < 3; ++kind) {
      for (const TPiece& p : WaterPieces(kind, v)) {
        // These are offsets for the first water picture, two cells wide. Only kind 1 reaches
        // further, as its edges come from columns 6 and 7, and only kind 2 goes below row 9, down
        // to its inside at rows 14 and 15.
        EXPECT_LT(p.Column, kind == 1 ? 8 : 2) << kind << " " << v;
        EXPECT_LT(p.Row, kind == 2 ? 16 : 10) << kind << " " << v;
      }
    }
  }
  // Variants 47 and 48 have no edges and draw the inside.
  EXPECT_EQ(TerrainPieces(47), TerrainPieces(0));
  EXPECT_EQ(WaterPieces(2, 48), WaterPieces(2, 0));
}

}  // namespace
}  // namespace tessel
