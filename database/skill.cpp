/*
 * Binds the stored fields of a skill to class members and manages its condition and attribute
 * flags. Table() lists the fields for the TRecord base, which resets and saves the record; Clear
 * and SaveToStream wrap those steps with work on the battler settings and the flag arrays. Each
 * array holds one byte per 1-based id beside a separate count, and the queries, resizers and
 * trimming all go through the same counted-array helpers.
 */
#include "database/skill.h"

#include "database/attribute.h"
#include "database/condition.h"
#include "database/item.h"
#include "database/messages.h"

namespace tessel {

namespace {
// Serves as the fill for new flags, the answer for ids outside an array and the value trimmed from
// its end. These uses must share one value, or saving and reloading a skill could change its
// flags.
constexpr uint8_t kClear = 0;
}  // namespace

const TFieldTable<TKivSkillItem>& TKivSkillItem::Table() {
  using T = TKivSkillItem;
  // The count fields 41 and 43 stand just before the blocks 42 and 44 that they measure. The
  // lambdas read array and count together, so the two must change together.
  static const TFieldTable<T> table{
      FString(1, "Name", &T::Name),
      FString(2, "Description", &T::Description),
      FString(3, "Kept3", &T::Kept3),
      FString(4, "Kept4", &T::Kept4),
      FInt(7, "HitKind", &T::HitKind, 0),
      FFixed<T, uint8_t>(8, "Type", &T::Type),
      FInt(9, "SpCostByPercent", &T::SpCostByPercent, 0),
      FInt(10, "SpCostPercent", &T::SpCostPercent, 0),
      FInt(11, "SpCost", &T::SpCost, 0),
      FFixed<T, uint8_t>(12, "Scope", &T::Scope),
      FInt(13, "SwitchId", &T::SwitchId, 1),
      FInt(14, "AnimationId", &T::AnimationId, 1),
      FNested(16, "Sound", &T::Sound),
      FByte(18, "SwitchOnField", &T::SwitchOnField, 1),
      FByte(19, "SwitchInBattle", &T::SwitchInBattle, 0),
      FInt(20, "InflictConditions", &T::InflictConditions, 0),
      FInt(21, "AttackInfluence", &T::AttackInfluence, 0),
      FInt(22, "SpiritInfluence", &T::SpiritInfluence, 3),
      FInt(23, "Variance", &T::Variance, 4),
      FInt(24, "BasePower", &T::BasePower, 0),
      FInt(25, "HitRate", &T::HitRate, 100),
      FByte(31, "AffectHp", &T::AffectHp, 0),
      FByte(32, "AffectSp", &T::AffectSp, 0),
      FByte(33, "AffectAttack", &T::AffectAttack, 0),
      FByte(34, "AffectDefense", &T::AffectDefense, 0),
      FByte(35, "AffectSpirit", &T::AffectSpirit, 0),
      FByte(36, "AffectAgility", &T::AffectAgility, 0),
      FByte(37, "Absorb", &T::Absorb, 0),
      FByte(38, "IgnoreDefense", &T::IgnoreDefense, 0),
      FByte(39, "Kept39", &T::Kept39, 0),
      FInt(41, "ConditionFlagCount", &T::ConditionFlagCount, 0),
      FDynamic<T>(
          42, "ConditionFlags", &T::ConditionFlags,
          [](const T& r) { return CountedBlockSize(r.ConditionFlags, r.ConditionFlagCount); }),
      FInt(43, "AttributeFlagCount", &T::AttributeFlagCount, 0),
      FDynamic<T>(
          44, "AttributeFlags", &T::AttributeFlags,
          [](const T& r) { return CountedBlockSize(r.AttributeFlags, r.AttributeFlagCount); }),
      FByte(45, "ShiftAttributes", &T::ShiftAttributes, 0),
      FInt(49, "Kept49", &T::Kept49, -1),
      FNested(50, "BattlerSettings", &T::BattlerSettings),
  };
  return table;
}

void TKivSkillItem::Clear() {
  TRecord::Clear();
  // BattlerSettings is a field of the table (50), so it is prepared after the record reset, which
  // could otherwise undo the work.
  ResetCBAData(BattlerSettings, 1);
}

void TKivSkillItem::SaveToStream(TStream& stream) {
  // Shortens the arrays of this object, not of a copy, and does so before the save takes their
  // sizes. Flags {0, 1, 0, 0} become {0, 1}, and HasCondition(4) is false before and after.
  TrimCounted(ConditionFlags, ConditionFlagCount, kClear, DatabaseConditionCount());
  TrimCounted(AttributeFlags, AttributeFlagCount, kClear, DatabaseAttributeCount());
  TRecord::SaveToStream(stream);
}

// Any non-zero byte counts as set. With flags {0, 1}, id 2 gives true, while id 1 and an id past
// the end, such as 3, give false.
bool TKivSkillItem::HasCondition(int32_t conditionId) const {
  return CountedByteAt(ConditionFlags, ConditionFlagCount, conditionId, kClear) != 0;
}

bool TKivSkillItem::HasAttribute(int32_t attributeId) const {
  return CountedByteAt(AttributeFlags, AttributeFlagCount, attributeId, kClear) != 0;
}

// Ids added by growing start clear, so HasCondition answers for them as it did before; shrinking
// discards the flags past the new count.
void TKivSkillItem::SetConditionCount(int32_t count) {
  ResizeCounted(ConditionFlags, ConditionFlagCount, count, kClear);
}

void TKivSkillItem::SetAttributeCount(int32_t count) {
  ResizeCounted(AttributeFlags, AttributeFlagCount, count, kClear);
}

TKivSkill::TKivSkill() : TTypedCatalog(SSkillMissing) {}

}  // namespace tessel
