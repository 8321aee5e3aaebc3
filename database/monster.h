#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/catalog.h"
#include "database/field_table.h"

namespace tessel {

// The ranks a monster has for a condition or attribute it does not list: B and C.
inline constexpr uint8_t kMonsterConditionRank = 1;
inline constexpr uint8_t kMonsterAttributeRank = 2;

// One action a monster may choose in battle.
class TKivMonsterActItem : public TRecord<TKivMonsterActItem> {
 public:
  explicit TKivMonsterActItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivMonsterActItem>& Table();

  // 0 basic action, 1 skill, 2 transformation.
  uint8_t ActionKind;
  // 0 attack, 1 double attack, 2 defend, 3 observe, 4 charge up, 5 self-destruct, 6 escape,
  // 7 nothing; 8 (change row) does nothing for an enemy.
  uint8_t BasicAction;
  int32_t SkillId;
  // The monster this one turns into.
  int32_t TransformId;
  // 0 always; 1 switch ConditionSwitch ON; 2 turn count matches (ConditionA, ConditionB);
  // 3 enemies present, 4 own HP percent, 5 own SP percent, 6 party average level, 7 the
  // party's exhaustion figure (0 to 100), each within ConditionA to ConditionB inclusive.
  uint8_t ConditionType;
  int32_t ConditionA;
  int32_t ConditionB;
  int32_t ConditionSwitch;
  uint8_t SwitchOn;
  int32_t SwitchOnId;
  uint8_t SwitchOff;
  int32_t SwitchOffId;
  // Choice weight: each usable action weighs rating + 10 - the highest rating, at least 0.
  int32_t Rating;
};

// The actions of one monster, in id order.
class TKivMonsterAct : public TTypedCatalog<TKivMonsterActItem> {};

// A monster (database table 14).
class TKivMonsterItem : public TRecord<TKivMonsterItem> {
 public:
  explicit TKivMonsterItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivMonsterItem>& Table();

  // The record reset, with one default action, id 1.
  void Clear() override;
  // Cuts the rank arrays after their last rank other than the default, and to the sizes of
  // the database's condition and attribute tables, then saves.
  void SaveToStream(TStream& stream) override;

  // The rank of a 1-based condition id; 1 (B) outside the array.
  int32_t GetConditionRank(int32_t conditionId) const;
  // The rank of a 1-based attribute id; 2 (C) outside the array.
  int32_t GetAttributeRank(int32_t attributeId) const;
  // Resize a rank array; new entries get the default rank.
  void SetConditionRankCount(int32_t count);
  void SetAttributeRankCount(int32_t count);

  std::string Name;
  // Picture in folder "Monster".
  std::string PictureName;
  // Hue rotation of the picture in degrees.
  int32_t Hue;
  int32_t MaxHp;
  int32_t MaxSp;
  int32_t Attack;
  int32_t Defense;
  int32_t Spirit;
  int32_t Agility;
  // Drawn at 160/255 of its opacity.
  uint8_t Translucent;
  int32_t Exp;
  int32_t Gold;
  // Item dropped; 0 none.
  int32_t DropItem;
  int32_t DropChance;
  uint8_t CanCritical;
  // Critical chance is 1 in this many.
  int32_t CriticalRate;
  // Hit rate 70 instead of 90.
  uint8_t OftenMiss;
  // Drawn floating.
  uint8_t Flying;
  int32_t ConditionRankCount;
  std::vector<uint8_t> ConditionRanks;
  int32_t AttributeRankCount;
  std::vector<uint8_t> AttributeRanks;
  TKivMonsterAct Actions;
};

// The monsters; Get raises the monster message.
class TKivMonster : public TTypedCatalog<TKivMonsterItem> {
 public:
  TKivMonster();
};

}  // namespace tessel
