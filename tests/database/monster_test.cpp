/*
 * Checks monsters and their actions mostly by comparing saved records as hex text, which also
 * catches fields that no line names. A chunk is an id, a length and a payload, and a field at its
 * reset value is left out unless the record writes it regardless. Rank lists are looked up by ids
 * from 1 and may be shorter than the id asked for, so the default for a missing rank matters both
 * when reading and when saving.
 */
#include "database/monster.h"

#include <gtest/gtest.h>

#include "tests/database/record_roundtrip.h"

namespace tessel {
namespace {

using test::LoadHex;
using test::SavedHex;

// ActionKind, BasicAction and ConditionType, always written.
constexpr const char* kResetAction = "01 01 00 02 01 00 05 01 00 00";
// Both rank blocks and the one reset action.
constexpr const char* kResetMonster = "20 00 22 00 2A 0C 01 01 01 01 00 02 01 00 05 01 00 00 00";

TEST(Monster, ResetRecordsWriteOnlyTheirBlocksAndReloadByteExact) {
  TKivMonsterActItem action(1);
  EXPECT_EQ(SavedHex(action), kResetAction);
  TKivMonsterItem monster(1);
  // In the expected bytes 2A 0C opens the actions chunk of 12 bytes: the count 1, the id 1 and the
  // 10 bytes of kResetAction.
  EXPECT_EQ(SavedHex(monster), kResetMonster);
  TKivMonsterItem back(1);
  // Three actions are set up first, to show that loading replaces the list and does not add to it.
  back.Actions.ResetCount(3);
  LoadHex(back, kResetMonster);
  EXPECT_EQ(SavedHex(back), kResetMonster);
}

TEST(Monster, WithoutActionsChunkItHasOneAttack) {
  TKivMonsterItem monster(1);
  LoadHex(monster, "01 03 42 61 74 00");
  ASSERT_EQ(monster.Actions.Count(), 1);
  const TKivMonsterActItem& action = *monster.Actions.ItemAt(0);
  EXPECT_EQ(action.ActionKind, 0);
  EXPECT_EQ(action.BasicAction, 0);
  EXPECT_EQ(action.ConditionType, 0);
  EXPECT_EQ(action.Rating, 50);
  EXPECT_EQ(monster.MaxHp, 10);
  EXPECT_EQ(monster.DropChance, 100);
}

TEST(Monster, ChangedRecordRoundTrips) {
  TKivMonsterItem monster(4);
  monster.Name = "Slime";
  monster.PictureName = "slime";
  monster.Hue = 180;
  // 0 differs from the reset value 10, so it must be written and not taken for an absent field.
  monster.MaxHp = 0;
  monster.Flying = 1;
  monster.CriticalRate = 5;
  monster.SetConditionRankCount(2);
  monster.ConditionRanks[1] = 4;
  // A reset monster already has action 1, so this makes two.
  TKivMonsterActItem& skill = *monster.Actions.FindOrAdd(2);
  skill.ActionKind = 1;
  skill.SkillId = 8;
  skill.ConditionType = 4;
  skill.ConditionB = 30;
  skill.SwitchOff = 1;
  skill.Rating = 9;
  TKivMonsterItem back(4);
  LoadHex(back, SavedHex(monster));
  EXPECT_EQ(SavedHex(back), SavedHex(monster));
  EXPECT_EQ(back.Name, "Slime");
  EXPECT_EQ(back.Hue, 180);
  EXPECT_EQ(back.MaxHp, 0);
  EXPECT_EQ(back.Flying, 1);
  EXPECT_EQ(back.GetConditionRank(2), 4);
  ASSERT_EQ(back.Actions.Count(), 2);
  EXPECT_EQ(back.Actions.ItemAt(1)->SkillId, 8);
  EXPECT_EQ(back.Actions.ItemAt(1)->ConditionType, 4);
  EXPECT_EQ(back.Actions.ItemAt(1)->ConditionB, 30);
  EXPECT_EQ(back.Actions.ItemAt(1)->SwitchOff, 1);
  EXPECT_EQ(back.Actions.ItemAt(1)->Rating, 9);
}

TEST(Monster, RanksOutsideTheArrayAreBForConditionsAndCForAttributes) {
  TKivMonsterItem monster(1);
  // Condition ranks: count 4 over 2 bytes; attribute ranks: count 1 over 1 byte.
  LoadHex(monster, "1F 01 04 20 02 00 04 21 01 01 22 01 03 00");
  const struct {
    int32_t id, condition, attribute;
  } cases[] = {{1, 0, 3}, {2, 4, 2}, {3, 1, 2}, {4, 1, 2}, {5, 1, 2}, {0, 1, 2}, {-1, 1, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(monster.GetConditionRank(c.id), c.condition) << c.id;
    EXPECT_EQ(monster.GetAttributeRank(c.id), c.attribute) << c.id;
  }
  // Growing a list fills it with its own default, 1 for conditions and 2 for attributes, so
  // lookups give the same answers as before.
  monster.SetConditionRankCount(3);
  monster.SetAttributeRankCount(2);
  EXPECT_EQ(monster.ConditionRanks, (std::vector<uint8_t>{0, 4, 1}));
  EXPECT_EQ(monster.AttributeRanks, (std::vector<uint8_t>{3, 2}));
  // Saving cuts after the last rank that is not the default.
  TKivMonsterItem back(1);
  LoadHex(back, SavedHex(monster));
  EXPECT_EQ(back.ConditionRanks, (std::vector<uint8_t>{0, 4}));
  EXPECT_EQ(back.AttributeRanks, (std::vector<uint8_t>{3}));
}

TEST(Monster, DamagedChunksAreSkippedByTheirLength) {
  TKivMonsterActItem action(1);
  // ActionKind of 3 bytes, an unknown id 200, then the rating.
  LoadHex(action, "01 03 02 02 02 81 48 01 00 0D 01 28 00");
  EXPECT_EQ(action.ActionKind, 0);
  EXPECT_EQ(action.Rating, 40);
}

TEST(Monster, CatalogGetRaisesTheMonsterMessage) {
  TKivMonster monsters;
  monsters.ResetCount(1);
  try {
    monsters.Get(0);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event script referenced a monster that does not exist.");
  }
}

}  // namespace
}  // namespace tessel
