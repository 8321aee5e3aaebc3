/*
 * Pins the bytes in which battle settings and their command list are stored, and the screen
 * positions and facing that static functions compute for heroes and enemies. The BattleSettings
 * tests save, reload and compare hex, and feed hand-written streams to the loader. The
 * BattleLayout tests are tables of inputs and expected coordinates. There, terrain 0 selects
 * built-in numbers and needs no database, while other terrain ids take their layout values from
 * DbGround.
 */
#include "database/battle_settings.h"

#include <gtest/gtest.h>

#include <climits>

#include "database/database.h"
#include "tests/database/record_roundtrip.h"

namespace tessel {
namespace {

using test::LoadHex;
using test::SavedHex;

// The one reset command: its name, always written, and its terminator.
constexpr const char* kResetBattle = "0A 05 01 01 01 00 00 00";

TEST(BattleSettings, ResetRecordsWriteOnlyTheirBlocksAndReloadByteExact) {
  TKivBattle battle;
  EXPECT_EQ(SavedHex(battle), kResetBattle);
  ASSERT_EQ(battle.Commands.Count(), 1);
  TKivBattle back;
  ResetCommands(back.Commands, 4);
  LoadHex(back, kResetBattle);
  EXPECT_EQ(back.Commands.Count(), 1);
  EXPECT_EQ(back.Kept9, 1);
  EXPECT_EQ(back.DefeatCommonEvent, 1);
  EXPECT_EQ(SavedHex(back), kResetBattle);
  TKivCBADataItem setting(1);
  EXPECT_EQ(SavedHex(setting), "00");
  EXPECT_EQ(setting.AnimationId, 1);
  EXPECT_EQ(setting.Pose, 3);
}

TEST(BattleSettings, ChangedRecordRoundTrips) {
  TKivBattle battle;
  battle.AutoPlacement = 1;
  battle.DefeatContinues = 1;
  battle.BattleLayout = 2;
  battle.Kept9 = 0;
  ResetCommands(battle.Commands, 3);
  battle.Commands.Get(3).Name = "Run";
  battle.Commands.Get(3).CommandType = 5;
  battle.SmallWindows = 1;
  battle.TranslucentWindows = 1;
  battle.DefeatTeleport = 1;
  battle.DefeatMap = 7;
  battle.DefeatDirection = 3;
  TKivBattle back;
  LoadHex(back, SavedHex(battle));
  EXPECT_EQ(SavedHex(back), SavedHex(battle));
  EXPECT_EQ(back.AutoPlacement, 1);
  EXPECT_EQ(back.DefeatContinues, 1);
  EXPECT_EQ(back.BattleLayout, 2);
  EXPECT_EQ(back.Kept9, 0);
  ASSERT_EQ(back.Commands.Count(), 3);
  EXPECT_EQ(back.Commands.Get(3).Name, "Run");
  EXPECT_EQ(back.Commands.Get(3).CommandType, 5);
  EXPECT_EQ(back.TranslucentWindows, 1);
  EXPECT_EQ(back.DefeatMap, 7);
  EXPECT_EQ(back.DefeatDirection, 3);
}

// Ids 4 and 15 (0F) share one member. Saving writes it twice, and loading applies chunks in stream
// order, so 1 under 04 followed by 0 under 0F ends as 0, and the opposite order ends as 1.
TEST(BattleSettings, DefeatContinuesIsWrittenUnderBothIdsAndTheLaterOneWins) {
  TKivBattle battle;
  battle.DefeatContinues = 1;
  EXPECT_EQ(SavedHex(battle), "04 01 01 0A 05 01 01 01 00 00 0F 01 01 00");
  const struct {
    const char* bytes;
    int32_t value;
  } cases[] = {{"04 01 01 0F 01 00 00", 0}, {"0F 01 00 04 01 01 00", 1}, {"04 01 01 00", 1}};
  for (const auto& c : cases) {
    LoadHex(battle, c.bytes);
    EXPECT_EQ(battle.DefeatContinues, c.value) << c.bytes;
  }
}

TEST(BattleSettings, DamagedChunksAreSkippedByTheirLength) {
  TKivBattle battle;
  // Translucency of 2 bytes, an unknown id 3, then the layout.
  LoadHex(battle, "18 02 01 01 03 01 05 07 01 01 00");
  EXPECT_EQ(battle.TranslucentWindows, 0);
  EXPECT_EQ(battle.BattleLayout, 1);
}

TEST(BattleSettings, CommandCatalogRaisesTheBattleCommandMessage) {
  TKivBattleCMD commands;
  ResetCommands(commands, 2);
  EXPECT_EQ(commands.GetAt(1).Id, 2);
  ResetCommands(commands, -1);
  EXPECT_EQ(commands.Count(), 0);
  for (auto lookup : {+[](TKivBattleCMD& c) { c.Get(1); }, +[](TKivBattleCMD& c) { c.GetAt(0); }}) {
    try {
      lookup(commands);
      FAIL();
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Event script referenced a battle command that does not exist.");
    }
  }
}

enum { kNoTerrain = 0 };

// An ordinary hero stands at 320 - 24 - F, so F = 8 gives 288. The wide backdrop's spread of 24000
// makes F = Trunc(0.5 × 24) = 12, hence 284.
TEST(BattleLayout, HeroPositionsFollowTheFormationTables) {
  const struct {
    int32_t formation, mode, n, i, w, x, y;
  } cases[] = {
      {0, 0, 1, 0, 0, 288, 134},  // F = Trunc(0.5 × 16) = 8
      {1, 0, 1, 0, 0, 288, 134},
      {2, 0, 1, 0, 0, 56, 134},  // back attack: F + 48 - W
      {2, 0, 1, 0, 10, 46, 134},
      {3, 0, 2, 0, 0, 280, 134},  // surround: sides alternate, y from the split table
      {3, 0, 2, 1, 0, 24, 134},
      {4, 0, 3, 2, 10, 162, 157},  // pincer: 172 - W
      {0, 2, 1, 0, 0, 284, 143},   // the wide backdrop: spread 24000, base 132, 196
      {0, 0, 4, 1, 0, 286, 127},   // F = Trunc(0.67 × 16) = 10; y = 112 + Trunc(45.8 × 0.33)
      {0, 5, 1, 0, 0, 288, 134},   // any mode but 2 is the ordinary backdrop
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TKivBattle::GetHeroX(c.formation, c.mode, kNoTerrain, c.n, c.i, c.w), c.x)
        << c.formation << " " << c.mode << " " << c.n << " " << c.i;
    EXPECT_EQ(TKivBattle::GetHeroY(c.formation, c.mode, kNoTerrain, c.n, c.i), c.y)
        << c.formation << " " << c.mode << " " << c.n << " " << c.i;
  }
}

// An ordinary enemy stands at F + offset + W, for example 10 + 48 + 5 = 63. Back attack mirrors
// this across 320: 320 - 64 = 256. In a surround the parity of the index picks the side, so index
// 5 gives 176 and index 6 gives 144.
TEST(BattleLayout, EnemyPositionsFollowTheFormationTables) {
  const struct {
    int32_t formation, n, i, w, x, y;
  } cases[] = {
      {0, 4, 3, 0, 0, 157},    // T = 1: F = 0, no offset
      {0, 4, 0, 0, 64, 112},   // T = 0: F = 16, offset 48
      {0, 4, 1, 5, 63, 146},   // F = 10, offset 48, W 5
      {2, 4, 0, 0, 256, 112},  // back attack mirrors
      {3, 1, 0, 0, 144, 134},  // surround: 144 and 176 alternately, whatever N
      {3, 7, 5, 0, 176, 134}, {3, 8, 6, 0, 144, 144},
      {4, 2, 0, 0, 288, 134},  // pincer: split sides, y from the split table
      {4, 2, 1, 0, 16, 134},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TKivBattle::GetEnemyX(c.formation, 0, kNoTerrain, c.n, c.i, c.w), c.x)
        << c.formation << " " << c.n << " " << c.i;
    EXPECT_EQ(TKivBattle::GetEnemyY(c.formation, 0, kNoTerrain, c.n, c.i), c.y)
        << c.formation << " " << c.n << " " << c.i;
  }
}

