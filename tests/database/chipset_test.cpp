/*
 * Checks how a tileset record is saved and loaded, and how tile ids lead to entries of its terrain
 * and flag tables. Records are compared as hex text, with SavedHex giving the saved bytes and
 * LoadHex feeding bytes back in. A save is a run of chunks (id, length, payload) closed by 00, and
 * loading starts from the reset values, so a chunk that is absent undoes earlier changes.
 */
#include "database/chipset.h"

#include <gtest/gtest.h>

#include "tests/database/record_roundtrip.h"

namespace tessel {
namespace {

using test::LoadHex;
using test::SavedHex;

std::string Repeat(const std::string& hex, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += hex + " ";
  return out;
}

TEST(ChipSet, TablesAtTheirResetValuesAreNotWritten) {
  TKivChipSetItem chipset(1);
  EXPECT_EQ(SavedHex(chipset), "00");
  // Upper chip 0 is not compared.
  chipset.UpperFlags[0] = 0;
  EXPECT_EQ(SavedHex(chipset), "00");
  TKivChipSetItem back(1);
  back.Terrain[5] = 9;
  LoadHex(back, "00");
  EXPECT_EQ(back.GetUpperFlags(0), 31);
  EXPECT_EQ(back.GetUpperFlags(143), 15);
  EXPECT_EQ(back.GetLowerFlags(161), 15);
  EXPECT_EQ(back.GetTerrain(5), 1);
}

TEST(ChipSet, EachChangedTableIsWrittenAndRoundTrips) {
  // Lengths above 127 take two bytes of seven bits, high part first: 82 44 is 2 * 128 + 68 = 324,
  // or 162 terrain entries of two bytes. 81 22 is 162 lower flags and 81 10 is 144 upper flags.
  const struct {
    void (*change)(TKivChipSetItem&);
    std::string saved;
  } cases[] = {
      {[](TKivChipSetItem& c) { c.Terrain[161] = 0x0203; },
       "03 82 44 " + Repeat("01 00", 161) + "03 02 00"},
      {[](TKivChipSetItem& c) { c.LowerFlags[0] = 0x30; },
       "04 81 22 30 " + Repeat("0F", 161) + "00"},
      {[](TKivChipSetItem& c) { c.UpperFlags[143] = 0x40; },
       "05 81 10 1F " + Repeat("0F", 142) + "40 00"},
  };
  for (const auto& c : cases) {
    TKivChipSetItem chipset(1);
    c.change(chipset);
    EXPECT_EQ(SavedHex(chipset), c.saved);
    TKivChipSetItem back(1);
    LoadHex(back, c.saved);
    EXPECT_EQ(SavedHex(back), c.saved);
  }
}

TEST(ChipSet, ChangedRecordRoundTrips) {
  TKivChipSetItem chipset(2);
  chipset.Name = "World";
  chipset.SheetName = "world";
  chipset.Terrain[18] = 4;
  chipset.UpperFlags[0] = 0;
  chipset.UpperFlags[1] = 0x50;
  chipset.WaterAnimation = 1;
  chipset.AnimationSpeed = 1;
  TKivChipSetItem back(2);
  LoadHex(back, SavedHex(chipset));
  EXPECT_EQ(SavedHex(back), SavedHex(chipset));
  EXPECT_EQ(back.Name, "World");
  EXPECT_EQ(back.SheetName, "world");
  EXPECT_EQ(back.TerrainOfTile(5000), 4);
  // Written with the rest of its table, upper chip 0 reads back as it was saved.
  EXPECT_EQ(back.GetUpperFlags(0), 0);
  EXPECT_EQ(back.UpperFlagsOfTile(10001), 0x50);
  EXPECT_EQ(back.WaterAnimation, 1);
  EXPECT_EQ(back.AnimationSpeed, 1);
}

TEST(ChipSet, TablesOfTheWrongLengthKeepTheirResetValues) {
  TKivChipSetItem chipset(1);
  // Chunk 3 brings 2 bytes instead of 324, chunk 4 brings 3 instead of 162 and chunk 5 brings 1
  // instead of 144. Passing them by their length still leads to name chunk 01 at the end.
  LoadHex(chipset, "03 02 05 00 04 03 00 00 00 05 01 00 2A 01 07 01 01 4E 00");
  EXPECT_EQ(chipset.GetTerrain(0), 1);
  EXPECT_EQ(chipset.GetLowerFlags(0), 15);
  EXPECT_EQ(chipset.GetUpperFlags(0), 31);
  EXPECT_EQ(chipset.Name, "N");
}

// From 3000 and from 4000 a chip spans 50 ids: 3149 gives 3 + 149 / 50 = 5. From 5000 it is one id
// per chip, so 5143 gives 18 + 143 = 161, and ids from 10000 stop at chip 143. Division rounds
// toward zero, hence -1 gives 0.
TEST(ChipSet, TileIdsMapToChips) {
  const struct {
    int32_t tile, chip;
  } cases[] = {
      {0, 0},       {999, 0},     {1000, 1},    {2999, 2},    {3000, 3},   {3049, 3},
      {3050, 4},    {3149, 5},    {3999, 22},   {4000, 6},    {4049, 6},   {4050, 7},
      {4599, 17},   {5000, 18},   {5143, 161},  {9999, 5017}, {10000, 0},  {10005, 5},
      {10143, 143}, {10144, 143}, {65535, 143}, {-1, 0},      {-1000, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(TKivChipSetItem::TileToChipIndex(c.tile), c.chip) << c.tile;
}

TEST(ChipSet, ChipLookupsOutsideTheTablesAreZero) {
  TKivChipSetItem chipset(1);
  const struct {
    int32_t chip, terrain, lower, upper;
  } cases[] = {{0, 1, 15, 31}, {143, 1, 15, 15}, {144, 1, 15, 0}, {161, 1, 15, 0},
               {162, 0, 0, 0}, {-1, 0, 0, 0},    {5017, 0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(chipset.GetTerrain(c.chip), c.terrain) << c.chip;
    EXPECT_EQ(chipset.GetLowerFlags(c.chip), c.lower) << c.chip;
    EXPECT_EQ(chipset.GetUpperFlags(c.chip), c.upper) << c.chip;
  }
  // A tile beyond the lower chips reads as outside; an upper tile on the lower lookups
  // takes whatever chip its formula gives.
  EXPECT_EQ(chipset.TerrainOfTile(9999), 0);
  EXPECT_EQ(chipset.LowerFlagsOfTile(10005), 15);
  EXPECT_EQ(chipset.UpperFlagsOfTile(5000), 15);
}

TEST(ChipSet, CatalogGetRaisesTheTilesetMessage) {
  TKivChipSet chipsets;
  try {
    chipsets.Get(1);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event script referenced a tileset that does not exist.");
  }
}

}  // namespace
}  // namespace tessel
