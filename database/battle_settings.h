#pragma once

#include <cstdint>
#include <string>

#include "database/catalog.h"
#include "database/field_table.h"

namespace tessel {

// How a battle begins: the sides' placement and who acts first.
enum TKivFormation : int32_t {
  fmNormal = 0,
  fmInitiative = 1,
  fmBackAttack = 2,
  fmSurround = 3,
  fmPincer = 4,
};

// One battle command that heroes and classes list by id.
class TKivBattleCMDItem : public TRecord<TKivBattleCMDItem> {
 public:
  explicit TKivBattleCMDItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivBattleCMDItem>& Table();

  std::string Name;
  // 0 attack, 1 and 2 skills, 3 defend, 4 item, 5 escape; any other value does nothing.
  int32_t CommandType;
};

// The battle commands; Get and GetAt raise the battle command message.
class TKivBattleCMD : public TTypedCatalog<TKivBattleCMDItem> {
 public:
  TKivBattleCMD();
};

// How one hero (the item id is the hero id) attacks with a weapon or performs a skill.
class TKivCBADataItem : public TRecord<TKivCBADataItem> {
 public:
  explicit TKivCBADataItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivCBADataItem>& Table();

  int32_t Kept2;
  // 1: the striking poses show battle animation AnimationId in place of hero and weapon.
  int32_t ShowAnimation;
  // Index into the battler animation set's weapon list; below 0 none.
  int32_t WeaponIndex;
  // 0 stays, 1 steps forward, 2 jumps forward, 3 moves up to a single target enemy.
  int32_t MotionKind;
  int32_t ShowAfterimages;
  // Strikes beyond the first; read only in an item's settings.
  int32_t StrikeCount;
  uint8_t Ranged;
  int32_t MissileIndex;
  // 0, 1, 2: the missile flies for 40, 80 or 120 steps.
  int32_t MissileSpeed;
  int32_t AnimationId;
  // Pose of the hero while performing a skill.
  int32_t Pose;
};

// The settings of one item or skill by hero id; Get raises the battle animation message.
class TKivCBAData : public TTypedCatalog<TKivCBADataItem> {
 public:
  TKivCBAData();
};

// The game-wide battle options and the battle layout (database table 29).
class TKivBattle : public TRecord<TKivBattle, TCatalogBaseItem> {
 public:
  TKivBattle() { Clear(); }
  static const TFieldTable<TKivBattle>& Table();
  // The record reset, with one default command, id 1.
  void Clear() override;

  // Non-zero: heroes are placed by the layout below instead of their own battle x and y.
  int32_t AutoPlacement;
  // Non-zero: losing a random battle does not end the game. Stored under two chunk ids;
  // the one later in the stream wins.
  int32_t DefeatContinues;
  int32_t Kept6;
  // Battle screen layout 0, 1 or 2.
  int32_t BattleLayout;
  uint8_t Kept9;
  TKivBattleCMD Commands;
  int32_t DefeatCommonEvent;
  // 1: the small battle window layout.
  int32_t SmallWindows;
  // Non-zero: windows draw their frame over a translucent background.
  uint8_t TranslucentWindows;
  uint8_t DefeatTeleport;
  int32_t DefeatMap;
  int32_t DefeatX;
  int32_t DefeatY;
  int32_t DefeatDirection;

  // Screen positions of the battle layout. `formation` 0 normal, 1 initiative, 2 back
  // attack, 3 surround, 4 pincer; `mode` the backdrop mode, of which only 2 differs;
  // `terrain` a terrain id (0 or below: none; a missing one raises the terrain message);
  // `n` the party or troop size and `i` the member index, both clamped into the eight
  // rows and columns of the formation tables; `w` the half width of the battler's
  // picture. Results are screen pixels.
  static int32_t GetHeroX(int32_t formation, int32_t mode, int32_t terrain, int32_t n, int32_t i,
                          int32_t w);
  static int32_t GetHeroY(int32_t formation, int32_t mode, int32_t terrain, int32_t n, int32_t i);
  static int32_t GetEnemyX(int32_t formation, int32_t mode, int32_t terrain, int32_t n, int32_t i,
                           int32_t w);
  static int32_t GetEnemyY(int32_t formation, int32_t mode, int32_t terrain, int32_t n, int32_t i);
  // 1 for formations 1 to 3, (i + 1) mod 2 in a pincer, 0 otherwise.
  static int32_t GetEnemyFacing(int32_t formation, int32_t i);
};

// Empties a command catalog and creates commands 1 to `count`, each in its reset state.
void ResetCommands(TKivBattleCMD& catalog, int32_t count);

}  // namespace tessel