// The size is held to 1 to 8 and the index to 0 to 7, independently: size 3 with index INT_MAX
// counts as 3 and 7, not as 3 and 2. Both sides of each comparison call the same function, so this
// checks the clamping and not the positions.
TEST(BattleLayout, SizesAndIndexesBeyondTheTablesAreClamped) {
  const struct {
    int32_t n, i, asN, asI;
  } cases[] = {{10, 9, 8, 7}, {9, 3, 8, 3}, {0, 0, 1, 0}, {-5, -2, 1, 0}, {3, INT_MAX, 3, 7}};
  for (int32_t formation = 0; formation <= 4; ++formation)
    for (const auto& c : cases) {
      EXPECT_EQ(TKivBattle::GetHeroX(formation, 0, kNoTerrain, c.n, c.i, 0),
                TKivBattle::GetHeroX(formation, 0, kNoTerrain, c.asN, c.asI, 0));
      EXPECT_EQ(TKivBattle::GetHeroY(formation, 0, kNoTerrain, c.n, c.i),
                TKivBattle::GetHeroY(formation, 0, kNoTerrain, c.asN, c.asI));
      EXPECT_EQ(TKivBattle::GetEnemyX(formation, 0, kNoTerrain, c.n, c.i, 0),
                TKivBattle::GetEnemyX(formation, 0, kNoTerrain, c.asN, c.asI, 0));
      EXPECT_EQ(TKivBattle::GetEnemyY(formation, 0, kNoTerrain, c.n, c.i),
                TKivBattle::GetEnemyY(formation, 0, kNoTerrain, c.asN, c.asI));
    }
  // Extreme widths saturate instead of overflowing.
  EXPECT_EQ(TKivBattle::GetHeroX(0, 0, kNoTerrain, 1, 0, INT_MIN), INT_MAX);
  // An enemy's width is added while a hero's is subtracted, which is why the extreme is INT_MAX
  // here and INT_MIN above.
  EXPECT_EQ(TKivBattle::GetEnemyX(0, 0, kNoTerrain, 1, 0, INT_MAX), INT_MAX);
}

