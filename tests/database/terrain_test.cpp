/*
 * Checks the terrain record: its exact reset form, a round trip of changed fields, the skipping of
 * damaged chunks and the catalog's error for a missing terrain. Saved hex is compared as a whole,
 * with field checks beside it to show which value was lost.
 */
#include "database/terrain.h"

#include <gtest/gtest.h>

#include "tests/database/record_roundtrip.h"

namespace tessel {
namespace {

using test::LoadHex;
using test::SavedHex;

// The bush depth and the "(OFF)" step sound.
constexpr const char* kResetGround = "0B 01 00 0F 08 01 05 28 4F 46 46 29 00 00";

TEST(Terrain, ResetRecordWritesOnlyItsBlocksAndReloadsByteExact) {
  TKivGroundItem ground(1);
  EXPECT_EQ(SavedHex(ground), kResetGround);
  TKivGroundItem back(1);
  // The reset form contains a bush chunk with 0, so loading has to overwrite this value.
  back.Bush = 3;
  LoadHex(back, kResetGround);
  EXPECT_EQ(back.Bush, 0);
  EXPECT_EQ(SavedHex(back), kResetGround);
}

TEST(Terrain, ChangedRecordRoundTrips) {
  TKivGroundItem ground(2);
  ground.Name = "Swamp";
  ground.Damage = -3;
  ground.AirshipPass = 0;
  ground.Bush = 2;
  ground.StepSound.FileName = "Splash";
  ground.BackdropType = 1;
  ground.Layer2Name = "Fog";
  ground.Layer2SpeedB = 4;
  ground.SpecialFlags = gsBackAttack | gsPincer;
  ground.PincerRate = 0;
  ground.LayoutSpreadX = 0;
  TKivGroundItem back(2);
  LoadHex(back, SavedHex(ground));
  EXPECT_EQ(SavedHex(back), SavedHex(ground));
  EXPECT_EQ(back.Name, "Swamp");
  EXPECT_EQ(back.Damage, -3);
  EXPECT_EQ(back.AirshipPass, 0);
  EXPECT_EQ(back.Bush, 2);
  EXPECT_EQ(back.StepSound.FileName, "Splash");
  EXPECT_EQ(back.Layer2Name, "Fog");
  EXPECT_EQ(back.Layer2SpeedB, 4);
  EXPECT_EQ(back.SpecialFlags, gsBackAttack | gsPincer);
  EXPECT_EQ(back.PincerRate, 0);
  EXPECT_EQ(back.LayoutSpreadX, 0);
  // Left untouched in `ground`, so it shows that a default also comes back.
  EXPECT_EQ(back.LayoutBaseY, 120);
}

TEST(Terrain, DamagedChunksAreSkippedByTheirLength) {
  TKivGroundItem ground(1);
  // A bush of 2 bytes, an unknown id 8, a step sound that ends early, then the damage.
  LoadHex(ground, "0B 02 03 03 08 01 01 0F 03 01 01 41 02 01 05 00");
  EXPECT_EQ(ground.Bush, 0);
  EXPECT_EQ(ground.StepSound.FileName, "A");
  EXPECT_EQ(ground.Damage, 5);
}

TEST(Terrain, CatalogGetRaisesTheTerrainMessage) {
  TKivGround grounds;
  try {
    grounds.Get(1);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event script referenced terrain that does not exist.");
  }
}

}  // namespace
}  // namespace tessel
