#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/battle_settings.h"
#include "database/catalog.h"
#include "database/field_table.h"
#include "database/system.h"

namespace tessel {

// Skill types; any other value counts as normal.
enum TSkillType : uint8_t {
  stNormal = 0,
  stTeleport = 1,
  stEscape = 2,
  stSwitch = 3,
};

// Skill scopes.
enum TSkillScope : uint8_t {
  ssOneEnemy = 0,
  ssAllEnemies = 1,
  ssUser = 2,
  ssOneAlly = 3,
  ssAllAllies = 4,
};

// A skill (database table 12). The battle rules work out its effect on a target with
// integer division: e = BasePower + attack × AttackInfluence div 20 + spirit ×
// SpiritInfluence div 40; aimed at enemies (scope 0 or 1) without IgnoreDefense, minus the
// target's defence × AttackInfluence div 40 and its spirit × SpiritInfluence div 80; at
// least 0, then scaled by the attribute rates. A result above 0 with a Variance above 0 is
// spread: h = max(1, e × Variance div 10), e + Random(h + 1) - h div 2.
class TKivSkillItem : public TRecord<TKivSkillItem> {
 public:
  explicit TKivSkillItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivSkillItem>& Table();

  // The record reset, with battler settings for hero 1.
  void Clear() override;
  // Cuts the condition and attribute flags after their last set flag, and to the sizes of
  // the database's tables, then saves.
  void SaveToStream(TStream& stream) override;

  // Type not teleport, escape or switch.
  bool IsNormal() const { return Type != stTeleport && Type != stEscape && Type != stSwitch; }
  // The flag for a 1-based condition or attribute id; false outside the flags.
  bool HasCondition(int32_t conditionId) const;
  bool HasAttribute(int32_t attributeId) const;
  // Resize a flag array; new entries are clear.
  void SetConditionCount(int32_t count);
  void SetAttributeCount(int32_t count);

  std::string Name;
  std::string Description;
  std::string Kept3;
  std::string Kept4;
  // 3: a skill aimed at enemies rolls its hit as an attack does.
  int32_t HitKind;
  uint8_t Type;
  // Non-zero: the SP cost is SpCostPercent percent of maximum SP; else SpCost.
  int32_t SpCostByPercent;
  int32_t SpCostPercent;
  int32_t SpCost;
  uint8_t Scope;
  // Switch skill: the switch turned ON.
  int32_t SwitchId;
  int32_t AnimationId;
  // Sound effect of a map skill.
  TKivSound Sound;
  uint8_t SwitchOnField;
  uint8_t SwitchInBattle;
  // 0 inflicts the listed conditions on enemies and cures them on allies; 1 the reverse.
  int32_t InflictConditions;
  int32_t AttackInfluence;
  int32_t SpiritInfluence;
  int32_t Variance;
  int32_t BasePower;
  int32_t HitRate;
  uint8_t AffectHp;
  uint8_t AffectSp;
  uint8_t AffectAttack;
  uint8_t AffectDefense;
  uint8_t AffectSpirit;
  uint8_t AffectAgility;
  // HP and SP damage is absorbed by the user.
  uint8_t Absorb;
  // The target's defence and spirit are not subtracted.
  uint8_t IgnoreDefense;
  uint8_t Kept39;
  int32_t ConditionFlagCount;
  std::vector<uint8_t> ConditionFlags;
  int32_t AttributeFlagCount;
  std::vector<uint8_t> AttributeFlags;
  // Non-zero: lowers the target's resistance to each of the skill's attributes; 0: a hero
  // may use a skill with a physical attribute only with a weapon of that attribute.
  uint8_t ShiftAttributes;
  int32_t Kept49;
  TKivCBAData BattlerSettings;
};

// The skills; Get raises the skill message.
class TKivSkill : public TTypedCatalog<TKivSkillItem> {
 public:
  TKivSkill();
};

}  // namespace tessel
