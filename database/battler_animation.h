#pragma once

#include <cstdint>
#include <string>

#include "database/catalog.h"
#include "database/field_table.h"

namespace tessel {

// Poses and weapon sprites of a battler animation set.
inline constexpr int32_t kBattlerPoseCount = 32;
inline constexpr int32_t kBattlerWeaponCount = 32;

// One pose: a row of a battle sprite sheet or a battle animation. Pose index p is item p + 1.
class TKivBattleMyCharacterItem : public TRecord<TKivBattleMyCharacterItem> {
 public:
  explicit TKivBattleMyCharacterItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivBattleMyCharacterItem>& Table();

  std::string Name;
  // Sprite sheet in folder "BattleCharSet".
  std::string FileName;
  // Row of 48-pixel cells in the sheet.
  int32_t Row;
  // Non-zero: the pose is shown as battle animation AnimationId.
  int32_t UseAnimation;
  int32_t AnimationId;
};

// The poses of a set; GetAt raises the battle pose message.
class TKivBattleMyCharacter : public TTypedCatalog<TKivBattleMyCharacterItem> {
 public:
  TKivBattleMyCharacter();
};

// One weapon or missile sprite.
class TKivCBAWeaponItem : public TRecord<TKivCBAWeaponItem> {
 public:
  explicit TKivCBAWeaponItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivCBAWeaponItem>& Table();

  std::string Name;
  // Sheet in folder "BattleWeapon".
  std::string FileName;
  // Row of 64-pixel cells.
  int32_t Row;
};

// The weapon sprites of a set; GetAt raises the weapon animation message.
class TKivCBAWeapon : public TTypedCatalog<TKivCBAWeaponItem> {
 public:
  TKivCBAWeapon();
};

// One battler animation set: 32 poses and 32 weapon sprites.
class TKivAnimation2Item : public TRecord<TKivAnimation2Item> {
 public:
  explicit TKivAnimation2Item(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivAnimation2Item>& Table();

  // The record reset with the 32 poses, the first 12 named from SPoseNames, and 32 empty
  // weapon sprites. A set loaded with its own poses takes their names from the file alone.
  void Clear() override;

  std::string Name;
  int32_t Kept2;
  TKivBattleMyCharacter Poses;
  TKivCBAWeapon Weapons;
};

// The names that a reset set gives its poses 0 to 11.
extern const char* const SPoseNames[12];

// The battler animation sets; Get and GetAt raise the battle animation message.
class TKivAnimation2 : public TTypedCatalog<TKivAnimation2Item> {
 public:
  TKivAnimation2();
};

}  // namespace tessel
