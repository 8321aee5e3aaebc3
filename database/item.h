#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/battle_settings.h"
#include "database/catalog.h"
#include "database/field_table.h"

namespace tessel {

// Item types.
enum TItemType : uint8_t {
  itCommon = 0,
  itWeapon = 1,
  itArmorFirst = 2,  // armour for equipment slots 1 to 4: types 2 to 5
  itArmorLast = 5,
  itMedicine = 6,
  itSkillBook = 7,
  itSeed = 8,
  itSpecial = 9,
  itSwitch = 10,
};

// An item (database table 13).
class TKivItemItem : public TRecord<TKivItemItem> {
 public:
  explicit TKivItemItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivItemItem>& Table();

  // The record reset, with battler settings for hero 1.
  void Clear() override;
  // Cuts the condition and attribute flags after their last set flag, and to the sizes of
  // the database's tables, then saves.
  void SaveToStream(TStream& stream) override;

  // May the hero (1-based id) or the class (class id + 1: entry 0 is "no class") use or
  // equip the item; true outside the flags.
  bool UsableByHero(int32_t heroId) const;
  bool UsableByJob(int32_t classId) const;
  // The flag for a 1-based condition or attribute id; false outside the flags.
  bool HasCondition(int32_t conditionId) const;
  bool HasAttribute(int32_t attributeId) const;
  // Resize a flag array; new entries are clear.
  void SetConditionCount(int32_t count);
  void SetAttributeCount(int32_t count);
  // Equipment slot 0 to 4 of a weapon or armour; -1 for any other type.
  int32_t EquipSlot() const;
  bool IsWeapon() const { return Type == itWeapon; }
  bool IsArmor() const { return Type >= itArmorFirst && Type <= itArmorLast; }
  // A weapon whose TwoHanded value is exactly 1.
  bool IsTwoHanded() const { return Type == itWeapon && TwoHanded == 1; }

  std::string Name;
  std::string Description;
  uint8_t Type;
  // Shop price; a sale pays half.
  int32_t Price;
  // Uses before one item is consumed; 0 never consumed.
  int32_t Uses;
  int32_t AttackBonus;
  int32_t DefenseBonus;
  int32_t SpiritBonus;
  int32_t AgilityBonus;
  uint8_t TwoHanded;
  int32_t SpCost;
  int32_t HitRate;
  int32_t CriticalBonus;
  int32_t AnimationId;
  uint8_t FirstStrike;
  uint8_t AttackTwice;
  uint8_t AttackAll;
  uint8_t IgnoreEvasion;
  uint8_t PreventCritical;
  uint8_t RaiseEvasion;
  uint8_t HalfSpCost;
  uint8_t NoTerrainDamage;
  uint8_t Cursed;
  // Medicine: 0 one party member, 1 the whole party.
  uint8_t Scope;
  int32_t HpRecoveryRate;
  int32_t HpRecovery;
  int32_t SpRecoveryRate;
  int32_t SpRecovery;
  uint8_t FieldOnly;
  uint8_t DeadOnly;
  int32_t MaxHpGain;
  int32_t MaxSpGain;
  int32_t AttackGain;
  int32_t DefenseGain;
  int32_t SpiritGain;
  int32_t AgilityGain;
  // Special item: non-zero runs the skill as a skill action without naming the item first.
  uint8_t SkillMessage;
  int32_t SkillId;
  int32_t SwitchId;
  uint8_t SwitchOnField;
  uint8_t SwitchInBattle;
  int32_t HeroFlagCount;
  std::vector<uint8_t> HeroFlags;
  int32_t ConditionFlagCount;
  std::vector<uint8_t> ConditionFlags;
  int32_t AttributeFlagCount;
  std::vector<uint8_t> AttributeFlags;
  // Percent chance of the weapon's conditions, or of the armour's protection.
  int32_t ConditionChance;
  // 1: a weapon's hit removes its conditions; armour puts them on the wearer.
  int32_t ConditionReverse;
  int32_t Kept69;
  TKivCBAData BattlerSettings;
  // Equipment usable like a special item; never consumed by use.
  uint8_t UseSkill;
  int32_t ClassFlagCount;
  std::vector<uint8_t> ClassFlags;
  // Missile path: 0 straight, otherwise an arc.
  int32_t Trajectory;
  // 0 the target, 1 the centre of the enemies, 2 every enemy at once, 3 one after another.
  int32_t MissileTargets;
};

// The items; Get raises the item message.
class TKivItem : public TTypedCatalog<TKivItemItem> {
 public:
  TKivItem();
};

// Empties a battler-settings catalog and creates entries 1 to `count`, each reset.
void ResetCBAData(TKivCBAData& catalog, int32_t count);

}  // namespace tessel
