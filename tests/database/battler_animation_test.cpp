/*
 * Checks how a battler animation set, made of a pose list and a weapon list, is saved and
 * reloaded. A reset set holds 32 of each, and the names of its first twelve poses belong to the
 * set's reset state, not to the pose record. The tests compare saved hex with the string
 * ResetSetHex builds, round-trip a changed set, and load short hand-written streams to see what a
 * missing or malformed chunk leaves behind.
 */
#include "database/battler_animation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "tests/database/record_roundtrip.h"

namespace tessel {
namespace {

using test::LoadHex;
using test::SavedHex;
using test::ToHex;

const char* const kResetNames[12] = {"Idle Stance",  "Right Hand",    "Left Hand",  "Skill",
                                     "Dead",         "Damage",        "Bad Status", "Defend",
                                     "Walking Left", "Walking Right", "Victory",    "Item"};

// 32 poses, the first 12 with their name chunk, then 32 weapon entries without chunks.
std::string ResetSetHex() {
  std::string poses = "20 ";
  char buffer[8];
  for (int id = 1; id <= 32; ++id) {
    std::snprintf(buffer, sizeof buffer, "%02X ", id);
    poses += buffer;
    if (id <= 12) {
      const char* name = kResetNames[id - 1];
      std::snprintf(buffer, sizeof buffer, "01 %02X ", static_cast<int>(std::strlen(name)));
      poses += buffer + ToHex(std::vector<uint8_t>(name, name + std::strlen(name))) + " ";
    }
    poses += "00 ";
  }
  std::string weapons = "20 ";
  for (int id = 1; id <= 32; ++id) {
    std::snprintf(buffer, sizeof buffer, "%02X 00 ", id);
    weapons += buffer;
  }
  // A byte is printed as two digits and a space, so characters divided by 3 give bytes. That is 1
  // + 32 × 2 + 12 × 2 + 97 name characters = 186, written as 81 3A: 186 >> 7 = 1 with the
  // continuation bit, then 58. The fixed two-byte form suits sizes from 128 to 16383.
  const size_t posesSize = poses.size() / 3;
  std::snprintf(buffer, sizeof buffer, "%02X %02X ", static_cast<int>(0x80 | posesSize >> 7),
                static_cast<int>(posesSize & 0x7F));
  // The weapons length 41 is 65 bytes: the count and 32 entries of two.
  return "0A " + std::string(buffer) + poses + "0B 41 " + weapons + "00";
}

TEST(BattlerAnimation, ResetSetHasNamedPosesAndEmptyWeaponsAndReloadsByteExact) {
  TKivAnimation2Item set(1);
  ASSERT_EQ(set.Poses.Count(), 32);
  ASSERT_EQ(set.Weapons.Count(), 32);
  for (int32_t p = 0; p < 32; ++p) {
    const TKivBattleMyCharacterItem& pose = set.Poses.GetAt(p);
    EXPECT_EQ(pose.Id, p + 1);
    EXPECT_EQ(pose.Name, p < 12 ? kResetNames[p] : "") << p;
    EXPECT_EQ(pose.AnimationId, 1) << p;
    EXPECT_EQ(pose.FileName, "") << p;
  }
  EXPECT_EQ(set.Weapons.GetAt(31).Name, "");
  EXPECT_EQ(SavedHex(set), ResetSetHex());
  TKivAnimation2Item back(1);
  // Starting from two poses makes the load grow the list back to 32.
  back.Poses.ResetCount(2);
  LoadHex(back, ResetSetHex());
  EXPECT_EQ(SavedHex(back), ResetSetHex());
  // The pose and weapon records themselves write nothing at their reset values.
  EXPECT_EQ(SavedHex(set.Poses.GetAt(20)), "00");
  EXPECT_EQ(SavedHex(set.Weapons.GetAt(0)), "00");
}

TEST(BattlerAnimation, ChangedRecordRoundTrips) {
  TKivAnimation2Item set(2);
  set.Name = "Knight";
  set.Kept2 = 0;
  TKivBattleMyCharacterItem& pose = set.Poses.GetAt(4);
  pose.FileName = "knight";
  pose.Row = 3;
  pose.UseAnimation = 1;
  pose.AnimationId = 12;
  TKivCBAWeaponItem& weapon = set.Weapons.GetAt(1);
  weapon.Name = "Bow";
  weapon.FileName = "bows";
  weapon.Row = 2;
  TKivAnimation2Item back(2);
  LoadHex(back, SavedHex(set));
  EXPECT_EQ(SavedHex(back), SavedHex(set));
  EXPECT_EQ(back.Name, "Knight");
  EXPECT_EQ(back.Kept2, 0);
  // This name was never assigned above; it is the set's reset name for pose 5, saved and read
  // back.
  EXPECT_EQ(back.Poses.GetAt(4).Name, "Dead");
  EXPECT_EQ(back.Poses.GetAt(4).FileName, "knight");
  EXPECT_EQ(back.Poses.GetAt(4).Row, 3);
  EXPECT_EQ(back.Poses.GetAt(4).UseAnimation, 1);
  EXPECT_EQ(back.Poses.GetAt(4).AnimationId, 12);
  EXPECT_EQ(back.Weapons.GetAt(1).Name, "Bow");
  EXPECT_EQ(back.Weapons.GetAt(1).Row, 2);
}

// Streamed poses replace the reset list as a whole. Length 18 is 24 bytes: the count, 5 for pose 1
// and 2 for each of the other nine. Pose 2 comes back unnamed instead of as Right Hand, because
// loaded poses do not receive the set's reset names.
TEST(BattlerAnimation, PoseNamesComeFromThePosesChunkAlone) {
  TKivAnimation2Item set(1);
  // A poses chunk of 10 poses: pose 1 named "A", the others without a name chunk.
  LoadHex(set, "0A 18 0A 01 01 01 41 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00 0A 00 00");
  ASSERT_EQ(set.Poses.Count(), 10);
  EXPECT_EQ(set.Poses.GetAt(0).Name, "A");
  EXPECT_EQ(set.Poses.GetAt(1).Name, "");
  EXPECT_EQ(set.Poses.GetAt(9).AnimationId, 1);
  EXPECT_EQ(set.Weapons.Count(), 32);
  try {
    set.Poses.GetAt(10);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event script referenced a battle pose that does not exist.");
  }
  // Without a poses chunk the reset poses keep their names.
  LoadHex(set, "01 01 42 00");
  // The set held ten poses after the previous load, so finding a twelfth shows that loading resets
  // the record first.
  EXPECT_EQ(set.Poses.GetAt(11).Name, "Item");
}

TEST(BattlerAnimation, DamagedChunksAreSkippedByTheirLength) {
  TKivAnimation2Item set(1);
  // An unknown id 12, a Kept2 whose length says 3 around a one-byte value, then the name.
  LoadHex(set, "0C 02 00 00 02 03 05 EE EE 01 01 53 00");
  // An integer chunk takes its value from the varint and then moves to the end of the stated
  // length, which passes over EE EE.
  EXPECT_EQ(set.Kept2, 5);
  EXPECT_EQ(set.Name, "S");
  EXPECT_EQ(set.Poses.Count(), 32);
}

TEST(BattlerAnimation, CatalogsRaiseTheirMessages) {
  TKivAnimation2 sets;
  sets.ResetCount(1);
  const struct {
    void (*lookup)(TKivAnimation2&);
    const char* message;
  } cases[] = {
      {[](TKivAnimation2& s) { s.Get(2); },
       "Event script referenced a battle animation that does not exist."},
      {[](TKivAnimation2& s) { s.GetAt(1); },
       "Event script referenced a battle animation that does not exist."},
      {[](TKivAnimation2& s) { s.Get(1).Weapons.GetAt(32); },
       "Event script referenced a weapon animation that does not exist."},
      {[](TKivAnimation2& s) { s.Get(1).Poses.GetAt(-1); },
       "Event script referenced a battle pose that does not exist."},
  };
  for (const auto& c : cases) {
    try {
      c.lookup(sets);
      FAIL() << c.message;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace tessel
