/*
 * Ties an item's fields to their stored chunk ids and reset values, and answers who may use the
 * item, what its flags hold and which slot it fills. Clear and SaveToStream wrap the base record's
 * versions, one adding a step after it and the other before it. Each flag array is paired with a
 * count field, and lookups, resizing and trimming are handed both, so neither may be changed
 * without the other.
 */
#include "database/item.h"

#include <algorithm>

#include "database/attribute.h"
#include "database/condition.h"
#include "database/messages.h"

namespace tessel {

namespace {
// Fills new condition and attribute flags, and is also the answer for an id beyond them.
constexpr uint8_t kClear = 0;
// The answer for a hero or class beyond the stored flags, so an item with no such flags is usable
// by all.
constexpr uint8_t kUsable = 1;
}  // namespace

const TFieldTable<TKivItemItem>& TKivItemItem::Table() {
  using T = TKivItemItem;
  // Built on the first call and shared by every item. A flag array's block size is worked out from
  // the count in the row above it, so the two rows belong together.
  static const TFieldTable<T> table{
      FString(1, "Name", &T::Name),
      FString(2, "Description", &T::Description),
      FFixed<T, uint8_t>(3, "Type", &T::Type),
      FInt(5, "Price", &T::Price, 0),
      FInt(6, "Uses", &T::Uses, 1),
      FInt(11, "AttackBonus", &T::AttackBonus, 0),
      FInt(12, "DefenseBonus", &T::DefenseBonus, 0),
      FInt(13, "SpiritBonus", &T::SpiritBonus, 0),
      FInt(14, "AgilityBonus", &T::AgilityBonus, 0),
      FFixed<T, uint8_t>(15, "TwoHanded", &T::TwoHanded),
      FInt(16, "SpCost", &T::SpCost, 0),
      FInt(17, "HitRate", &T::HitRate, 90),
      FInt(18, "CriticalBonus", &T::CriticalBonus, 0),
      FInt(20, "AnimationId", &T::AnimationId, 1),
      FByte(21, "FirstStrike", &T::FirstStrike, 0),
      FByte(22, "AttackTwice", &T::AttackTwice, 0),
      FByte(23, "AttackAll", &T::AttackAll, 0),
      FByte(24, "IgnoreEvasion", &T::IgnoreEvasion, 0),
      FByte(25, "PreventCritical", &T::PreventCritical, 0),
      FByte(26, "RaiseEvasion", &T::RaiseEvasion, 0),
      FByte(27, "HalfSpCost", &T::HalfSpCost, 0),
      FByte(28, "NoTerrainDamage", &T::NoTerrainDamage, 0),
      FByte(29, "Cursed", &T::Cursed, 0),
      FFixed<T, uint8_t>(31, "Scope", &T::Scope),
      FInt(32, "HpRecoveryRate", &T::HpRecoveryRate, 0),
      FInt(33, "HpRecovery", &T::HpRecovery, 0),
      FInt(34, "SpRecoveryRate", &T::SpRecoveryRate, 0),
      FInt(35, "SpRecovery", &T::SpRecovery, 0),
      FByte(37, "FieldOnly", &T::FieldOnly, 0),
      FByte(38, "DeadOnly", &T::DeadOnly, 0),
      FInt(41, "MaxHpGain", &T::MaxHpGain, 0),
      FInt(42, "MaxSpGain", &T::MaxSpGain, 0),
      FInt(43, "AttackGain", &T::AttackGain, 0),
      FInt(44, "DefenseGain", &T::DefenseGain, 0),
      FInt(45, "SpiritGain", &T::SpiritGain, 0),
      FInt(46, "AgilityGain", &T::AgilityGain, 0),
      FFixed<T, uint8_t>(51, "SkillMessage", &T::SkillMessage),
      FInt(53, "SkillId", &T::SkillId, 1),
      FInt(55, "SwitchId", &T::SwitchId, 1),
      FByte(57, "SwitchOnField", &T::SwitchOnField, 1),
      FByte(58, "SwitchInBattle", &T::SwitchInBattle, 0),
      FInt(61, "HeroFlagCount", &T::HeroFlagCount, 0),
      FDynamic<T>(62, "HeroFlags", &T::HeroFlags,
                  [](const T& r) { return CountedBlockSize(r.HeroFlags, r.HeroFlagCount); }),
      FInt(63, "ConditionFlagCount", &T::ConditionFlagCount, 0),
      FDynamic<T>(
          64, "ConditionFlags", &T::ConditionFlags,
          [](const T& r) { return CountedBlockSize(r.ConditionFlags, r.ConditionFlagCount); }),
      FInt(65, "AttributeFlagCount", &T::AttributeFlagCount, 0),
      FDynamic<T>(
          66, "AttributeFlags", &T::AttributeFlags,
          [](const T& r) { return CountedBlockSize(r.AttributeFlags, r.AttributeFlagCount); }),
      FInt(67, "ConditionChance", &T::ConditionChance, 0),
      FInt(68, "ConditionReverse", &T::ConditionReverse, 0),
      FInt(69, "Kept69", &T::Kept69, -1),
      FNested(70, "BattlerSettings", &T::BattlerSettings),
      FByte(71, "UseSkill", &T::UseSkill, 0),
      FInt(72, "ClassFlagCount", &T::ClassFlagCount, 0),
      FDynamic<T>(73, "ClassFlags", &T::ClassFlags,
                  [](const T& r) { return CountedBlockSize(r.ClassFlags, r.ClassFlagCount); }),
      FInt(75, "Trajectory", &T::Trajectory, 0),
      FInt(76, "MissileTargets", &T::MissileTargets, 0),
  };
  return table;
}

// The constructor relies on this for the first values of the plain fields, which have no
// initialisers. The settings entry is made after the base reset so that it is what remains.
void TKivItemItem::Clear() {
  TRecord::Clear();
  ResetCBAData(BattlerSettings, 1);
}

// Trimming comes first because the base save writes the fields as they then stand, and it changes
// the record in memory too. Flags 0, 1, 0, 0 with count 4 become 0, 1 with count 2. Hero and class
// flags are left whole: past their end the answer is usable, so dropping a final 0 would turn a
// refusal into permission.
void TKivItemItem::SaveToStream(TStream& stream) {
  TrimCounted(ConditionFlags, ConditionFlagCount, kClear, DatabaseConditionCount());
  TrimCounted(AttributeFlags, AttributeFlagCount, kClear, DatabaseAttributeCount());
  TRecord::SaveToStream(stream);
}

// A flag byte is set when it is not 0.
bool TKivItemItem::UsableByHero(int32_t heroId) const {
  return CountedByteAt(HeroFlags, HeroFlagCount, heroId, kUsable) != 0;
}

// The argument is already shifted by one: class 3 is asked for as 4, and a hero without a class as
// 1.
bool TKivItemItem::UsableByJob(int32_t classId) const {
  return CountedByteAt(ClassFlags, ClassFlagCount, classId, kUsable) != 0;
}

bool TKivItemItem::HasCondition(int32_t conditionId) const {
  return CountedByteAt(ConditionFlags, ConditionFlagCount, conditionId, kClear) != 0;
}

bool TKivItemItem::HasAttribute(int32_t attributeId) const {
  return CountedByteAt(AttributeFlags, AttributeFlagCount, attributeId, kClear) != 0;
}

// The filler equals what HasCondition answers past the end, so growing the array changes no
// answer, while shrinking it forgets the flags cut off.
void TKivItemItem::SetConditionCount(int32_t count) {
  ResizeCounted(ConditionFlags, ConditionFlagCount, count, kClear);
}

void TKivItemItem::SetAttributeCount(int32_t count) {
  ResizeCounted(AttributeFlags, AttributeFlagCount, count, kClear);
}

// Relies on the weapon and armour types being consecutive: type 1 gives slot 0 and type 5 gives
// slot 4.
int32_t TKivItemItem::EquipSlot() const {
  if (Type >= itWeapon && Type <= itArmorLast) return Type - itWeapon;
  return -1;
}

TKivItem::TKivItem() : TTypedCatalog(SItemMissing) {}

void ResetCBAData(TKivCBAData& catalog, int32_t count) {
  // A negative count is treated as 0, which leaves the catalog empty.
  catalog.ResetCount(std::max(count, 0));
}

}  // namespace tessel
