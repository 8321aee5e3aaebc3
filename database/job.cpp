/*
 * Sets out how a class is stored: its chunk ids, the reset value of each field and the sizes of
 * its rank arrays. Only the names and the skill list are its own; the other fields, their
 * accessors and the trimming save come from the base shared with heroes.
 */
#include "database/job.h"

#include "database/messages.h"

namespace tessel {

const TFieldTable<TKivJobItem>& TKivJobItem::Table() {
  using T = TKivJobItem;
  // The explicit <T> is needed on inherited members: a pointer to one has the base class's type,
  // from which T would be deduced wrongly. EmptyCommands(0) resets the commands to six entries of
  // -1 and a seventh of 0.
  static const TFieldTable<T> table{
      FString(1, "Name", &T::Name),
      FString(2, "Kept2", &T::Kept2),
      FByte<T>(21, "TwoWeapons", &T::TwoWeapons, 0),
      FByte<T>(22, "FixedEquipment", &T::FixedEquipment, 0),
      FByte<T>(23, "AutoBattle", &T::AutoBattle, 0),
      FByte<T>(24, "StrongDefence", &T::StrongDefence, 0),
      FFixed<T, TParamCurves>(31, "ParamCurves", &T::ParamCurves, ResetCurves()),
      FInt<T>(41, "ExpBase", &T::ExpBase, 300),
      FInt<T>(42, "ExpExtra", &T::ExpExtra, 300),
      FInt<T>(43, "ExpCorrection", &T::ExpCorrection, 0),
      FInt<T>(62, "BattlerAnimationId", &T::BattlerAnimationId, 1),
      FNested(63, "Skills", &T::Skills),
      FInt<T>(71, "ConditionRankCount", &T::ConditionRankCount, 0),
      FDynamic<T>(
          72, "ConditionRanks", &T::ConditionRanks,
          [](const T& r) { return CountedBlockSize(r.ConditionRanks, r.ConditionRankCount); }),
      FInt<T>(73, "AttributeRankCount", &T::AttributeRankCount, 0),
      FDynamic<T>(
          74, "AttributeRanks", &T::AttributeRanks,
          [](const T& r) { return CountedBlockSize(r.AttributeRanks, r.AttributeRankCount); }),
      FFixed<T, TBattleCommands>(80, "BattleCommands", &T::BattleCommands, EmptyCommands(0)),
  };
  return table;
}

TKivJob::TKivJob() : TTypedCatalog(SJobMissing) {}

}  // namespace tessel
