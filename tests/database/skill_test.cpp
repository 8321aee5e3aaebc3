/*
 * Checks that a skill record survives saving and loading, and how loading treats absent, damaged
 * and unknown chunks. Records are written as hex: a chunk is an id, a length and that many bytes,
 * and a 0 id ends the record. Comparing the saved hex of two records covers the fields that reach
 * the stream, so the single field checks mainly locate a failure. Flag lookups outside the arrays
 * and the catalog's error text are checked as well.
 */
#include "database/skill.h"

#include <gtest/gtest.h>

#include "tests/database/record_roundtrip.h"

namespace tessel {
namespace {

using test::LoadHex;
using test::SavedHex;

// Type, Scope, the "(OFF)" sound, both flag blocks and one battler setting.
constexpr const char* kResetSkill =
    "08 01 00 0C 01 00 10 08 01 05 28 4F 46 46 29 00 2A 00 2C 00 32 03 01 01 00 00";

TEST(Skill, ResetRecordWritesOnlyItsBlocksAndReloadsByteExact) {
  TKivSkillItem skill(1);
  EXPECT_EQ(SavedHex(skill), kResetSkill);
  TKivSkillItem back(1);
  // Loading must replace this old name with the "(OFF)" from the stream.
  back.Sound.FileName = "stale";
  LoadHex(back, kResetSkill);
  EXPECT_EQ(SavedHex(back), kResetSkill);
}

TEST(Skill, WithoutChunksItIsTheDefaultSkill) {
  TKivSkillItem skill(1);
  // A lone end mark: no chunk is present, so what follows are the defaults that loading leaves in
  // place.
  LoadHex(skill, "00");
  EXPECT_EQ(skill.Type, stNormal);
  EXPECT_EQ(skill.Scope, ssOneEnemy);
  EXPECT_EQ(skill.SpiritInfluence, 3);
  EXPECT_EQ(skill.Variance, 4);
  EXPECT_EQ(skill.HitRate, 100);
  EXPECT_EQ(skill.AnimationId, 1);
  EXPECT_EQ(skill.Kept49, -1);
  EXPECT_EQ(skill.Sound.FileName, "(OFF)");
  EXPECT_EQ(skill.BattlerSettings.Get(1).Pose, 3);
}

TEST(Skill, ChangedRecordRoundTrips) {
  TKivSkillItem skill(7);
  skill.Name = "Fire";
  skill.Type = stSwitch;
  skill.Scope = ssAllAllies;
  skill.SpCostByPercent = 1;
  skill.SpCostPercent = 25;
  skill.Sound.FileName = "Blaze";
  skill.Sound.Volume = 80;
  skill.SwitchOnField = 0;
  skill.AttackInfluence = -5;
  skill.AffectHp = 1;
  // Must come before the write below, which needs the array to have two elements. Ids count from
  // 1, so index 1 is condition 2.
  skill.SetConditionCount(2);
  skill.ConditionFlags[1] = 1;
  skill.BattlerSettings.Get(1).MotionKind = 3;
  TKivSkillItem back(7);
  LoadHex(back, SavedHex(skill));
  EXPECT_EQ(SavedHex(back), SavedHex(skill));
  EXPECT_EQ(back.Name, "Fire");
  EXPECT_EQ(back.Type, stSwitch);
  EXPECT_EQ(back.Scope, ssAllAllies);
  EXPECT_EQ(back.SpCostPercent, 25);
  EXPECT_EQ(back.Sound.FileName, "Blaze");
  EXPECT_EQ(back.Sound.Volume, 80);
  EXPECT_EQ(back.SwitchOnField, 0);
  EXPECT_EQ(back.AttackInfluence, -5);
  EXPECT_TRUE(back.HasCondition(2));
  EXPECT_EQ(back.BattlerSettings.Get(1).MotionKind, 3);
}

TEST(Skill, TypesOtherThanTheMapSkillsAreNormal) {
  const struct {
    uint8_t type;
    bool normal;
  } cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, true}, {5, true}, {255, true}};
  for (const auto& c : cases) {
    TKivSkillItem skill(1);
    skill.Type = c.type;
    EXPECT_EQ(skill.IsNormal(), c.normal) << int{c.type};
  }
}

TEST(Skill, FlagsOutsideTheArraysAreClear) {
  TKivSkillItem skill(1);
  // Condition flags: count 4 over 2 bytes; attribute flags: count 2 over 2 bytes.
  LoadHex(skill, "29 01 04 2A 02 01 01 2B 01 02 2C 02 00 01 00");
  // Ids 3 and 4 are within the condition count of 4 but past the two bytes held, so they read as
  // clear. Id 0 and negative ids are clear too.
  const struct {
    int32_t id;
    bool condition, attribute;
  } cases[] = {{0, false, false}, {1, true, false},  {2, true, true},
               {3, false, false}, {4, false, false}, {-7, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(skill.HasCondition(c.id), c.condition) << c.id;
    EXPECT_EQ(skill.HasAttribute(c.id), c.attribute) << c.id;
  }
  // Saving cuts both arrays after their last set flag and to the bytes held.
  TKivSkillItem back(1);
  LoadHex(back, SavedHex(skill));
  EXPECT_EQ(back.ConditionFlagCount, 2);
  EXPECT_EQ(back.AttributeFlags, (std::vector<uint8_t>{0, 1}));
}

TEST(Skill, DamagedChunksAreSkippedByTheirLength) {
  TKivSkillItem skill(1);
  // Type and Scope of the wrong length, an unknown id 5, then the hit rate.
  LoadHex(skill, "08 00 0C 04 01 01 01 01 05 01 09 19 01 32 00");
  EXPECT_EQ(skill.Type, 0);
  EXPECT_EQ(skill.Scope, 0);
  EXPECT_EQ(skill.HitRate, 50);
}

TEST(Skill, CatalogGetRaisesTheSkillMessage) {
  TKivSkill skills;
  try {
    skills.Get(1);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event script referenced a skill that does not exist.");
  }
}

}  // namespace
}  // namespace tessel
