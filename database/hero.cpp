/*
 * Holds the in-code side of the hero records: chunk tables that drive their loading, saving and
 * clearing, and bounds-checked access to the curves, ranks, commands and equipment they store. The
 * player table also declares chunks for fields inherited from TKivParamRecord, and takes their
 * reset values from that class's static helpers. Rank arrays are a count plus a byte block, which
 * must change together; saving trims both before the chunks are written.
 */
#include "database/hero.h"

#include "database/attribute.h"
#include "database/condition.h"
#include "database/messages.h"

namespace tessel {

namespace {
constexpr int32_t kMaxSpParam = 1;

// Both bounds need checking before the index is flattened: level 0 of parameter 1 would otherwise
// land on the last level of parameter 0.
bool InCurve(int32_t param, int32_t level) {
  return param >= 0 && param < kParamCount && level >= 1 && level <= kMaxLevel;
}
// Each parameter's levels lie together, level 1 first, so parameter 1 at level 1 is at index
// kMaxLevel.
size_t CurveIndex(int32_t param, int32_t level) {
  return static_cast<size_t>(param * kMaxLevel + level - 1);
}
}  // namespace

const TFieldTable<TKivPlayerLearningItem>& TKivPlayerLearningItem::Table() {
  using T = TKivPlayerLearningItem;
  static const TFieldTable<T> table{
      FInt(1, "Level", &T::Level, 1),
      FInt(2, "SkillId", &T::SkillId, 1),
  };
  return table;
}

// The array has an element after the command slots; `spare` goes there, and GetBattleCommand does
// not reach it.
TBattleCommands TKivParamRecord::EmptyCommands(int32_t spare) {
  TBattleCommands commands;
  commands.fill(kEmptyCommand);
  commands[kBattleCommandSlots] = spare;
  return commands;
}

TParamCurves TKivParamRecord::ResetCurves() {
  TParamCurves curves;
  curves.fill(1);
  for (int32_t level = 1; level <= kMaxLevel; ++level) curves[CurveIndex(kMaxSpParam, level)] = 0;
  return curves;
}

int32_t TKivParamRecord::GetParamCurve(int32_t param, int32_t level) const {
  return InCurve(param, level) ? ParamCurves[CurveIndex(param, level)] : 0;
}

// Only the low 16 bits are kept, so 65536 would be stored as 0 and -1 as 65535. Positions outside
// the curves are ignored.
void TKivParamRecord::SetParamCurve(int32_t param, int32_t level, int32_t value) {
  if (InCurve(param, level)) ParamCurves[CurveIndex(param, level)] = static_cast<uint16_t>(value);
}

// Ids start at 1; an id past the count or the held bytes reads as kRankC, which is why trailing
// kRankC entries need not be stored.
int32_t TKivParamRecord::GetConditionRank(int32_t conditionId) const {
  return CountedByteAt(ConditionRanks, ConditionRankCount, conditionId, kRankC);
}

int32_t TKivParamRecord::GetAttributeRank(int32_t attributeId) const {
  return CountedByteAt(AttributeRanks, AttributeRankCount, attributeId, kRankC);
}

// Shrinking discards the ranks past `count`; growing again gives them kRankC, not their former
// values.
void TKivParamRecord::SetConditionRankCount(int32_t count) {
  ResizeCounted(ConditionRanks, ConditionRankCount, count, kRankC);
}

void TKivParamRecord::SetAttributeRankCount(int32_t count) {
  ResizeCounted(AttributeRanks, AttributeRankCount, count, kRankC);
}

int32_t TKivParamRecord::GetBattleCommand(int32_t index) const {
  if (index < 0 || index >= kBattleCommandSlots) return kEmptyCommand;
  return BattleCommands[static_cast<size_t>(index)];
}

// Trimming alters the record in memory and must come first, so that count and block agree when
// written. With five ranks whose last two are kRankC, the count becomes 3 and ids 4 and 5 still
// read kRankC.
void TKivParamRecord::SaveToStream(TStream& stream) {
  TrimCounted(ConditionRanks, ConditionRankCount, kRankC, DatabaseConditionCount());
  TrimCounted(AttributeRanks, AttributeRankCount, kRankC, DatabaseAttributeCount());
  TCatalogItem::SaveToStream(stream);
}

// Inherited fields need the explicit <T>: their member pointers have the base class's type, from
// which the wrong entry type would be deduced. A repeated id throws when the table is first built.
const TFieldTable<TKivPlayerItem>& TKivPlayerItem::Table() {
  using T = TKivPlayerItem;
  static const TFieldTable<T> table{
      FString(1, "Name", &T::Name),
      FString(2, "Title", &T::Title),
      FString(3, "SheetName", &T::SheetName),
      FInt(4, "SheetIndex", &T::SheetIndex, 0),
      FByte(5, "SheetTranslucent", &T::SheetTranslucent, 0),
      FInt(7, "InitialLevel", &T::InitialLevel, 1),
      FInt(8, "MaxLevel", &T::MaxLevel, 99),
      FByte(9, "CanCritical", &T::CanCritical, 1),
      FInt(10, "CriticalRate", &T::CriticalRate, 30),
      FString(15, "FaceName", &T::FaceName),
      FInt(16, "FaceIndex", &T::FaceIndex, 0),
      FByte<T>(21, "TwoWeapons", &T::TwoWeapons, 0),
      FByte<T>(22, "FixedEquipment", &T::FixedEquipment, 0),
      FByte<T>(23, "AutoBattle", &T::AutoBattle, 0),
      FByte<T>(24, "StrongDefence", &T::StrongDefence, 0),
      FFixed<T, TParamCurves>(31, "ParamCurves", &T::ParamCurves, ResetCurves()),
      FInt<T>(41, "ExpBase", &T::ExpBase, 300),
      FInt<T>(42, "ExpExtra", &T::ExpExtra, 300),
      FInt<T>(43, "ExpCorrection", &T::ExpCorrection, 0),
      FFixed(51, "InitialEquipment", &T::InitialEquipment),
      FInt(56, "UnarmedAnimation", &T::UnarmedAnimation, 1),
      FInt(57, "ClassId", &T::ClassId, 0),
      FInt(58, "Kept58", &T::Kept58, 0),
      FInt(59, "BattleX", &T::BattleX, 220),
      FInt(60, "BattleY", &T::BattleY, 120),
      FInt<T>(62, "BattlerAnimationId", &T::BattlerAnimationId, 1),
      FNested(63, "Skills", &T::Skills),
      FInt(64, "Kept64", &T::Kept64, 0),
      FByte(66, "Kept66", &T::Kept66, 0),
      FString(67, "Kept67", &T::Kept67),
      FInt<T>(71, "ConditionRankCount", &T::ConditionRankCount, 0),
      FDynamic<T>(
          72, "ConditionRanks", &T::ConditionRanks,
          [](const T& r) { return CountedBlockSize(r.ConditionRanks, r.ConditionRankCount); }),
      FInt<T>(73, "AttributeRankCount", &T::AttributeRankCount, 0),
      FDynamic<T>(
          74, "AttributeRanks", &T::AttributeRanks,
          [](const T& r) { return CountedBlockSize(r.AttributeRanks, r.AttributeRankCount); }),
      FFixed<T, TBattleCommands>(80, "BattleCommands", &T::BattleCommands,
                                 EmptyCommands(kEmptyCommand)),
  };
  return table;
}

int32_t TKivPlayerItem::GetInitialEquipment(int32_t slot) const {
  if (slot < 0 || slot >= kEquipmentSlots) return 0;
  return InitialEquipment[static_cast<size_t>(slot)];
}

// A slot out of range is ignored, and the id is cut to 16 bits.
void TKivPlayerItem::SetInitialEquipment(int32_t slot, int32_t itemId) {
  if (slot >= 0 && slot < kEquipmentSlots)
    InitialEquipment[static_cast<size_t>(slot)] = static_cast<uint16_t>(itemId);
}

TKivPlayer::TKivPlayer() : TTypedCatalog(SHeroMissing) {}

}  // namespace tessel
