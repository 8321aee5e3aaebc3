#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/field_table.h"
#include "database/map_event.h"
#include "database/messages.h"

namespace tessel {

// One enemy of a troop; the item id is its place in the troop (1, 2, ...).
class TKivMonGroupMonsterItem : public TRecord<TKivMonGroupMonsterItem> {
 public:
  explicit TKivMonGroupMonsterItem(int32_t id) : TRecord(id) { Clear(); }

  int32_t MonsterId;  // monster (table 14)
  int32_t X;          // screen x (320 - x when the party is attacked from behind)
  int32_t Y;          // screen y
  uint8_t Hidden;     // non-zero: starts invisible until an event shows it

  static const TFieldTable<TKivMonGroupMonsterItem>& Table();
};

// The members of a troop.
class TKivMonGroupMonster : public TTypedCatalog<TKivMonGroupMonsterItem> {};

// Bits of TKivBattleEventTrigger::Flags: which tests apply.
enum TKivBattleTriggerFlag : uint16_t {
  btSwitchA = 0x0001,
  btSwitchB = 0x0002,
  btVariable = 0x0004,
  btTurn = 0x0008,
  btExhaustion = 0x0010,
  btEnemyHp = 0x0020,
  btHeroHp = 0x0040,
  btEnemyTurn = 0x0080,
  btHeroTurn = 0x0100,
  btHeroCommand = 0x0200,
};

// When a battle event page runs. A page whose Flags are 0 never runs.
class TKivBattleEventTrigger : public TRecord<TKivBattleEventTrigger, TCatalogBaseItem> {
 public:
  TKivBattleEventTrigger() { Clear(); }

  uint16_t Flags;  // TKivBattleTriggerFlag bits (a 2-byte little-endian fixed block)
  int32_t SwitchA;
  int32_t SwitchB;
  int32_t VariableId;
  int32_t VariableValue;  // the variable is at least this value
  // Party turn count: with TurnA 0 the count equals TurnB, otherwise count >= TurnB and
  // count mod TurnA = TurnB mod TurnA.
  int32_t TurnA;
  int32_t TurnB;
  int32_t ExhaustionMin;  // party exhaustion range, inclusive
  int32_t ExhaustionMax;
  int32_t EnemyIndex;  // 0-based troop index whose HP percent is tested
  int32_t EnemyHpMin;
  int32_t EnemyHpMax;
  int32_t HeroIdHp;  // hero whose HP percent is tested
  int32_t HeroHpMin;
  int32_t HeroHpMax;
  int32_t EnemyIndexTurn;  // enemy whose own turn count is tested, with (A, B) as above
  int32_t EnemyTurnA;
  int32_t EnemyTurnB;
  int32_t HeroIdTurn;  // hero whose own turn count is tested
  int32_t HeroTurnA;
  int32_t HeroTurnB;
  int32_t HeroIdCommand;  // hero who has chosen ...
  int32_t CommandId;      // ... this battle command

  static const TFieldTable<TKivBattleEventTrigger>& Table();
};

// One battle event page of a troop: a trigger and a script.
class TKivBattleEventPageItem : public TRecord<TKivBattleEventPageItem, TKivBaseEventPageItem> {
 public:
  explicit TKivBattleEventPageItem(int32_t id) : TRecord(id) { Clear(); }

  TKivBattleEventTrigger Trigger;

  static const TFieldTable<TKivBattleEventPageItem>& Table();
};

// The battle event pages of a troop.
class TKivBattleEventPage : public TTypedCatalog<TKivBattleEventPageItem> {};

// One troop: its members, the terrains it is met on, arrangement options and battle events.
class TKivMonGroupItem : public TRecord<TKivMonGroupItem> {
 public:
  explicit TKivMonGroupItem(int32_t id) : TRecord(id) { Clear(); }

  std::string Name;
  TKivMonGroupMonster Members;
  int32_t AutoArrange;  // non-zero: positions come from the battle layout
  int32_t TerrainCount;
  std::vector<uint8_t> TerrainFlags;  // entry i for terrain i + 1: may be met there
  uint8_t RandomShow;  // non-zero: visible members after the first show with chance 9 in 15
  TKivBattleEventPage EventPages;  // one reset page (id 1) when the record holds none

  static const TFieldTable<TKivMonGroupItem>& Table();
  void Clear() override;

  // Whether the troop may be met at random on a 1-based terrain id: true outside
  // 1 .. TerrainCount and where the loaded flags are shorter than the count.
  bool AppearsOnTerrain(int32_t terrainId) const;
};

// The troops (database table 15).
class TKivMonGroup : public TTypedCatalog<TKivMonGroupItem> {
 public:
  TKivMonGroup() : TTypedCatalog(SMonGroupMissing) {}
};

// A battler's HP as a percentage of its maximum, integer division, as the HP tests of
// battle event pages compare it. A maximum of 0 or less (a damaged record) gives 0 rather
// than dividing by zero.
int32_t HpPercent(int32_t hp, int32_t maxHp);

}  // namespace tessel