TEST(BattleLayout, TerrainValuesReplaceTheDefaults) {
  // The terrain entries are added after this object exists, and it stays alive through the calls
  // below although nothing names it again.
  TKivDataBase database;
  TKivGroundItem& custom = *DbGround->FindOrAdd(2);
  custom.LayoutBaseY = 100;
  custom.LayoutSpreadY = 500;
  custom.LayoutSpreadX = 7000;
  DbGround->FindOrAdd(3)->LayoutSpreadX = 0;
  TKivGroundItem& extreme = *DbGround->FindOrAdd(4);
  extreme.LayoutBaseY = INT_MAX;
  extreme.LayoutSpreadX = INT_MIN;
  // Terrain 1 is reset: base 120, spread 392 and 16000.
  EXPECT_EQ(TKivBattle::GetHeroY(0, 0, 1, 1, 0), 142);
  // Without a terrain, mode 2 would use a spread of 24000 and give 284. The terrain's own 16000
  // takes precedence, so the result is the ordinary 288.
  EXPECT_EQ(TKivBattle::GetHeroX(0, 2, 1, 1, 0, 0), 288);
  // F = Trunc(0.5 × 7), y = 100 + Trunc(sin(0.5) × 60).
  EXPECT_EQ(TKivBattle::GetHeroX(0, 0, 2, 1, 0, 0), 293);
  EXPECT_EQ(TKivBattle::GetHeroY(0, 0, 2, 1, 0), 128);
  // A spread of 0 puts every member of a row at the same offset.
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(TKivBattle::GetHeroX(0, 0, 3, 4, i, 0), 296) << i;
    EXPECT_EQ(TKivBattle::GetEnemyX(1, 0, 3, 4, i, 0), i < 2 ? 48 : 0) << i;
  }
  EXPECT_EQ(TKivBattle::GetHeroY(0, 0, 4, 1, 0), INT_MAX);
  // INT_MIN / 1000 × 0.5 is cut to -1073741, and subtracting that moves the hero right of 296.
  EXPECT_EQ(TKivBattle::GetHeroX(0, 0, 4, 1, 0, 0), 320 - 24 + 1073741);
  try {
    // Terrain 5 was never added; unlike 0, a missing id raises an error instead of selecting the
    // built-in numbers.
    TKivBattle::GetEnemyY(0, 0, 5, 1, 0);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event script referenced terrain that does not exist.");
  }
}

// In formation 4 the facing alternates, 1 for an even index and 0 for an odd one, in step with
// GetEnemyX placing index 0 at 288 and index 1 at 16. INT_MAX is odd, hence 0. Formation 5, beyond
// the known ones, gives 0 like formation 0.
TEST(BattleLayout, EnemiesFaceByFormation) {
  const struct {
    int32_t formation, i, facing;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 3, 1}, {3, 2, 1},      {4, 0, 1},
               {4, 1, 0}, {4, 6, 1}, {5, 0, 0}, {4, INT_MAX, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(TKivBattle::GetEnemyFacing(c.formation, c.i), c.facing) << c.formation << " " << c.i;
}

}  // namespace
}  // namespace tessel
