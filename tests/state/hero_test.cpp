// The runtime heroes: the cleared hero and its save chunks, names and graphics, the
// experience curve and level changes, bonuses, equipment, class changes, battle commands,
// battle items, step effects and the hero catalog.
#include "state/battle/hero.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "database/database.h"
#include "platform/exception.h"
#include "state/map/party_heroes.h"
#include "state/party_info.h"
#include "state/screen.h"
#include "tests/state/battle_fixture.h"
#include "tools/gamekit/game_folder.h"

namespace tessel {
namespace {

using test::LoadBytes;
using test::SavedBytes;

// The chunk ids of a saved record, in file order.
std::vector<int32_t> ChunkIds(const std::vector<uint8_t>& bytes) {
  // Reads the record as chunks of id, payload length and payload, and stops at id 0 or at the end
  // of the bytes. Payloads are skipped unread, so a list inside a chunk adds no ids of its own.
  std::vector<int32_t> ids;
  size_t at = 0;
  // Decodes a number stored seven bits to a byte, highest group first, with the top bit set on
  // bytes that have a successor. 0x87 0x68 gives 7 x 128 + 104 = 1000. Input that ends mid-number
  // yields the bits read so far.
  auto varint = [&] {
    uint32_t value = 0;
    while (at < bytes.size()) {
      const uint8_t b = bytes[at++];
      value = (value << 7) | (b & 0x7F);
      if (!(b & 0x80)) break;
    }
    return value;
  };
  while (at < bytes.size()) {
    const uint32_t id = varint();
    if (id == 0) break;
    ids.push_back(static_cast<int32_t>(id));
    // The right side is evaluated first: the call moves the position past the length bytes, and
    // then the payload size is added to that new position.
    at += varint();
  }
  return ids;
}

// Gives the tests three conditions and four named skills. The names "Skill1" to "Skill4" turn up
// in the learned lines that tests expect in the pool, so changing them here breaks those
// expectations.
class Heroes : public test::BattleGameTest {
 protected:
  Heroes() {
    DbStatus->ResetCount(3);
    DbSkill->ResetCount(4);
    for (int32_t id = 1; id <= 4; ++id) DbSkill->Get(id).Name = "Skill" + std::to_string(id);
  }

