/*
 * Checks monster groups with their members, terrain flags and battle event pages, and the HP
 * percentage helper. A troop nests further records: members and pages are catalogs, and a page
 * holds a trigger and a script. Loading starts from the reset state, so chunks that are absent
 * give defaults and not the object's earlier content. The terrain cases fix what a missing flag
 * means, which is the opposite of a skill's missing flag: the troop appears.
 */
#include "database/troop.h"

#include <gtest/gtest.h>

#include "tests/database/record_roundtrip.h"

namespace tessel {
namespace {

using test::Hex;
using test::LoadHex;
using test::SavedHex;

// Members (an empty catalog), the empty terrain block and one reset event page: its
// trigger (the 2-byte flags), the script size and the end-only script.
constexpr const char* kResetTroop =
    "02 01 00 05 00 0B 13 01 01 02 05 01 02 00 00 00 0B 01 04 0C 04 00 00 00 00 00 00";

TEST(Troop, ResetTroopSavesItsKnownFormAndReloadsByteExact) {
  TKivMonGroupItem troop(1);
  EXPECT_EQ(SavedHex(troop), kResetTroop);
  TKivMonGroupItem back(1);
  LoadHex(back, kResetTroop);
  EXPECT_EQ(SavedHex(back), kResetTroop);
}

TEST(Troop, WithoutPagesChunkHasOnePageThatNeverRuns) {
  TKivMonGroupItem troop(1);
  // Four pages beforehand show that loading discards them and leaves the single default page,
  // although the stream has no pages chunk.
  troop.EventPages.ResetCount(4);
  LoadHex(troop, "01 02 53 31 00");
  EXPECT_EQ(troop.Name, "S1");
  ASSERT_EQ(troop.EventPages.Count(), 1);
  EXPECT_EQ(troop.EventPages.Find(1)->Trigger.Flags, 0);
  EXPECT_EQ(troop.EventPages.Find(2), nullptr);
  // The one line is the script's end line.
  EXPECT_EQ(troop.EventPages.Find(1)->Script.Count(), 1);
}

TEST(Troop, AppearsOnTerrainStaysInsideCountAndBlock) {
  const struct {
    const char* bytes;
    int32_t terrain;
    bool appears;
  } cases[] = {
      {"00", 1, true},                          // no flags: everywhere
      {"04 01 03 05 03 01 01 00 00", 5, true},  // above the count
      {"04 01 03 05 03 01 01 00 00", 3, false},
      {"04 01 03 05 03 01 01 00 00", 1, true},
      {"04 01 03 05 03 01 01 00 00", 0, true},
      {"04 01 03 05 03 01 01 00 00", -1, true},
      {"04 01 03 05 01 00 00", 1, false},  // the count promises more than the block
      {"04 01 03 05 01 00 00", 2, true},
      {"05 02 00 00 00", 1, true},  // a block without a count
  };
  // With count 3 and flags 1, 1, 0, terrain 3 is barred, while 5, 0 and -1 lie outside the count
  // and are allowed. With one flag byte of 0, terrain 1 is barred and terrain 2, which has no
  // byte, is allowed. Without a count chunk no flag applies.
  for (const auto& c : cases) {
    TKivMonGroupItem troop(1);
    LoadHex(troop, c.bytes);
    EXPECT_EQ(troop.AppearsOnTerrain(c.terrain), c.appears) << c.bytes << " @" << c.terrain;
  }
}

TEST(Troop, FlagsShorterThanTheCountReadTheSameAfterASave) {
  TKivMonGroupItem troop(1);
  LoadHex(troop, "04 01 05 05 01 00 00");
  TKivMonGroupItem back(1);
  LoadHex(back, SavedHex(troop));
  // The block must stay at one byte. Filling it up to the count with zeros would bar terrains 2 to
  // 5, which read as allowed before the save.
  EXPECT_EQ(back.TerrainFlags.size(), 1u);
  for (int32_t terrain = 1; terrain <= 5; ++terrain)
    EXPECT_EQ(back.AppearsOnTerrain(terrain), troop.AppearsOnTerrain(terrain)) << terrain;
  EXPECT_FALSE(back.AppearsOnTerrain(1));
}

TEST(Troop, MembersPagesAndTriggersRoundTrip) {
  TKivMonGroupItem troop(2);
  troop.Name = "Slimes";
  troop.AutoArrange = 1;
  troop.RandomShow = 1;
  TKivMonGroupMonsterItem* m = troop.Members.FindOrAdd(2);
  m->MonsterId = 7;
  m->X = 160;
  m->Y = 100;
  m->Hidden = 1;
  // A new troop already has page 1, so Find can be dereferenced here.
  TKivBattleEventPageItem& page = *troop.EventPages.Find(1);
  page.Trigger.Flags = btTurn | btHeroCommand;
  page.Trigger.TurnA = 2;
  page.Trigger.ExhaustionMax = 50;
  // Inserted at the front so that the end line stays last.
  page.Script.Lines.insert(page.Script.Lines.begin(), {.Code = 10110, .Text = "Go"});
  TKivMonGroupItem back(2);
  LoadHex(back, SavedHex(troop));
  EXPECT_EQ(back.Name, "Slimes");
  ASSERT_NE(back.Members.ItemAt(0), nullptr);
  EXPECT_EQ(back.Members.ItemAt(1), nullptr);
  EXPECT_EQ(back.Members.ItemAt(0)->MonsterId, 7);
  EXPECT_EQ(back.Members.ItemAt(0)->X, 160);
  EXPECT_EQ(back.Members.ItemAt(0)->Hidden, 1);
  const TKivBattleEventPageItem& p = *back.EventPages.Find(1);
  EXPECT_EQ(p.Trigger.Flags, btTurn | btHeroCommand);
  EXPECT_EQ(p.Trigger.TurnA, 2);
  EXPECT_EQ(p.Trigger.ExhaustionMax, 50);
  EXPECT_EQ(p.Script.Lines, page.Script.Lines);
  EXPECT_EQ(SavedHex(back), SavedHex(troop));
}

TEST(BattleEventTrigger, FlagsAreTwoBytesLittleEndianAndOtherLengthsAreSkipped) {
  TKivBattleEventTrigger t;
  LoadHex(t, "01 02 01 02 00");
  EXPECT_EQ(t.Flags, 0x0201);
  // The flags chunk has one byte and is skipped. The result is 0 and not the earlier 0x0201,
  // because a load resets the trigger first.
  LoadHex(t, "01 01 07 09 01 32 00");
  EXPECT_EQ(t.Flags, 0);
  EXPECT_EQ(t.ExhaustionMax, 50);
  EXPECT_EQ(t.EnemyHpMax, 100);
  EXPECT_EQ(t.HeroIdCommand, 1);
}

TEST(Troop, GetOfAMissingTroopRaises) {
  TKivMonGroup troops;
  troops.ResetCount(2);
  // Find reports a missing troop with null, where Get below throws.
  EXPECT_EQ(troops.Find(3), nullptr);
  try {
    troops.Get(3);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event script referenced a monster group that does not exist.");
  }
}

TEST(HpPercent, IsIntegerDivisionAndSafeForAZeroMaximum) {
  const struct {
    int32_t hp, maxHp, percent;
  } cases[] = {{50, 100, 50}, {1, 3, 33}, {999, 999, 100}, {5, 0, 0}, {5, -1, 0},
               {2000000000, 2000000000, 100}};
  // hp is multiplied by 100 before dividing, as 1 of 3 gives 33. For 2000000000 that product
  // exceeds 32 bits, so it needs a wider type. A maximum of 0 or less gives 0.
  for (const auto& c : cases) EXPECT_EQ(HpPercent(c.hp, c.maxHp), c.percent) << c.hp << "/" << c.maxHp;
}

}  // namespace
}  // namespace tessel
