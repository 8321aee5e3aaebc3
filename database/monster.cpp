/*
 * Binds the stored fields of monsters and their battle actions to class members, and looks after
 * the two rank arrays. Table() lists the fields for the TRecord base. Each rank array is a byte
 * block with a separate count, and the getters, resizers and SaveToStream pass both to shared
 * counted-array helpers with the same default rank. That common default lets a save drop trailing
 * default entries without changing what the getters answer.
 */
#include "database/monster.h"

#include "database/attribute.h"
#include "database/condition.h"
#include "database/messages.h"

namespace tessel {

const TFieldTable<TKivMonsterActItem>& TKivMonsterActItem::Table() {
  using T = TKivMonsterActItem;
  static const TFieldTable<T> table{
      FFixed<T, uint8_t>(1, "ActionKind", &T::ActionKind),
      FFixed<T, uint8_t>(2, "BasicAction", &T::BasicAction),
      FInt(3, "SkillId", &T::SkillId, 1),
      FInt(4, "TransformId", &T::TransformId, 1),
      FFixed<T, uint8_t>(5, "ConditionType", &T::ConditionType),
      FInt(6, "ConditionA", &T::ConditionA, 0),
      FInt(7, "ConditionB", &T::ConditionB, 0),
      FInt(8, "ConditionSwitch", &T::ConditionSwitch, 1),
      FByte(9, "SwitchOn", &T::SwitchOn, 0),
      FInt(10, "SwitchOnId", &T::SwitchOnId, 1),
      FByte(11, "SwitchOff", &T::SwitchOff, 0),
      FInt(12, "SwitchOffId", &T::SwitchOffId, 1),
      FInt(13, "Rating", &T::Rating, 50),
  };
  return table;
}

const TFieldTable<TKivMonsterItem>& TKivMonsterItem::Table() {
  using T = TKivMonsterItem;
  // Each rank array has its count in the field just before it: 31 for block 32, 33 for block 34.
  // The lambdas size a block from both, so code that changes an array must keep its count in step.
  static const TFieldTable<T> table{
      FString(1, "Name", &T::Name),
      FString(2, "PictureName", &T::PictureName),
      FInt(3, "Hue", &T::Hue, 0),
      FInt(4, "MaxHp", &T::MaxHp, 10),
      FInt(5, "MaxSp", &T::MaxSp, 10),
      FInt(6, "Attack", &T::Attack, 10),
      FInt(7, "Defense", &T::Defense, 10),
      FInt(8, "Spirit", &T::Spirit, 10),
      FInt(9, "Agility", &T::Agility, 10),
      FByte(10, "Translucent", &T::Translucent, 0),
      FInt(11, "Exp", &T::Exp, 0),
      FInt(12, "Gold", &T::Gold, 0),
      FInt(13, "DropItem", &T::DropItem, 0),
      FInt(14, "DropChance", &T::DropChance, 100),
      FByte(21, "CanCritical", &T::CanCritical, 0),
      FInt(22, "CriticalRate", &T::CriticalRate, 30),
      FByte(26, "OftenMiss", &T::OftenMiss, 0),
      FByte(28, "Flying", &T::Flying, 0),
      FInt(31, "ConditionRankCount", &T::ConditionRankCount, 0),
      FDynamic<T>(
          32, "ConditionRanks", &T::ConditionRanks,
          [](const T& r) { return CountedBlockSize(r.ConditionRanks, r.ConditionRankCount); }),
      FInt(33, "AttributeRankCount", &T::AttributeRankCount, 0),
      FDynamic<T>(
          34, "AttributeRanks", &T::AttributeRanks,
          [](const T& r) { return CountedBlockSize(r.AttributeRanks, r.AttributeRankCount); }),
      FNested(42, "Actions", &T::Actions),
  };
  return table;
}

void TKivMonsterItem::Clear() {
  TRecord::Clear();
  // Comes after the record reset because Actions is itself a field of the table (42), and a later
  // reset could discard the default action.
  Actions.ResetCount(1);
}

void TKivMonsterItem::SaveToStream(TStream& stream) {
  // Trimming alters this record itself, and must precede the save, which sizes the blocks from
  // these counts. With ranks {1, 3, 1, 1} the last non-default rank is at id 2, so {1, 3} is
  // stored and GetConditionRank(4) still gives 1.
  TrimCounted(ConditionRanks, ConditionRankCount, kMonsterConditionRank, DatabaseConditionCount());
  TrimCounted(AttributeRanks, AttributeRankCount, kMonsterAttributeRank, DatabaseAttributeCount());
  TRecord::SaveToStream(stream);
}

int32_t TKivMonsterItem::GetConditionRank(int32_t conditionId) const {
  return CountedByteAt(ConditionRanks, ConditionRankCount, conditionId, kMonsterConditionRank);
}

int32_t TKivMonsterItem::GetAttributeRank(int32_t attributeId) const {
  return CountedByteAt(AttributeRanks, AttributeRankCount, attributeId, kMonsterAttributeRank);
}

// Growing the array leaves lookups unchanged: going from 2 to 4 entries gives ids 3 and 4 rank 1,
// which GetConditionRank already answered for them. Shrinking puts the dropped ids back to that
// rank.
void TKivMonsterItem::SetConditionRankCount(int32_t count) {
  ResizeCounted(ConditionRanks, ConditionRankCount, count, kMonsterConditionRank);
}

void TKivMonsterItem::SetAttributeRankCount(int32_t count) {
  ResizeCounted(AttributeRanks, AttributeRankCount, count, kMonsterAttributeRank);
}

TKivMonster::TKivMonster() : TTypedCatalog(SMonsterMissing) {}

}  // namespace tessel