  TKivPlayerItem& Record(int32_t id = 1) { return DbPlayer->Get(id); }
  void Learns(TKivPlayerLearning& list, int32_t level, int32_t skill) {
    TKivPlayerLearningItem& entry = *list.Append();
    entry.Level = level;
    entry.SkillId = skill;
  }
  // Takes the record type that heroes and classes have in common, so one helper sets the
  // experience curve of either.
  void Curve(TKivParamRecord& record, int32_t base, int32_t extra, int32_t correction) {
    record.ExpBase = base;
    record.ExpExtra = extra;
    record.ExpCorrection = correction;
  }
  std::vector<int32_t> SkillsOf(const TKivgPlayerItem& hero) {
    return std::vector<int32_t>(hero.Skills.begin(), hero.Skills.end());
  }
  // The order here is the parameter order that the class change tests index with p: maximum HP,
  // maximum SP, attack, defence, spirit, agility. The values are the effective ones, with bonuses
  // applied.
  std::array<int32_t, 6> Shown(const TKivgPlayerItem& hero) {
    return {hero.GetMaxHp(),   hero.GetMaxSp(),  hero.GetAttack(),
            hero.GetDefence(), hero.GetSpirit(), hero.GetAgility()};
  }
};

TEST_F(Heroes, ClearTakesLevelSkillsAndEquipmentFromTheDatabase) {
  TKivPlayerItem& record = Record();
  record.InitialLevel = 3;
  // The list is out of skill order on purpose: skill 2 comes first but the hero must end up with
  // {1, 2}. Skill 3 needs level 4 and so stays unlearned at level 3.
  Learns(record.Skills, 1, 2);
  Learns(record.Skills, 3, 1);
  Learns(record.Skills, 4, 3);
  AddItem(1, itWeapon).TwoHanded = 1;
  AddItem(2, itArmorFirst);  // a shield
  AddItem(3, itArmorFirst + 1).SetAttributeCount(0);
  record.InitialEquipment = {1, 2, 3, 0, 7};  // item 7 does not exist
  record.TwoWeapons = 1;

  TKivgPlayerItem& hero = Hero();
  // Clear runs after the record is filled in, because it takes the starting level, skills and
  // equipment from the record at that moment.
  hero.Clear();
  EXPECT_EQ(hero.Level, 3);
  EXPECT_EQ(hero.Exp, hero.ExpForLevel(3));
  // Level 1 has 60 HP and each further level adds 14, so level 3 has 88. SP goes the same way: 12
  // + 2 x 3 = 18.
  EXPECT_EQ(hero.Hp, 60 + 2 * 14);
  EXPECT_EQ(hero.Sp, 12 + 2 * 3);
  EXPECT_EQ(SkillsOf(hero), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(hero.Equipment, (std::array<uint16_t, 5>{1, 0, 3, 0, 0}));
  // The change reaches the database record itself as well as the hero, so a later Clear starts
  // from the emptied shield slot.
  EXPECT_EQ(record.InitialEquipment[esShield], 0);  // dropped beside the two-handed axe
  EXPECT_EQ(hero.TwoWeapons, 1);
  EXPECT_EQ(hero.GetName(), "Hero");
  EXPECT_EQ(hero.ClassId, -1);
  EXPECT_EQ(hero.BattleCommand(0), 1);
}

TEST_F(Heroes, ClearedHeroSavesOnlyTheChunksThatAreAlwaysWritten) {
  TKivgPlayerItem& hero = Hero();
  // The list pins both the order of the chunks and the absence of others: a chunk newly written
  // for an untouched hero fails here.
  EXPECT_EQ(ChunkIds(SavedBytes(hero)),
            (std::vector<int32_t>{1, 2, 31, 32, 33, 34, 51, 52, 61, 71, 72, 80, 82}));
}

TEST_F(Heroes, SavedHeroReadsBackAndDamagedCountsTakeTheSmaller) {
  TKivgPlayerItem& hero = Hero();
  hero.SetName("Ann");
  hero.SetCharSet("Other", 2, true);
  hero.LearnSkill(4);
  // Learned in the order 4, 2 but kept in ascending order, as the loaded hero shows below.
  hero.LearnSkill(2);
  hero.AddCondition(2);
  hero.ChangeParamBonus(pkAttack, 7);
  hero.ClassId = 0;
  hero.Row = 1;
  hero.ChangeBattleCommand(5, true);
  const std::vector<uint8_t> bytes = SavedBytes(hero);

  TKivgPlayerItem loaded(1);
  LoadBytes(loaded, bytes);
  EXPECT_EQ(loaded.GetName(), "Ann");
  EXPECT_EQ(loaded.GetCharSetName(), "Other");
  // A hero's transparency is set as a flag but read as a level: true comes back as 3.
  EXPECT_EQ(loaded.GetCharSetTransparency(), 3);
  EXPECT_EQ(SkillsOf(loaded), (std::vector<int32_t>{2, 4}));
  EXPECT_TRUE(loaded.HasCondition(2));
  EXPECT_EQ(loaded.AttackPlus, 7);
  EXPECT_EQ(loaded.ClassId, 0);
  EXPECT_EQ(loaded.Row, 1);
  // The four commands from the database fill places 0 to 3, so the added command 5 lands in place
  // 4.
  EXPECT_EQ(loaded.BattleCommand(4), 5);
  // Saving the loaded hero must give the same bytes, which also covers fields that have no check
  // of their own above.
  EXPECT_EQ(SavedBytes(loaded), bytes);

  // A skill count of 1000 over a block of two entries keeps the two.
  TKivgPlayerItem odd(1);
  // Chunk 51 holds the count 1000 and chunk 52 four bytes, the 16-bit skills 3 and 1. Chunk 81
  // claims 127 condition entries, but chunk 82 has a single byte, too short for one entry, so that
  // list comes back empty. The final 0 ends the record.
  LoadBytes(odd, {51, 2, 0x87, 0x68, 52, 4, 3, 0, 1, 0, 81, 1, 0x7F, 82, 1, 9, 0});
  // Loading keeps the order of the file, {3, 1}, and does not sort as LearnSkill does.
  EXPECT_EQ(SkillsOf(odd), (std::vector<int32_t>{3, 1}));
  EXPECT_TRUE(odd.ConditionTurns.empty());
  // Six chunks come before the skill count in a cleared hero, so index 6 being 51 shows that the
  // load brought no extra chunk in front of it.
  EXPECT_EQ(ChunkIds(SavedBytes(odd))[6], 51);
}

TEST_F(Heroes, NamesEqualToTheDatabaseFollowIt) {
  TKivgPlayerItem& hero = Hero();
  hero.SetName("Hero");
  // A name equal to the record's is stored as the marker byte 1 instead of as text. That is why
  // the rename in the database shows through in GetName right after, while a name of the hero's
  // own would have hidden it.
  EXPECT_EQ(hero.OwnName, "\001");
  Record().Name = "Renamed";
  EXPECT_EQ(hero.GetName(), "Renamed");
  hero.SetName("Bo");
  EXPECT_EQ(hero.GetName(), "Bo");
  hero.SetTitle("");
  EXPECT_EQ(hero.OwnTitle, "\001");
  hero.SetTitle("Knight");
  EXPECT_EQ(hero.GetTitle(), "Knight");

  hero.SetCharSet("Other", 3, false);
  EXPECT_EQ(hero.GetCharSetIndex(), 3);
  hero.SetCharSet(Record().SheetName, 0, false);
  // Graphics mark "same as the database" with an empty own name, unlike names and titles, which
  // use the marker byte.
  EXPECT_TRUE(hero.OwnCharSetName.empty());
  EXPECT_EQ(hero.GetCharSetName(), Record().SheetName);
  hero.SetFace("Other", 5);
  EXPECT_EQ(hero.GetFaceName(), "Other");
  EXPECT_EQ(hero.GetFaceIndex(), 5);
  hero.SetFace(Record().FaceName, Record().FaceIndex);
  EXPECT_TRUE(hero.OwnFaceName.empty());
  EXPECT_EQ(hero.BattlerAnimationId(), Record().BattlerAnimationId);
  hero.SetBattlerAnimationId(4);
  EXPECT_EQ(hero.BattlerAnimationId(), 4);
}

TEST_F(Heroes, ExperienceCurveSumsBaseExtraAndCorrection) {
  Curve(Record(), 30, 20, 0);
  TKivgPlayerItem& hero = Hero();
  EXPECT_EQ(hero.ExpForLevel(1), 0);
  EXPECT_EQ(hero.ExpForLevel(-5), 0);
  // The step from level i to i + 1 costs base + extra x i + correction. Level 2 needs 30 + 20 =
  // 50, and level 3 adds 30 + 40 = 70 for 120. A correction of 5 counts once per step, which makes
  // level 3 cost 130.
  EXPECT_EQ(hero.ExpForLevel(2), 50);
  EXPECT_EQ(hero.ExpForLevel(3), 120);
  Curve(Record(), 30, 20, 5);
  EXPECT_EQ(hero.ExpForLevel(3), 130);

  // Far beyond the cap, without overflow.
  Curve(Record(), INT32_MAX, INT32_MAX, INT32_MAX);
  // A sum past the cap is answered with 10000000, one more than the 9999999 a hero can hold, so
  // such a level compares as out of reach.
  EXPECT_EQ(hero.ExpForLevel(INT32_MAX), 10000000);
  Curve(Record(), INT32_MIN, INT32_MIN, 0);
  EXPECT_LE(hero.ExpForLevel(INT32_MAX), 0);
  // The total has to go below zero and come back. By the plain sum the first three steps add up to
  // -6 and the fourth adds about 4.29 billion, so stopping at the first negative total, or summing
  // in 32 bits, would give a wrong answer.
  Curve(Record(), INT32_MIN, INT32_MAX, INT32_MIN);
  EXPECT_EQ(hero.ExpForLevel(INT32_MAX), 10000000);  // the last steps pass the cap
}

TEST_F(Heroes, LevelsStopWhereTheCurvePassesTheCap) {
  Curve(Record(), 2000000, 20, 0);  // level 5 needs 8000200, level 6 is out of reach
  TKivgPlayerItem& hero = Hero();
  // Level 5 costs 4 x 2000000 + 20 x (1 + 2 + 3 + 4) = 8000200. Level 6 would cost 10000300, above
  // 9999999.
  EXPECT_EQ(hero.MaxReachableLevel(), 5);
  hero.GainExp(INT32_MAX, false);
  EXPECT_EQ(hero.Exp, 9999999);
  EXPECT_EQ(hero.Level, 5);
  hero.LoseExp(INT32_MAX);
  EXPECT_EQ(hero.Exp, 0);
  EXPECT_EQ(hero.Level, 1);

  // The record's own maximum is a second limit, below the 5 that the curve allows.
  Record().MaxLevel = 3;
  hero.RaiseLevel(INT32_MAX, false);
  EXPECT_EQ(hero.Level, 3);
  // Lowering stops at level 1 and takes the experience down with it, so level and experience stay
  // in step.
  hero.LowerLevel(50);
  EXPECT_EQ(hero.Level, 1);
  EXPECT_EQ(hero.Exp, 0);

  // Levels from a damaged save are brought back into 1 .. 99 first.
  hero.Level = INT32_MIN;
  // Gaining or losing 0 still recomputes the level, and this brings a bad value back into range.
  hero.GainExp(0, false);
  EXPECT_EQ(hero.Level, 1);
  hero.Level = INT32_MAX;
  hero.LoseExp(0);
  // The level is first cut to 99 and then falls to 1, since the experience is 0.
  EXPECT_EQ(hero.Level, 1);
}

TEST_F(Heroes, LevelUpPutsItsLinesIntoThePool) {
  Curve(Record(), 30, 20, 0);
  Learns(Record().Skills, 2, 3);
  Learns(Record().Skills, 3, 4);
  Learns(Record().Skills, 5, 1);
  TKivgPlayerItem& hero = Hero();
  // 120 is exactly the cost of level 3, so two levels are gained at once. They share one level
  // line, which names the final level, followed by the skills of both.
  hero.GainExp(120, true);
  EXPECT_EQ(hero.Level, 3);
  EXPECT_EQ(SkillsOf(hero), (std::vector<int32_t>{3, 4}));
  // The level number stands between two marker bytes, and an empty line closes the message. An
  // octal escape takes at most three digits, so "\0013" is byte 1 followed by the digit 3.
  EXPECT_EQ(scenes_.Pool, (std::vector<std::string>{std::string("Hero  Level\0013\001 reached!"),
                                                    "Skill3 learned!", "Skill4 learned!", ""}));

  scenes_.Pool.clear();
  hero.GainExp(1, true);  // no new level: nothing to say
  // With the flag off the lines are left out, but the skill of level 5 is still learned.
  hero.RaiseLevel(2, false);
  EXPECT_EQ(hero.Level, 5);
  EXPECT_TRUE(hero.HasSkill(1));
  EXPECT_TRUE(scenes_.Pool.empty());
}

TEST_F(Heroes, BonusesStayInTheirRangesAndCutHpAndSp) {
  TKivgPlayerItem& hero = Hero();  // level 1: 60 HP, 12 SP
  hero.ChangeParamBonus(pkMaxHp, INT32_MAX);
  EXPECT_EQ(hero.MaxHpPlus, 9999);
  EXPECT_EQ(hero.GetMaxHp(), 9999);
  hero.Hp = 9999;
  hero.LowerParamBonus(pkMaxHp, INT32_MAX);
  EXPECT_EQ(hero.MaxHpPlus, -9999);
  // 60 - 9999 would be far below zero, and the maximum stops at 1. Current HP is cut along with
  // it.
  EXPECT_EQ(hero.GetMaxHp(), 1);
  EXPECT_EQ(hero.Hp, 1);
  hero.ChangeParamBonus(pkAgility, 5000);
  EXPECT_EQ(hero.AgilityPlus, 999);
  EXPECT_EQ(hero.GetBaseAgility(), 999);
  // The bonuses are numbered 0 to 5, so 6 is ignored without an error.
  hero.ChangeParamBonus(6, 5);  // no such bonus
  hero.ChangeParamBonus(pkMaxSp, -20);
  // 12 - 20 is below zero, and maximum SP may drop to 0, where maximum HP stops at 1.
  EXPECT_EQ(hero.GetMaxSp(), 0);
  EXPECT_EQ(hero.Sp, 0);
  EXPECT_EQ(hero.ParamTotal(),
            hero.GetAttack() + hero.GetDefence() + hero.GetSpirit() + hero.GetAgility());
}

TEST_F(Heroes, SlotAnswersComeFromTheWeaponInTheHandInUse) {
  TKivItemItem& sword = AddItem(1, itWeapon);
  sword.AttackBonus = 10;
  // A weapon hit rate of -1 is not used as it stands: the hero then answers 90.
  sword.HitRate = -1;
  sword.CriticalBonus = 5;
  sword.AttackTwice = 1;
  sword.SpCost = 3;
  TKivItemItem& shield = AddItem(2, itArmorFirst);
  shield.AgilityBonus = 4;
  shield.HalfSpCost = 1;
  TKivgPlayerItem& hero = Hero();
  hero.SetEquipmentRaw(esWeapon, 1);
  hero.SetEquipmentRaw(esShield, 2);
  EXPECT_EQ(hero.GetBaseAttack(), 14 + 10);
  EXPECT_EQ(hero.GetHandAttack(), 24);
  // The shield's agility counts although the weapon hand is in use. What depends on the hand is
  // the weapon's share.
  EXPECT_EQ(hero.GetHandAgility(), 12 + 4);
  EXPECT_EQ(hero.HitRate(), 90);
  EXPECT_DOUBLE_EQ(hero.CriticalChance(), 100.0 / 30 + 5);
  EXPECT_TRUE(hero.AttacksTwice());
  EXPECT_TRUE(hero.HalvesSpCost());
  EXPECT_EQ(hero.WeaponSpCost(), 3);
  EXPECT_EQ(hero.AttackAnimation(), sword.AnimationId);

  hero.HandInUse = esShield;  // no weapon there
  // With the other hand in use the sword's 10 attack, its double attack and its SP cost drop out,
  // though it is still worn.
  EXPECT_EQ(hero.GetHandAttack(), 14);
  EXPECT_FALSE(hero.AttacksTwice());
  EXPECT_EQ(hero.WeaponSpCost(), 0);

  // A critical rate of 0 would divide by nothing: no critical hits.
  Record().CriticalRate = 0;
  EXPECT_DOUBLE_EQ(hero.CriticalChance(), 0);
}

TEST_F(Heroes, TwoHandedWeaponsFreeTheOtherHandUnlessCursed) {
  AddItem(1, itWeapon).TwoHanded = 1;
  AddItem(2, itArmorFirst);
  AddItem(3, itWeapon);
  TKivItemItem& cursed = AddItem(4, itWeapon);
  cursed.TwoHanded = 1;
  cursed.Cursed = 1;
  party_.GainItem(1, 1);
  party_.GainItem(2, 1);
  party_.GainItem(3, 1);
  party_.GainItem(4, 1);

  TKivgPlayerItem& hero = Hero();
  hero.Equip(esShield, 2);
  EXPECT_EQ(party_.ItemCount(2), 0);
  // Equip moves items between hero and party: the new one leaves the bag and a displaced one
  // returns to it.
  hero.Equip(esWeapon, 1);
  EXPECT_EQ(hero.Equipment, (std::array<uint16_t, 5>{1, 0, 0, 0, 0}));
  EXPECT_EQ(party_.ItemCount(2), 1);  // the shield went back
  EXPECT_EQ(party_.ItemCount(1), 0);
  EXPECT_EQ(party_.EquippedCount(1), 1);

  hero.TwoWeapons = 1;  // slot 1 takes weapons
  hero.Equip(esShield, 4);
  // The rule works from either hand: a two-hander in slot 1 clears slot 0 as well.
  EXPECT_EQ(hero.Equipment, (std::array<uint16_t, 5>{0, 4, 0, 0, 0}));
  EXPECT_EQ(party_.ItemCount(1), 1);
  hero.Equip(esWeapon, 3);  // refused: the cursed two-hander holds on
  EXPECT_EQ(hero.Equipment, (std::array<uint16_t, 5>{0, 4, 0, 0, 0}));
  EXPECT_EQ(party_.ItemCount(3), 1);
  EXPECT_EQ(hero.SecondAttackAnimation(), 0);
  // A lone weapon in slot 1 counts as the first attack, so its animation is the main one and there
  // is no second.
  EXPECT_EQ(hero.AttackAnimation(), cursed.AnimationId);

  // The raw setter empties the other hand without giving its item back.
  hero.SetEquipmentRaw(esWeapon, 3);
  EXPECT_EQ(hero.Equipment, (std::array<uint16_t, 5>{3, 0, 0, 0, 0}));
  EXPECT_EQ(party_.ItemCount(4), 0);

  // CanEquip and the raw setter raise on a slot outside 0 to 4, even for item 0. Equip and
  // EquipmentAt, checked below, take such a slot quietly and do nothing or answer 0.
  EXPECT_THROW((void)hero.CanEquip(5, 0), EAssertionFailed);
  EXPECT_THROW(hero.SetEquipmentRaw(-1, 0), EAssertionFailed);
  try {
    (void)hero.CanEquip(5, 1);
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Unit, "GS_Player");
    EXPECT_EQ(e.Line, 1878);
  }
  hero.Equip(5, 1);  // nothing
  EXPECT_EQ(hero.EquipmentAt(5), 0);
}

TEST_F(Heroes, EquipmentFollowsTypesAndFlags) {
  AddItem(1, itWeapon).SetAttributeCount(0);
  TKivItemItem& forbidden = AddItem(2, itWeapon);
  forbidden.HeroFlagCount = 1;
  // Entry 0 belongs to hero 1, and a 0 there forbids the item. Items without flags are open to
  // this hero.
  forbidden.HeroFlags = {0};
  TKivItemItem& helmet = AddItem(3, itArmorFirst + 2);
  AddItem(4, itMedicine);
  for (int32_t id = 1; id <= 4; ++id) party_.GainItem(id, 2);

  TKivgPlayerItem& hero = Hero();
  EXPECT_TRUE(hero.CanEquip(esWeapon, 1));
  EXPECT_FALSE(hero.CanEquip(esWeapon, 2));
  EXPECT_FALSE(hero.CanEquip(esWeapon, 3));
  EXPECT_TRUE(hero.CanEquip(esHelmet, 3));
  EXPECT_FALSE(hero.CanEquip(esHelmet, 99));
  EXPECT_TRUE(hero.CanEquip(esHelmet, 0));
  // The choices are item 1 and the empty one at the end. Item 2 is forbidden by its flag, and
  // owning two of item 1 does not list it twice.
  EXPECT_EQ(hero.EquippableCount(esWeapon), 2);
  EXPECT_EQ(hero.EquippableItem(esWeapon, 0), 1);
  EXPECT_EQ(hero.EquippableItem(esWeapon, 1), 0);
  EXPECT_EQ(hero.EquippableCount(esHelmet), 2);
  EXPECT_EQ(hero.EquippableCount(-1), 1);  // no such slot: only the empty choice
  hero.TwoWeapons = 1;
  EXPECT_EQ(hero.EquippableItem(esShield, 0), 1);

  // By class: entry 0 of the class flags stands for a hero without class.
  DbSystem->EquipByClass = 1;
  helmet.ClassFlagCount = 1;
  helmet.ClassFlags = {0};
  EXPECT_FALSE(hero.CanEquip(esHelmet, 3));
  // The hero flag that refused item 2 above no longer counts once the class flags decide.
  EXPECT_TRUE(hero.CanEquip(esWeapon, 2));
}

TEST_F(Heroes, EquipsItemsOfATableWithGaps) {
  // Two records, ids 1 and 7: the table's count is below the helmet's id.
  AddItem(1, itWeapon);
  AddItem(7, itArmorFirst + 2);
  party_.GainItem(7, 1);
  // The case rests on this premise: with a count of 2, a check of the id against the count would
  // wrongly reject item 7.
  ASSERT_EQ(DbItem->Count(), 2);

  TKivgPlayerItem& hero = Hero();
  EXPECT_TRUE(hero.CanEquip(esHelmet, 7));
  EXPECT_FALSE(hero.CanEquip(esHelmet, 6)) << "the gap holds no item";
  // Cut to 16 bits this id becomes 7, a real helmet, so the range has to be checked before the
  // value is narrowed.
  EXPECT_FALSE(hero.CanEquip(esHelmet, 65536 + 7)) << "no slot holds an id past 16 bits";
  EXPECT_EQ(hero.EquippableItem(esHelmet, 0), 7);
  hero.Equip(esHelmet, 7);
  EXPECT_EQ(hero.EquipmentAt(esHelmet), 7);
  EXPECT_EQ(party_.ItemCount(7), 0);
}

TEST_F(Heroes, WornArmourHoldsItsConditions) {
  DbStatus->Get(2).Persistent = 1;
  TKivItemItem& ring = AddItem(1, itArmorLast);
  // With this set the flags name conditions the ring inflicts on its wearer. Entry i stands for
  // condition i + 1.
  ring.ConditionReverse = 1;
  ring.SetConditionCount(3);
  ring.ConditionFlags = {0, 1, 1};  // conditions 2 (lasting) and 3
  party_.GainItem(1, 1);
  TKivgPlayerItem& hero = Hero();
  hero.Equip(esAccessory, 1);
  EXPECT_TRUE(hero.HasCondition(2));
  EXPECT_FALSE(hero.HasCondition(3));  // not outside battle
  // A condition held by worn armour cannot be removed while the armour stays on.
  hero.RemoveCondition(2);
  EXPECT_TRUE(hero.HasCondition(2));
  hero.FullRecovery();
  EXPECT_TRUE(hero.HasCondition(2));
  EXPECT_TRUE(hero.HasCondition(3));  // armour conditions all come back
  EXPECT_EQ(hero.Hp, hero.GetMaxHp());
  hero.Unequip(esAccessory);
  EXPECT_FALSE(hero.HasCondition(2));
  // Unequipping lifts condition 3 too, though it came from FullRecovery and not from putting the
  // ring on.
  EXPECT_FALSE(hero.HasCondition(3));
  EXPECT_EQ(party_.ItemCount(1), 1);
  EXPECT_EQ(hero.ArmourConditionResistance(2), 0);
}

// Sets up hero and class with different values, skills and commands, so that each result shows
// which of the two it came from.
class ClassChange : public Heroes {
 protected:
  ClassChange() {
    TKivJobItem& job = DbJob->Get(1);
    gamekit::SetCurves(job, {100, 20, 30, 20, 20, 20}, {10, 2, 3, 3, 3, 3});
    Learns(job.Skills, 1, 3);
    Learns(job.Skills, 3, 4);
    job.BattleCommands = {2, 3, -1, -1, -1, -1, 0};
    job.TwoWeapons = 1;
    Learns(Record().Skills, 1, 1);
    Learns(Record().Skills, 2, 2);
    // Both curves are the same, so a change of class does not by itself alter the level that the
    // hero's experience is worth.
    Curve(Record(), 10, 10, 0);
    Curve(job, 10, 10, 0);
    // Clear has to come after the records are filled, and RaiseLevel after Clear, which would put
    // the level back to the start.
    Hero().Clear();
    Hero().RaiseLevel(4, false);  // level 5, skills 1 and 2
  }
};

TEST_F(ClassChange, ParameterModesKeepHalveResetOrDropTheValues) {
  TKivgPlayerItem& hero = Hero();
  const auto before = Shown(hero);
  // The arguments are the class, whether to go back to level 1, the skill mode, the parameter mode
  // and whether to put lines into the pool. Skill mode 1 swaps the list for the class's: {1, 2}
  // becomes {3, 4}.
  hero.ChangeClass(1, false, 1, 0, false);
  EXPECT_EQ(Shown(hero), before);
  EXPECT_EQ(hero.Level, 5);
  EXPECT_EQ(hero.TwoWeapons, 1);
  EXPECT_EQ(hero.BattleCommand(0), 2);
  EXPECT_EQ(SkillsOf(hero), (std::vector<int32_t>{3, 4}));

  hero.ChangeClass(0, false, 0, 1, false);
  // Integer halves of the effective values: maximum HP at level 5 is 60 + 4 x 14 = 116 and becomes
  // 58.
  for (int32_t p = 0; p < 6; ++p) EXPECT_EQ(Shown(hero)[p], before[p] / 2) << p;
  EXPECT_EQ(SkillsOf(hero), (std::vector<int32_t>{3, 4}));  // mode 0 keeps the skills

  // The level stays 5 here, yet the values become those of the class at level 1.
  hero.ChangeClass(1, false, 2, 2, false);
  EXPECT_EQ(hero.GetMaxHp(), 100);  // the class's level 1
  EXPECT_EQ(hero.GetAttack(), 30);
  EXPECT_EQ(SkillsOf(hero), (std::vector<int32_t>{3, 4}));

  hero.ChangeClass(1, true, 1, 3, false);
  EXPECT_EQ(hero.Level, 1);
  // Parameter mode 3 drops the bonuses through which the earlier modes held the values away from
  // the curve.
  EXPECT_EQ(hero.MaxHpPlus, 0);
  EXPECT_EQ(hero.AttackPlus, 0);
}

TEST_F(ClassChange, LevelOneSkillsCurvesWithoutClassAndFailures) {
  TKivgPlayerItem& hero = Hero();
  // Without a class the hero's own record stands in for level 1's skills and curves.
  hero.ChangeClass(0, true, 1, 2, true);
  EXPECT_EQ(hero.Level, 1);
  EXPECT_EQ(SkillsOf(hero), (std::vector<int32_t>{1}));
  // Going down to level 1 gives no level line, just the learned skill and the closing empty line.
  EXPECT_EQ(scenes_.Pool, (std::vector<std::string>{"Skill1 learned!", ""}));
  EXPECT_EQ(hero.GetMaxHp(), 60);

  // A missing class raises before anything changes.
  const auto before = SavedBytes(hero);
  try {
    hero.ChangeClass(9, false, 1, 0, false);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event script referenced a job class that does not exist.");
  }
  EXPECT_EQ(SavedBytes(hero), before);

  // The dead stay dead.
  hero.AddCondition(kDeathCondition);
  hero.ChangeClass(1, false, 1, 0, false);
  EXPECT_EQ(hero.Hp, 0);
  EXPECT_TRUE(hero.HasCondition(kDeathCondition));
}

TEST_F(ClassChange, ChangingClassReturnsTheEquipment) {
  AddItem(1, itWeapon);
  party_.GainItem(1, 1);
  TKivgPlayerItem& hero = Hero();
  hero.Equip(esWeapon, 1);
  hero.ChangeClass(-1, false, 0, 0, false);  // same class: equipment stays
  EXPECT_EQ(hero.EquipmentAt(esWeapon), 1);
  hero.ChangeClass(1, false, 0, 0, false);
  EXPECT_EQ(hero.EquipmentAt(esWeapon), 0);
  EXPECT_EQ(party_.ItemCount(1), 1);
  // Skill mode 0 leaves the hero's own skills alone even though the class has changed.
  EXPECT_EQ(SkillsOf(hero), (std::vector<int32_t>{1, 2}));
}

TEST_F(Heroes, BattleCommandsAddAndRemove) {
  TKivgPlayerItem& hero = Hero();  // 1, 2, 3, 4 from the database
  auto places = [&] {
    std::vector<int32_t> all;
    for (int32_t i = 0; i < 7; ++i) all.push_back(hero.BattleCommand(i));
    return all;
  };
  EXPECT_EQ(places(), (std::vector<int32_t>{1, 2, 3, 4, -1, -1, -1}));
  hero.ChangeBattleCommand(5, true);
  // Adding a command writes a 0 right after the last one. Places still unused hold -1.
  EXPECT_EQ(places(), (std::vector<int32_t>{1, 2, 3, 4, 5, 0, -1}));
  hero.ChangeBattleCommand(2, true);  // already there
  hero.ChangeBattleCommand(6, true);  // no such command
  EXPECT_EQ(places(), (std::vector<int32_t>{1, 2, 3, 4, 5, 0, -1}));
  hero.ChangeBattleCommand(1, false);
  EXPECT_EQ(places(), (std::vector<int32_t>{2, 3, 4, 5, 0, -1, -1}));
  hero.ChangeBattleCommand(0, false);
  // Removing command 0 clears the whole list and leaves the 0 in front.
  EXPECT_EQ(places(), (std::vector<int32_t>{0, -1, -1, -1, -1, -1, -1}));
  hero.SetBattleCommand(6, 3);
  hero.SetBattleCommand(1, 3);
  EXPECT_EQ(hero.BattleCommand(1), 3);
  // A place outside the list reads as -1, the same answer as an unused place.
  EXPECT_EQ(hero.BattleCommand(-1), -1);
}

TEST_F(Heroes, BattleItemsMergeInIdOrderCappedAt99) {
  TKivItemItem& staff = AddItem(6, itWeapon);
  staff.UseSkill = 1;
  AddItem(2, itMedicine);
  party_.GainItem(6, 99);
  // Gained after the staff but listed before it, because the list is ordered by id.
  party_.GainItem(2, 3);
  TKivgPlayerItem& hero = Hero();
  hero.SetEquipmentRaw(esWeapon, 6);
  hero.BuildBattleItems();
  EXPECT_EQ(hero.BattleItemKinds(), 2);
  EXPECT_EQ(hero.BattleItemId(0), 2);
  EXPECT_EQ(hero.BattleItemCount(0), 3);
  EXPECT_EQ(hero.BattleItemId(1), 6);
  // 99 in the bag and one in the hand would make 100, and the count stops at 99.
  EXPECT_EQ(hero.BattleItemCount(1), 99);
  hero.AddBattleItem(0, 5);
  hero.AddBattleItem(4, 0);
  hero.AddBattleItem(4, INT32_MAX);
  // Item 4 goes in between 2 and 6, so index 1 is now item 4, itself capped at 99, and the staff
  // has moved to index 2.
  EXPECT_EQ(hero.BattleItemCount(1), 99);
  EXPECT_EQ(hero.BattleItemKinds(), 3);
  EXPECT_EQ(hero.BattleItemId(3), 0);
  EXPECT_EQ(hero.BattleItemCount(-1), 0);
}

TEST_F(Heroes, StepEffectsTakeAndRestoreByTheStepCounter) {
  TKivgScreen screen;
  GameScreen = &screen;
  // Clears the global on every way out of the test. It is declared after the screen and so
  // destroyed before it, which leaves no moment when the global points at a dead screen.
  struct TForget {
    ~TForget() { GameScreen = nullptr; }
  } forget;
  TKivStatusItem& poison = DbStatus->Get(2);
  poison.HpStepInterval = 2;
  poison.HpPerStep = 5;
  poison.HpEffect = 0;
  poison.SpStepInterval = 3;
  poison.SpPerStep = 4;
  poison.SpEffect = 1;
  TKivgPlayerItem& hero = Hero();
  hero.AddCondition(2);
  hero.Sp = 0;
  // At step 3 the SP interval of 3 is due and the HP interval of 2 is not. SP effect 1 gives 4 SP,
  // and with no HP lost there is no flash.
  party_.StepCount = 3;
  ApplyConditionStepEffects();  // the party character's call for every member
  EXPECT_EQ(hero.Sp, 4);
  EXPECT_EQ(hero.Hp, 60);
  EXPECT_EQ(screen.GetFlashStrength(), 0);
  // At step 4 the HP interval is due and the SP interval is not. HP effect 0 takes 5 HP, and this
  // loss sets off the flash.
  party_.StepCount = 4;
  ApplyConditionStepEffects();
  EXPECT_EQ(hero.Hp, 55);
  EXPECT_EQ(screen.GetFlashStrength(), 20);
  EXPECT_EQ(screen.FlashRed, 31);
}

TEST_F(Heroes, FloorsHurtTheUnprotectedAndTheLeaderLendsItsGraphic) {
  DbPlayer->FindOrAdd(2);
  // The catalog is rebuilt from the database before hero 2 joins the party.
  heroes_.Reset();
  party_.AddMember(2);
  TKivItemItem& boots = AddItem(1, itArmorLast);
  boots.NoTerrainDamage = 1;
  Hero(2).SetEquipmentRaw(esAccessory, 1);
  EXPECT_TRUE(ApplyFloorDamage(100));
  EXPECT_EQ(Hero(1).Hp, 1);  // a floor never kills
  EXPECT_EQ(Hero(2).Hp, Hero(2).GetMaxHp());
  // Negative damage heals up to the maximum and does not count as hurting anyone. INT32_MIN has no
  // positive counterpart in 32 bits, so plain negation would overflow.
  EXPECT_FALSE(ApplyFloorDamage(INT32_MIN));
  EXPECT_EQ(Hero(1).Hp, Hero(1).GetMaxHp());

  std::string name;
  int32_t index = -1, transparency = -1;
  Hero(1).SetCharSet("Walker", 5, true);
  ASSERT_TRUE(LeaderGraphic(name, index, transparency));
  EXPECT_EQ(name, "Walker");
  EXPECT_EQ(index, 5);
  EXPECT_EQ(transparency, 3);
  party_.RemoveMember(1);
  party_.RemoveMember(2);
  // An empty party still gives an answer, with an empty name, so the previous leader's graphic is
  // not left behind in the variables.
  ASSERT_TRUE(LeaderGraphic(name, index, transparency));
  EXPECT_EQ(name, "");
}

TEST_F(Heroes, CatalogHasEveryDatabaseHero) {
  DbPlayer->ResetCount(3);
  TKivgPlayer heroes;
  heroes.Reset();
  EXPECT_EQ(heroes.Count(), 3);
  heroes.Get(2).SetName("Two");

  TKivgPlayer one;
  one.FindOrAdd(2)->SetName("Two");
  const std::vector<uint8_t> bytes = SavedBytes(one);
  TKivgPlayer loaded;
  LoadBytes(loaded, bytes);
  // Only hero 2 was saved. Loading adds heroes 1 and 3 from the database, so the catalog matches
  // the database and not the save.
  EXPECT_EQ(loaded.Count(), 3);
  EXPECT_EQ(loaded.Get(2).GetName(), "Two");
  EXPECT_EQ(loaded.Get(3).Level, 1);
  try {
    loaded.Get(9);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event script referenced a hero that does not exist.");
  }
  // GetAt counts from 0, so with three heroes the last valid index is 2.
  EXPECT_THROW(loaded.GetAt(3), Exception);
  // Building and loading further catalogs must not redirect the global that the game uses.
  EXPECT_EQ(GameHeroes, &heroes_);
}

TEST_F(Heroes, PartyFiguresReadTheMembers) {
  gamekit::SetCurves(*DbPlayer->FindOrAdd(2), {50, 10, 10, 10, 10, 20}, {5, 1, 1, 1, 1, 1});
  heroes_.Reset();
  party_.AddMember(2);
  EXPECT_EQ(party_.MemberAt(1), &Hero(2));
  EXPECT_EQ(party_.MemberAt(2), nullptr);
  Hero(1).RaiseLevel(2, false);
  // Levels 3 and 1 average to 2.
  EXPECT_EQ(party_.AverageLevel(), 2);
  EXPECT_EQ(party_.AverageAgility(), (Hero(1).GetAgility() + Hero(2).GetAgility()) / 2);

  // Full HP and half SP: 100 - round((2 + 0.5) x 100 / 3) = 17.
  party_.RemoveMember(2);
  TKivgPlayerItem& hero = Hero(1);
  hero.Hp = hero.GetMaxHp();
  hero.Sp = hero.GetMaxSp() / 2;
  // At level 3 the maximum is 18, so half is exactly 9. An odd maximum would be rounded down and
  // could shift the expected figure.
  ASSERT_EQ(hero.GetMaxSp() % 2, 0);
  EXPECT_EQ(party_.Exhaustion(), 17);

  AddItem(1, itArmorFirst);
  hero.SetEquipmentRaw(esShield, 1);
  EXPECT_EQ(party_.EquippedCount(1), 1);
  // The item was not put into the bag: a worn item counts as owned.
  EXPECT_TRUE(party_.HasItem(1));
}

TEST_F(Heroes, MenuItemsNeedAMemberWhoMayUseThemAndCanAct) {
  EnterScene(scnMenu);
  TKivSkillItem& cure = AddSkill(1);
  cure.Scope = ssOneAlly;
  cure.AffectHp = 1;
  TKivItemItem& scroll = AddItem(1, itSpecial);
  scroll.SkillId = 1;
  // No scroll was given to the party, so the answer is about who may use it, not about having one.
  EXPECT_TRUE(party_.CanUseItem(1));
  EXPECT_TRUE(Hero().CanUseItem(1));

  scroll.HeroFlagCount = 1;
  scroll.HeroFlags = {0};
  EXPECT_FALSE(party_.CanUseItem(1));
  EXPECT_FALSE(Hero().CanUseItem(1));
  AddItem(2, itMedicine).HeroFlagCount = 1;  // medicine ignores the flags
  DbItem->Get(2).HeroFlags = {0};
  EXPECT_TRUE(Hero().CanUseItem(2));

  scroll.HeroFlags = {1};
  Hero().AddCondition(kDeathCondition);  // cannot act
  // The flags now allow the scroll, but the sole member is dead, so nobody is left to use it.
  EXPECT_FALSE(party_.CanUseItem(1));
}

}  // namespace
}  // namespace tessel
