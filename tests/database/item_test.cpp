/*
 * Checks item records through their saved bytes and through the lookups that game rules ask: who
 * may use an item, what it affects and which slot it fills. Flags come as a count chunk and a
 * separate byte block, and the two may disagree, so several tests load such pairs and follow them
 * through lookup, save and reload. What a missing flag means differs by kind: usable for heroes
 * and classes, not set for conditions and attributes.
 */
#include "database/item.h"

#include <gtest/gtest.h>

#include "tests/database/record_roundtrip.h"

namespace tessel {
namespace {

using test::LoadHex;
using test::SavedHex;

// Type, TwoHanded, Scope, SkillMessage, the four flag blocks and one battler setting.
constexpr const char* kResetItem =
    "03 01 00 0F 01 00 1F 01 00 33 01 00 3E 00 40 00 42 00 46 03 01 01 00 49 00 00";

// The battler settings chunk 46 holds 3 bytes: count 1, id 1 and the end of that entry.
// AnimationId 1 is not in the bytes, so it has to come from the entry's reset state. The four
// settings made beforehand show that loading replaces the list instead of adding to it.
TEST(Item, ResetRecordWritesOnlyItsBlocksAndReloadsByteExact) {
  TKivItemItem item(1);
  EXPECT_EQ(SavedHex(item), kResetItem);
  ASSERT_EQ(item.BattlerSettings.Count(), 1);
  EXPECT_EQ(item.BattlerSettings.Get(1).AnimationId, 1);
  TKivItemItem back(1);
  back.BattlerSettings.ResetCount(4);
  LoadHex(back, kResetItem);
  EXPECT_EQ(back.BattlerSettings.Count(), 1);
  EXPECT_EQ(SavedHex(back), kResetItem);
}

TEST(Item, ChangedRecordRoundTrips) {
  TKivItemItem item(5);
  item.Name = "Sword";
  item.Type = itWeapon;
  item.TwoHanded = 1;
  item.Price = 1200;
  item.Uses = 0;
  item.AttackAll = 1;
  item.SwitchOnField = 0;
  item.Kept69 = 0;
  // Assigning the vector directly does not go through a setter, so the count is set by hand to
  // match its two flags.
  item.HeroFlagCount = 2;
  item.HeroFlags = {1, 0};
  item.SetAttributeCount(3);
  item.AttributeFlags[2] = 1;
  ResetCBAData(item.BattlerSettings, 2);
  item.BattlerSettings.Get(2).WeaponIndex = -1;
  item.BattlerSettings.Get(2).Ranged = 1;
  item.MissileTargets = 3;
  TKivItemItem back(5);
  LoadHex(back, SavedHex(item));
  EXPECT_EQ(SavedHex(back), SavedHex(item));
  EXPECT_EQ(back.Name, "Sword");
  EXPECT_TRUE(back.IsTwoHanded());
  EXPECT_EQ(back.Price, 1200);
  EXPECT_EQ(back.Uses, 0);
  EXPECT_EQ(back.SwitchOnField, 0);
  EXPECT_EQ(back.Kept69, 0);
  EXPECT_FALSE(back.UsableByHero(2));
  EXPECT_TRUE(back.HasAttribute(3));
  EXPECT_EQ(back.BattlerSettings.Get(2).WeaponIndex, -1);
  EXPECT_EQ(back.BattlerSettings.Get(2).Ranged, 1);
  EXPECT_EQ(back.MissileTargets, 3);
}

TEST(Item, FlagsOutsideTheArraysReadTheirDefault) {
  TKivItemItem item(1);
  // Hero flags: count 4 over 4 bytes; class flags: count 6 over only 2 bytes; condition
  // flags: count 3 over 3 bytes; attribute flags: count 5 over 1 byte.
  LoadHex(item,
          "3D 01 04 3E 04 00 01 00 02  48 01 06 49 02 00 01  3F 01 03 40 03 01 00 01  41 01 05 42 "
          "01 01 00");
  // A flag is true for any value but 0, as the hero byte 2 at id 4 shows. The same id is past the
  // 2 class bytes and the 3 condition bytes, so the class lookup falls back to true and the
  // condition lookup to false.
  const struct {
    int32_t id;
    bool hero, job, condition, attribute;
  } cases[] = {
      {1, false, false, true, true}, {2, true, true, false, false},  {3, false, true, true, false},
      {4, true, true, false, false}, {6, true, true, false, false},  {9, true, true, false, false},
      {0, true, true, false, false}, {-1, true, true, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(item.UsableByHero(c.id), c.hero) << c.id;
    EXPECT_EQ(item.UsableByJob(c.id), c.job) << c.id;
    EXPECT_EQ(item.HasCondition(c.id), c.condition) << c.id;
    EXPECT_EQ(item.HasAttribute(c.id), c.attribute) << c.id;
  }
  // Growing from 3 to 5 adds zeros and keeps the loaded flags; a negative count empties the array.
  item.SetConditionCount(5);
  EXPECT_EQ(item.ConditionFlags, (std::vector<uint8_t>{1, 0, 1, 0, 0}));
  item.SetAttributeCount(-1);
  EXPECT_FALSE(item.HasAttribute(1));
}

TEST(Item, SavingCutsConditionAndAttributeFlagsAfterTheLastSetOne) {
  TKivItemItem item(1);
  // Condition flags 0 1 0 0 are cut to 0 1, and attribute flags 0 0 to nothing, because a missing
  // flag there reads the same as 0. Hero flags can't be cut this way: a missing one means usable,
  // so dropping the zeros would let heroes use an item that bars them.
  LoadHex(item, "3F 01 04 40 04 00 01 00 00  41 01 07 42 02 00 00  3D 01 03 3E 03 00 00 00 00");
  TKivItemItem back(1);
  LoadHex(back, SavedHex(item));
  EXPECT_EQ(back.ConditionFlags, (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(back.AttributeFlagCount, 0);
  // Usability flags are saved as they are.
  EXPECT_EQ(back.HeroFlags, (std::vector<uint8_t>{0, 0, 0}));
}

TEST(Item, UsabilityFlagsBeyondTheirBytesAreNotPaddedOnSave) {
  TKivItemItem item(1);
  // Hero flags: a count of 2147483647 over 2 bytes; class flags: count 3 over 1 byte.
  LoadHex(item, "3D 05 87 FF FF FF 7F 3E 02 00 00 48 01 03 49 01 00 00");
  TKivItemItem back(1);
  LoadHex(back, SavedHex(item));
  EXPECT_EQ(back.HeroFlags.size(), 2u);
  EXPECT_EQ(back.ClassFlags.size(), 1u);
  // The entries the file never held still read as usable after the reload.
  EXPECT_FALSE(back.UsableByHero(2));
  EXPECT_TRUE(back.UsableByHero(3));
  EXPECT_FALSE(back.UsableByJob(1));
  EXPECT_TRUE(back.UsableByJob(2));
}

TEST(Item, TypesGiveSlotsAndKinds) {
  // A two-handed weapon needs both the weapon type and a TwoHanded value of exactly 1, so a weapon
  // with 2 and an armor with 1 both fail. Types without a slot, and the unknown type 200, give -1.
  const struct {
    uint8_t type, twoHanded;
    int32_t slot;
    bool weapon, armor, twoHandedWeapon;
  } cases[] = {
      {itCommon, 0, -1, false, false, false}, {itWeapon, 0, 0, true, false, false},
      {itWeapon, 1, 0, true, false, true},    {itWeapon, 2, 0, true, false, false},
      {2, 1, 1, false, true, false},          {4, 0, 3, false, true, false},
      {5, 0, 4, false, true, false},          {itMedicine, 0, -1, false, false, false},
      {itSwitch, 0, -1, false, false, false}, {200, 0, -1, false, false, false},
  };
  for (const auto& c : cases) {
    TKivItemItem item(1);
    item.Type = c.type;
    item.TwoHanded = c.twoHanded;
    // The cast to int makes a failure print the type as a number and not as a character.
    EXPECT_EQ(item.EquipSlot(), c.slot) << int{c.type};
    EXPECT_EQ(item.IsWeapon(), c.weapon) << int{c.type};
    EXPECT_EQ(item.IsArmor(), c.armor) << int{c.type};
    EXPECT_EQ(item.IsTwoHanded(), c.twoHandedWeapon) << int{c.type};
  }
}

TEST(Item, DamagedChunksAreSkippedByTheirLength) {
  TKivItemItem item(1);
  // Type and TwoHanded of 2 bytes each, an unknown id 77, then the price.
  LoadHex(item, "03 02 01 01 0F 02 01 00 4D 01 05 05 01 07 00");
  EXPECT_EQ(item.Type, 0);
  EXPECT_EQ(item.TwoHanded, 0);
  EXPECT_EQ(item.Price, 7);
}

TEST(Item, ResetCBADataMakesEntriesOneToCount) {
  TKivCBAData settings;
  // Id 9 must be gone after the reset, which rebuilds the list instead of resizing it. ItemAt
  // takes a position from 0 and Find an id, so position 2 holds id 3.
  settings.FindOrAdd(9);
  ResetCBAData(settings, 3);
  ASSERT_EQ(settings.Count(), 3);
  EXPECT_EQ(settings.ItemAt(2)->Id, 3);
  EXPECT_EQ(settings.Find(9), nullptr);
  ResetCBAData(settings, -2);
  EXPECT_EQ(settings.Count(), 0);
  try {
    settings.Get(1);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event script referenced a battle animation that does not exist.");
  }
}

TEST(Item, CatalogGetRaisesTheItemMessage) {
  TKivItem items;
  items.ResetCount(2);
  EXPECT_EQ(items.Get(2).Id, 2);
  try {
    items.Get(3);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event script referenced an item that does not exist.");
  }
}

}  // namespace
}  // namespace tessel
