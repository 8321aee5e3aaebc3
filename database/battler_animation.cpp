/*
 * Binds battler animation sets to numbered fields with reset values. A set nests a catalog of
 * poses and one of weapon sprites, and clearing a set fills both with blank entries and names the
 * poses. Both catalogs turn on ClearResetsItems in their constructors.
 */
#include "database/battler_animation.h"

#include "database/messages.h"

namespace tessel {

// The order is the pose order: Clear gives the name at index k to the pose at position k, so
// "Dead", at index 4, names the fifth pose.
const char* const SPoseNames[12] = {
    "Idle Stance", "Right Hand", "Left Hand",    "Skill",         "Dead",    "Damage",
    "Bad Status",  "Defend",     "Walking Left", "Walking Right", "Victory", "Item",
};

const TFieldTable<TKivBattleMyCharacterItem>& TKivBattleMyCharacterItem::Table() {
  using T = TKivBattleMyCharacterItem;
  static const TFieldTable<T> table{
      FString(1, "Name", &T::Name),
      FString(2, "FileName", &T::FileName),
      FInt(3, "Row", &T::Row, 0),
      FInt(4, "UseAnimation", &T::UseAnimation, 0),
      FInt(5, "AnimationId", &T::AnimationId, 1),
  };
  return table;
}

// Every field of a pose and of a weapon sprite is in its table, so Clear resets it all.
TKivBattleMyCharacter::TKivBattleMyCharacter() : TTypedCatalog(SBattlePoseMissing) {
  ClearResetsItems = true;
}

const TFieldTable<TKivCBAWeaponItem>& TKivCBAWeaponItem::Table() {
  using T = TKivCBAWeaponItem;
  static const TFieldTable<T> table{
      FString(1, "Name", &T::Name),
      FString(2, "FileName", &T::FileName),
      FInt(3, "Row", &T::Row, 0),
  };
  return table;
}

TKivCBAWeapon::TKivCBAWeapon() : TTypedCatalog(SWeaponAnimationMissing) {
  ClearResetsItems = true;
}

const TFieldTable<TKivAnimation2Item>& TKivAnimation2Item::Table() {
  using T = TKivAnimation2Item;
  static const TFieldTable<T> table{
      FString(1, "Name", &T::Name),
      FInt(2, "Kept2", &T::Kept2, 20),
      FNested(10, "Poses", &T::Poses),
      FNested(11, "Weapons", &T::Weapons),
  };
  return table;
}

void TKivAnimation2Item::Clear() {
  TRecord::Clear();
  // Must create at least as many poses as SPoseNames has entries, because the loop below asks for
  // positions 0 to 11.
  Poses.ResetCount(kBattlerPoseCount);
  int32_t pose = 0;
  for (const char* name : SPoseNames) Poses.ItemAt(pose++)->Name = name;
  Weapons.ResetCount(kBattlerWeaponCount);
}

TKivAnimation2::TKivAnimation2() : TTypedCatalog(SAnimationMissing) {}

}  // namespace tessel
