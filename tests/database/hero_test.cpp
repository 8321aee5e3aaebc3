/*
 * Checks hero records as hex text, where a record is a run of chunks (id, length, bytes) closed by
 * 00. The round-trip tests save one hero and load the bytes into a second, so a field that is lost
 * or written wrongly shows up in the copy. The others load hand-written bytes or call setters,
 * then probe the lookups just inside and outside their ranges.
 */
#include "database/hero.h"

#include <gtest/gtest.h>

#include "database/database.h"
#include "tests/database/record_roundtrip.h"

namespace tessel {
namespace {

using test::LoadHex;
using test::SavedHex;

// The space after each copy lets pieces be joined directly into the single-spaced text that
// SavedHex gives.
std::string Repeat(const std::string& hex, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += hex + " ";
  return out;
}

// The reset curve block: maximum HP 1, maximum SP 0, the other four parameters 1.
std::string ResetCurvesHex() {
  return Repeat("01 00", 99) + Repeat("00 00", 99) + Repeat("01 00", 4 * 99);
}

// The curve length 89 24 is a varint of 7-bit groups, high group first: 9 * 128 + 36 = 1188 bytes,
// which is 6 parameters * 99 levels * 2 bytes. A reset name has no chunk, so loading must itself
// clear "stale" or the second save would differ.
TEST(Hero, ResetRecordWritesOnlyItsBlocksAndReloadsByteExact) {
  TKivPlayerItem hero(1);
  const std::string expected = "1F 89 24 " + ResetCurvesHex() + "33 0A " + Repeat("00", 10) +
                               "3F 01 00 48 00 4A 00 50 1C " + Repeat("FF", 28) + "00";
  EXPECT_EQ(SavedHex(hero), expected);
  TKivPlayerItem back(1);
  back.Name = "stale";
  LoadHex(back, expected);
  EXPECT_EQ(SavedHex(back), expected);
}

TEST(Hero, ChangedRecordRoundTrips) {
  TKivPlayerItem hero(3);
  hero.Name = "Alex";
  hero.MaxLevel = 50;
  hero.CanCritical = 0;
  hero.ExpBase = -1;
  hero.SetParamCurve(2, 10, 345);
  hero.SetInitialEquipment(4, 7);
  hero.Skills.FindOrAdd(2)->SkillId = 9;
  // The reset rank array is empty and has to grow before an entry is written. Ids start at 1, so
  // index 1 holds the rank of id 2.
  hero.SetAttributeRankCount(2);
  hero.AttributeRanks[1] = 0;
  hero.BattleCommands[0] = 4;
  hero.Kept67 = "x";
  TKivPlayerItem back(3);
  LoadHex(back, SavedHex(hero));
  EXPECT_EQ(SavedHex(back), SavedHex(hero));
  EXPECT_EQ(back.Name, "Alex");
  EXPECT_EQ(back.MaxLevel, 50);
  EXPECT_EQ(back.CanCritical, 0);
  EXPECT_EQ(back.ExpBase, -1);
  EXPECT_EQ(back.GetParamCurve(2, 10), 345);
  EXPECT_EQ(back.GetInitialEquipment(4), 7);
  EXPECT_EQ(back.Skills.Find(2)->SkillId, 9);
  EXPECT_EQ(back.Skills.Find(2)->Level, 1);
  EXPECT_EQ(back.GetAttributeRank(2), 0);
  EXPECT_EQ(back.GetBattleCommand(0), 4);
}

TEST(Hero, ParamCurveOutsideItsRangesIsZero) {
  TKivPlayerItem hero(1);
  hero.SetParamCurve(3, 99, 999);
  hero.SetParamCurve(6, 1, 5);    // ignored
  hero.SetParamCurve(0, 100, 5);  // ignored
  // Parameters run from 0 to 5 and levels from 1 to 99. A result of 0 does not prove a bad index:
  // {1, 99} is a valid SP entry that holds 0.
  const struct {
    int32_t param, level, value;
  } cases[] = {{0, 1, 1},   {1, 1, 0}, {1, 99, 0}, {5, 99, 1}, {3, 99, 999},
               {2, 100, 0}, {6, 1, 0}, {-1, 1, 0}, {0, 0, 0},  {0, -5, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(hero.GetParamCurve(c.param, c.level), c.value) << c.param << "," << c.level;
}

TEST(Hero, RanksOutsideTheArrayAreC) {
  TKivPlayerItem hero(1);
  // count 3 with ranks 0, 2, 4; attribute count 5 over a block of only 2 bytes
  LoadHex(hero, "47 01 03 48 03 00 02 04 49 01 05 4A 02 01 03 00");
  // An id without a stored byte reads as rank 2. Attribute id 3 is within the count of 5 but past
  // the 2 bytes held, so it reads as 2 as well.
  const struct {
    int32_t id, condition, attribute;
  } cases[] = {{1, 0, 1}, {2, 2, 3}, {3, 4, 2}, {4, 2, 2},
               {5, 2, 2}, {6, 2, 2}, {0, 2, 2}, {-1, 2, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(hero.GetConditionRank(c.id), c.condition) << c.id;
    EXPECT_EQ(hero.GetAttributeRank(c.id), c.attribute) << c.id;
  }
  // Growing keeps what was loaded and fills new entries, even where the count promised more.
  hero.SetAttributeRankCount(6);
  EXPECT_EQ(hero.AttributeRanks, (std::vector<uint8_t>{1, 3, 2, 2, 2, 2}));
  hero.SetConditionRankCount(-4);
  EXPECT_EQ(hero.ConditionRankCount, 0);
  EXPECT_EQ(hero.GetConditionRank(1), 2);
}

TEST(Hero, SavingCutsRankArraysAfterTheirLastRankOtherThanC) {
  TKivPlayerItem hero(1);
  // Condition ranks 2 0 2 2 2 shrink to 2 0, since the 0 is the last rank other than 2. The
  // dropped tail would read as 2 anyway, so lookups keep their results.
  LoadHex(hero, "47 01 05 48 05 02 00 02 02 02 49 01 09 4A 02 01 03 00");
  TKivPlayerItem back(1);
  LoadHex(back, SavedHex(hero));
  EXPECT_EQ(back.ConditionRankCount, 2);
  EXPECT_EQ(back.ConditionRanks, (std::vector<uint8_t>{2, 0}));
  // A count beyond its block is cut to the bytes held, never padded past them.
  EXPECT_EQ(back.AttributeRankCount, 2);
  EXPECT_EQ(back.AttributeRanks, (std::vector<uint8_t>{1, 3}));
}

TEST(Hero, SavingCutsRankArraysToTheDatabaseTables) {
  TKivDataBase database;
  DbStatus->ResetCount(2);
  DbAttrib->ResetCount(3);
  TKivPlayerItem hero(1);
  // None of these ranks is 2, so the table sizes alone shorten the arrays: four condition ranks to
  // 2 and five attribute ranks to 3.
  LoadHex(hero, "47 01 04 48 04 00 01 00 01 49 01 05 4A 05 00 00 00 00 00 00");
  TKivPlayerItem back(1);
  LoadHex(back, SavedHex(hero));
  EXPECT_EQ(back.ConditionRanks, (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(back.AttributeRanks, (std::vector<uint8_t>{0, 0, 0}));
}

TEST(Hero, BattleCommandsReadSixSlots) {
  TKivPlayerItem hero(1);
  hero.BattleCommands = {10, 11, 12, 13, 14, 15, 16};
  const struct { int32_t index, command; } cases[] = {{0, 10}, {5, 15}, {6, -1}, {7, -1}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(hero.GetBattleCommand(c.index), c.command) << c.index;
  EXPECT_EQ(TKivPlayerItem(1).GetBattleCommand(0), -1);
}

TEST(Hero, InitialEquipmentOutsideTheSlotsIsNone) {
  TKivPlayerItem hero(1);
  for (int32_t slot = 0; slot < 5; ++slot) hero.SetInitialEquipment(slot, slot + 20);
  hero.SetInitialEquipment(5, 99);
  hero.SetInitialEquipment(-1, 99);
  const struct { int32_t slot, item; } cases[] = {{0, 20}, {4, 24}, {5, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(hero.GetInitialEquipment(c.slot), c.item) << c.slot;
}

TEST(Hero, DamagedChunksAreSkippedByTheirLength) {
  TKivPlayerItem hero(1);
  // Curves of 4 bytes, equipment of 12, an unknown id 1234, then the name.
  LoadHex(hero, "1F 04 05 00 06 00  33 0C " + Repeat("07", 12) + " 89 52 02 AA BB  01 01 41 00");
  EXPECT_EQ(hero.GetParamCurve(0, 1), 1);
  EXPECT_EQ(hero.GetInitialEquipment(0), 0);
  EXPECT_EQ(hero.Name, "A");
}

TEST(Hero, CatalogGetRaisesTheHeroMessage) {
  TKivPlayer heroes;
  heroes.ResetCount(1);
  EXPECT_EQ(heroes.Get(1).MaxLevel, 99);
  try {
    heroes.Get(2);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event script referenced a hero that does not exist.");
  }
}

}  // namespace
}  // namespace tessel
