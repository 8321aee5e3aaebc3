/*
 * Checks how a map cell's tile number is chosen from its neighbours. The table tests come first: a
 * mask of foreign neighbours, one bit each, is reduced to a canonical mask and then to a shape
 * variant added to the terrain's base tile. The later tests run that through ResolveAutoTile for
 * single cells, including map borders, looping, linked blocks and water, and through
 * PaintAutoTile, which also reshapes the cells around the pen.
 */
#include "database/autotile.h"

#include <gtest/gtest.h>

#include <set>

#include "database/map_graphics.h"
#include "database/map_layer.h"

namespace tessel {
namespace {

// The default size puts the last column at 19 and the last row at 14, which the looping tests rely
// on.
TKivMapLayer LayerOf(int32_t tile, int32_t width = 20, int32_t height = 15) {
  TKivMapLayer layer(static_cast<uint16_t>(tile));
  layer.SetSize(width, height);
  return layer;
}

// A foreign side makes the two corners beside it irrelevant. Mask 25 is west (16) with both
// western corners (8 and 1), so it gives the same variant as 16 alone. Bits above the low eight
// are dropped, so 0x1FF acts as 255.
TEST(AutoTileTables, MasksMapToTheirCanonicalVariant) {
  const struct {
    int32_t mask, variant;
  } cases[] = {{0, 0},   {15, 15},  {16, 16},  {17, 16},   {25, 16},
               {96, 36}, {103, 36}, {255, 46}, {0x1FF, 46}};
  for (const auto& c : cases) EXPECT_EQ(MaskVariant(c.mask), c.variant) << c.mask;
}

TEST(AutoTileTables, EveryCanonicalMaskHasExactlyOneVariant) {
  std::set<uint8_t> canonical;
  for (int mask = 0; mask < 256; ++mask)
    canonical.insert(CanonicalMask(static_cast<uint8_t>(mask)));
  // With no foreign side the four corners are free, giving 16 masks. One side leaves two corners
  // (4 x 4 = 16), an opposite pair none (2), an adjacent pair one (4 x 2 = 8), three sides none
  // (4) and four sides none (1), which adds up to 47.
  EXPECT_EQ(canonical.size(), 47u);
  std::set<uint8_t> listed;
  for (int v = 0; v <= kLoneVariant; ++v) {
    EXPECT_EQ(CanonicalMask(VariantMask(v)), VariantMask(v)) << v;
    EXPECT_EQ(MaskVariant(VariantMask(v)), v);
    listed.insert(VariantMask(v));
  }
  // Equal sets of 47, filled from 47 variants, also prove that no two variants share a mask.
  EXPECT_EQ(listed, canonical);
  for (int v : {-1, 47, 48, 49, 50}) EXPECT_EQ(VariantMask(v), 0) << v;
}

TEST(ResolveAutoTile, CellsTakeTheShapeOfTheirNeighbours) {
  const struct {
    const char* what;
    int32_t around;                // every other cell
    int32_t foreignDx, foreignDy;  // one neighbour of tile 5000, or (0, 0) for none
    int32_t cell, expected;
  } cases[] = {
      {"lone terrain cell", 5000, 0, 0, 4000, 4046},
      {"only the west is foreign", 4000, -1, 0, 4000, 4016},
      {"only the north-east is foreign", 4000, 1, -1, 4000, 4002},
      {"nothing foreign", 4000, 0, 0, 4000, 4000},
      {"animated among water is one terrain", 1000, 0, 0, 3050, 3050},
      {"terrain among water is foreign", 1000, 0, 0, 4000, 4046},
  };
  for (const auto& c : cases) {
    TKivMapLayer layer = LayerOf(c.around);
    // An offset of (0, 0) would hit the tested cell itself, so it can stand for no foreign
    // neighbour.
    if (c.foreignDx || c.foreignDy) layer.SetTile(5 + c.foreignDx, 5 + c.foreignDy, 5000);
    layer.SetTile(5, 5, c.cell);
    layer.ResolveAutoTile(5, 5, c.cell, 0xFF);
    EXPECT_EQ(layer.GetTile(5, 5), c.expected) << c.what;
  }
}

TEST(ResolveAutoTile, WholeLayerOfOneTerrainIsPlainEverywhereBordersIncluded) {
  // Starts from a shape other than the plain one, so 4000 shows that each cell was recomputed. The
  // border cells come out plain because neighbours beyond the edge count as the same terrain.
  TKivMapLayer layer = LayerOf(4049, 6, 5);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 6; ++x) layer.ResolveAutoTile(x, y, layer.GetTile(x, y), 0xFF);
  for (uint16_t cell : layer.Tiles()) EXPECT_EQ(cell, 4000);
}

TEST(ResolveAutoTile, LoopingLayerSeesTheFarColumnAsWestNeighbour) {
  for (bool loop : {false, true}) {
    TKivMapLayer layer = LayerOf(4000);
    // The whole column is foreign, so with looping the cell at column 0 has a foreign west side
    // and western corners; the corners are absorbed and variant 16 remains.
    for (int32_t y = 0; y < 15; ++y) layer.SetTile(19, y, 5000);
    layer.LoopX = loop;
    layer.ResolveAutoTile(0, 5, 4000, 0xFF);
    EXPECT_EQ(layer.GetTile(0, 5), loop ? 4016 : 4000) << loop;
  }
}

TEST(ResolveAutoTile, MaskKeepsTheOtherBitsFromTheGivenShape) {
  TKivMapLayer layer = LayerOf(5000);
  layer.SetTile(5, 5, 4000);
  // Variant 49 stands for variant 0: nothing kept, nothing recomputed.
  layer.ResolveAutoTile(5, 5, 4049, 0);
  EXPECT_EQ(layer.GetTile(5, 5), 4000);
  // Lone shape kept except the west side and its corners, which are recomputed and
  // found foreign too; then a cell whose west is the same keeps the rest of 46.
  layer.SetTile(4, 5, 4000);
  // The mask names the neighbours to look at again; the other bits come from the shape passed in,
  // not from the layer. West now matches and its bit clears, while the two corners stay foreign
  // but are absorbed by the north and south sides.
  layer.ResolveAutoTile(5, 5, 4046, nbWest | nbNorthWest | nbSouthWest);
  EXPECT_EQ(layer.GetTile(5, 5), 4000 + MaskVariant(0xFF & ~nbWest));
  // Plain chips come out unchanged.
  layer.ResolveAutoTile(5, 5, 5007, 0xFF);
  EXPECT_EQ(layer.GetTile(5, 5), 5007);
  // Outside the layer nothing happens.
  layer.ResolveAutoTile(-1, 5, 4000, 0xFF);
  layer.ResolveAutoTile(20, 5, 4000, 0xFF);
}

TEST(ResolveAutoTile, LinkedBlocksCountAsTheSameTerrain) {
  struct TLinks : TKivChipSetGraphicBase {
    void SetChipSet(const TKivChipSetItem*) override {}
    int32_t GetBlockLink(int32_t chip) const override {
      // Terrain blocks are 50 tiles apart, so 4000 belongs to chip 6 and 4050 to chip 7. The link
      // makes a neighbour of chip 7 pass for chip 6.
      return chip == 7 ? 6 : DefaultBlockLink(chip);
    }
  } links;
  TKivMapLayer layer = LayerOf(4050);  // chip 7 everywhere
  layer.SetTile(5, 5, 4000);
  layer.ResolveAutoTile(5, 5, 4000, 0xFF);
  EXPECT_EQ(layer.GetTile(5, 5), 4046);
  layer.ChipSetGraphic = &links;
  layer.ResolveAutoTile(5, 5, 4000, 0xFF);
  EXPECT_EQ(layer.GetTile(5, 5), 4000);
  // The link goes one way only: chip 7 does not see chip 6 as its own.
  layer.ResolveAutoTile(4, 5, 4050, 0xFF);
  // Only the east neighbour is foreign, which is variant 24, so the cell becomes 4074.
  EXPECT_EQ(layer.GetTile(4, 5), 4050 + MaskVariant(nbEast));
}

// Water adds 50 times a sum of corner weights, 1 for north-west up to 8 for south-east, so all
// four give 50 x 15. A shallow cell marks a corner when both sides next to it are deep. A deep
// cell needs both sides and the diagonal to be shallow, and at the layer's corner the cells
// outside count as such.
TEST(ResolveAutoTile, WaterCornersMarkWhereTheKindsMeet) {
  const struct {
    const char* what;
    int32_t fill;
    int32_t x, y, tile;
    std::vector<std::tuple<int32_t, int32_t, int32_t>> others;
    int32_t expected;
  } cases[] = {
      {"shallow cell with deep water north and west", 0, 5, 5, 0, {{5, 4, 2000}, {4, 5, 2000}}, 50},
      {"shallow cell with deep water on all sides",
       0,
       5,
       5,
       0,
       {{5, 4, 2000}, {4, 5, 2000}, {6, 5, 2000}, {5, 6, 2000}},
       50 * 15},
      {"kind 1 behaves as kind 0", 1000, 5, 5, 1000, {{5, 6, 2000}, {6, 5, 2000}}, 1000 + 50 * 8},
      {"shallow cell with deep water only north", 0, 5, 5, 0, {{5, 4, 2000}}, 0},
      {"deep cell in the top-left corner of the layer", 2000, 0, 0, 2000, {}, 2000 + 50},
      {"deep cell with shallow water west and north",
       2000,
       5,
       5,
       2000,
       {{5, 4, 0}, {4, 5, 1000}, {4, 4, 0}},
       2000 + 50},
      {"deep cell whose north-west corner is deep",
       2000,
       5,
       5,
       2000,
       {{5, 4, 0}, {4, 5, 1000}},
       2000},
  };
  for (const auto& c : cases) {
    TKivMapLayer layer = LayerOf(c.fill);
    for (auto [x, y, t] : c.others) layer.SetTile(x, y, t);
    layer.ResolveAutoTile(c.x, c.y, c.tile, 0xFF);
    EXPECT_EQ(layer.GetTile(c.x, c.y), c.expected) << c.what;
  }
}

TEST(PaintAutoTile, UpdatesTheEdgesOfTheEightNeighbours) {
  TKivMapLayer layer = LayerOf(4000);
  layer.PenTile = 5000;
  layer.PaintAutoTile(5, 5);
  // Each neighbour sees the painted cell from its own side: the one above has it to the south and
  // takes variant 28, the one up and left has it to the south-east and takes variant 4. Cells two
  // steps away keep the plain shape.
  const struct {
    int32_t x, y, expected;
  } cells[] = {{5, 5, 5000}, {4, 4, 4004}, {5, 4, 4028}, {6, 4, 4008}, {4, 5, 4024}, {6, 5, 4016},
               {4, 6, 4002}, {5, 6, 4020}, {6, 6, 4001}, {3, 5, 4000}, {5, 7, 4000}};
  for (const auto& c : cells) EXPECT_EQ(layer.GetTile(c.x, c.y), c.expected) << c.x << ", " << c.y;
  // Painting the terrain back restores the plain shape around it.
  layer.PenTile = 4000;
  layer.PaintAutoTile(5, 5);
  for (uint16_t cell : layer.Tiles()) EXPECT_EQ(cell, 4000);
}

TEST(PaintAutoTile, AtTheCornerTouchesOnlyNeighboursInsideUnlessItLoops) {
  for (bool loop : {false, true}) {
    TKivMapLayer layer = LayerOf(4000);
    layer.LoopX = layer.LoopY = loop;
    layer.PenTile = 5000;
    layer.PaintAutoTile(0, 0);
    EXPECT_EQ(layer.GetTile(1, 0), 4016);
    EXPECT_EQ(layer.GetTile(0, 1), 4020);
    EXPECT_EQ(layer.GetTile(1, 1), 4001);
    EXPECT_EQ(layer.GetTile(19, 14), loop ? 4004 : 4000);
    EXPECT_EQ(layer.GetTile(19, 0), loop ? 4024 : 4000);
    // Counting over the whole layer catches changes in cells not named above. The pen cell and its
    // eight neighbours make 9 when the layer loops; at an unlooped corner only three neighbours
    // exist, which makes 4.
    int changed = 0;
    for (uint16_t cell : layer.Tiles()) changed += cell != 4000;
    EXPECT_EQ(changed, loop ? 9 : 4);
  }
}

}  // namespace
}  // namespace tessel
