/*
 * Checks how a map layer stores, reads and resizes its 16-bit cells, and how tile ids map to chip
 * indices. Two tests fill each cell with x + 100 * y, so an expected value names the cell that was
 * read: 1419 is (19, 14). Reads obey LoopX and LoopY while writes do not, and a read that finds no
 * cell gives -1.
 */
#include "database/map_layer.h"

#include <gtest/gtest.h>

#include "platform/exception.h"

namespace tessel {
namespace {

TEST(TileIds, ConvertToAndFromChipIndices) {
  const struct {
    int32_t tile, chip;
  } toChip[] = {{-5, -1},  {0, 0},    {999, 0},   {2999, 2},  {3000, 3},   {3049, 3},
                {3149, 5}, {4000, 6}, {4599, 17}, {5000, 18}, {5143, 161}, {10000, 5018}};
  // Below 3000 a chip spans 1000 ids, from 3000 to 4999 it spans 50, and from 5000 on each id has
  // its own chip: 3149 gives 3 + 149 / 50 = 5. The way back yields the first id of the span, so
  // 4599 becomes chip 17 and then 4550.
  for (const auto& c : toChip) EXPECT_EQ(TileIdToChipIndex(c.tile), c.chip) << c.tile;
  const struct {
    int32_t chip, tile;
  } toTile[] = {{0, 0},    {2, 2000},  {3, 3000},  {4, 3050},
                {6, 4000}, {17, 4550}, {18, 5000}, {161, 5143}};
  for (const auto& c : toTile) EXPECT_EQ(ChipIndexToTileId(c.chip), c.tile) << c.chip;
}

TEST(MapLayer, StartsAsTwentyByFifteenOfItsFillTile) {
  TKivMapLayer upper(10000);
  EXPECT_EQ(upper.Width(), 20);
  EXPECT_EQ(upper.Height(), 15);
  EXPECT_EQ(upper.GetTile(19, 14), 10000);
}

TEST(MapLayer, SetSizeKeepsTheOverlapAndFillsNewCells) {
  TKivMapLayer layer(7);
  for (int32_t y = 0; y < 15; ++y)
    for (int32_t x = 0; x < 20; ++x) layer.SetTile(x, y, x + 100 * y);
  layer.SetSize(10, 5);
  EXPECT_EQ(layer.GetTile(9, 4), 409);
  EXPECT_EQ(layer.GetTile(10, 0), -1);
  layer.SetSize(20, 15);
  EXPECT_EQ(layer.GetTile(9, 4), 409);
  EXPECT_EQ(layer.GetTile(3, 2), 203);
  // This cell held 10 before the shrink; cells cut away are lost and come back as the fill tile.
  EXPECT_EQ(layer.GetTile(10, 0), 7);
  EXPECT_EQ(layer.GetTile(0, 5), 7);
  EXPECT_EQ(layer.Tiles().size(), 300u);
}

TEST(MapLayer, SetSizeRefusesSizesBeyondTheLimit) {
  TKivMapLayer layer(0);
  for (auto [w, h] : {std::pair{-1, 5}, {5, -1}, {501, 1}, {1, 501}})
    EXPECT_THROW(layer.SetSize(w, h), Exception) << w << " x " << h;
  EXPECT_EQ(layer.Width(), 20);
  layer.SetSize(500, 500);
  EXPECT_EQ(layer.GetTile(499, 499), 0);
}

TEST(MapLayer, GetTileWrapsOnlyOnLoopingAxes) {
  // In C++ -41 % 20 is -1, so a wrapped index must be brought back into range, here to 19. In the
  // last case 2000000021 leaves 1 and -30 leaves 0, which is cell (1, 0).
  const struct {
    bool loopX, loopY;
    int32_t x, y, expected;
  } cases[] = {
      {false, false, -1, 0, -1},    {false, false, 20, 0, -1},  {false, false, 0, -1, -1},
      {false, false, 19, 14, 1419}, {true, false, -1, 0, 19},   {true, false, 20, 3, 300},
      {true, false, -41, 0, 19},    {true, false, 0, 15, -1},   {false, true, 2, -1, 1402},
      {false, true, -1, -1, -1},    {true, true, -1, -1, 1419}, {true, true, 2000000021, -30, 1},
  };
  TKivMapLayer layer(0);
  for (int32_t y = 0; y < 15; ++y)
    for (int32_t x = 0; x < 20; ++x) layer.SetTile(x, y, x + 100 * y);
  for (const auto& c : cases) {
    layer.LoopX = c.loopX;
    layer.LoopY = c.loopY;
    EXPECT_EQ(layer.GetTile(c.x, c.y), c.expected)
        << c.loopX << c.loopY << " (" << c.x << ", " << c.y << ")";
  }
}

TEST(MapLayer, SetTileStoresLowBitsAndIgnoresOutsideEvenWhenLooping) {
  TKivMapLayer layer(0);
  layer.LoopX = layer.LoopY = true;
  layer.SetTile(-1, 0, 5);
  layer.SetTile(20, 0, 5);
  layer.SetTile(3, 3, 0x12345);
  for (uint16_t cell : layer.Tiles()) EXPECT_TRUE(cell == 0 || cell == 0x2345);
  EXPECT_EQ(layer.GetTile(3, 3), 0x2345);
  layer.SetTile(4, 4, -1);
  // A stored -1 reads as 65535, so it cannot be confused with the -1 that GetTile returns outside
  // the layer.
  EXPECT_EQ(layer.GetTile(4, 4), 65535);
}

}  // namespace
}  // namespace tessel
