/*
 * Describes troops as nested tables: a troop holds its members and its battle event pages, and a
 * page holds a trigger and a script. Two small helpers answer whether a troop may be met on a
 * terrain and what percentage of HP a battler has left.
 */
#include "database/troop.h"

#include <bit>

namespace tessel {

// The flag bytes 01 00 must read as 0x0001, the first switch test; a big-endian machine would see
// 0x0100, the hero turn test.
static_assert(std::endian::native == std::endian::little,
              "the 2-byte trigger flags are read as they lie in the file");

const TFieldTable<TKivMonGroupMonsterItem>& TKivMonGroupMonsterItem::Table() {
  using M = TKivMonGroupMonsterItem;
  static const TFieldTable<M> table{
      FInt(1, "MonsterId", &M::MonsterId, 1),
      FInt(2, "X", &M::X, 0),
      FInt(3, "Y", &M::Y, 0),
      FByte(4, "Hidden", &M::Hidden, 0),
  };
  return table;
}

const TFieldTable<TKivBattleEventTrigger>& TKivBattleEventTrigger::Table() {
  using B = TKivBattleEventTrigger;
  // Hero, switch and variable ids count from 1 and so default to 1, while the enemy indexes count
  // from 0. The percent ranges default to 0 to 100.
  static const TFieldTable<B> table{
      FFixed(1, "Flags", &B::Flags),
      FInt(2, "SwitchA", &B::SwitchA, 1),
      FInt(3, "SwitchB", &B::SwitchB, 1),
      FInt(4, "VariableId", &B::VariableId, 1),
      FInt(5, "VariableValue", &B::VariableValue, 0),
      FInt(6, "TurnA", &B::TurnA, 0),
      FInt(7, "TurnB", &B::TurnB, 0),
      FInt(8, "ExhaustionMin", &B::ExhaustionMin, 0),
      FInt(9, "ExhaustionMax", &B::ExhaustionMax, 100),
      FInt(10, "EnemyIndex", &B::EnemyIndex, 0),
      FInt(11, "EnemyHpMin", &B::EnemyHpMin, 0),
      FInt(12, "EnemyHpMax", &B::EnemyHpMax, 100),
      FInt(13, "HeroIdHp", &B::HeroIdHp, 1),
      FInt(14, "HeroHpMin", &B::HeroHpMin, 0),
      FInt(15, "HeroHpMax", &B::HeroHpMax, 100),
      FInt(16, "EnemyIndexTurn", &B::EnemyIndexTurn, 0),
      FInt(17, "EnemyTurnA", &B::EnemyTurnA, 0),
      FInt(18, "EnemyTurnB", &B::EnemyTurnB, 0),
      FInt(19, "HeroIdTurn", &B::HeroIdTurn, 1),
      FInt(20, "HeroTurnA", &B::HeroTurnA, 0),
      FInt(21, "HeroTurnB", &B::HeroTurnB, 0),
      FInt(22, "HeroIdCommand", &B::HeroIdCommand, 1),
      FInt(23, "CommandId", &B::CommandId, 1),
  };
  return table;
}

const TFieldTable<TKivBattleEventPageItem>& TKivBattleEventPageItem::Table() {
  using P = TKivBattleEventPageItem;
  static const TFieldTable<P> table{
      FNested(2, "Trigger", &P::Trigger),
      FScriptSize<P>(11),
      FScriptBytes<P>(12),
  };
  return table;
}

const TFieldTable<TKivMonGroupItem>& TKivMonGroupItem::Table() {
  using G = TKivMonGroupItem;
  static const TFieldTable<G> table{
      FString(1, "Name", &G::Name),
      FNested(2, "Members", &G::Members),
      FInt(3, "AutoArrange", &G::AutoArrange, 0),
      FInt(4, "TerrainCount", &G::TerrainCount, 0),
      FDynamic<G>(5, "TerrainFlags", &G::TerrainFlags,
                  [](const G& r) { return CountedBlockSize(r.TerrainFlags, r.TerrainCount); }),
      FByte(6, "RandomShow", &G::RandomShow, 0),
      FNested(11, "EventPages", &G::EventPages),
  };
  return table;
}

void TKivMonGroupItem::Clear() {
  TRecord::Clear();
  // Comes after the base reset so that a fresh troop ends up with one page.
  EventPages.ResetCount(1);
}

// Terrain ids count from 1. With a count of 3 and flags 1, 0, 1, terrain 2 gives false, while
// terrain 4 lies past the flags and gets the fallback 1, hence true.
bool TKivMonGroupItem::AppearsOnTerrain(int32_t terrainId) const {
  // A troop without flags is met everywhere, and so is one whose flags stop short.
  return CountedByteAt(TerrainFlags, TerrainCount, terrainId, 1) != 0;
}

int32_t HpPercent(int32_t hp, int32_t maxHp) {
  if (maxHp <= 0) return 0;
  // The product is taken in 64 bits because hp × 100 leaves the 32-bit range above 21,474,836. The
  // division drops the fraction: 199 of 200 gives 99, and 1 of 999 gives 0, so 0 percent does not
  // mean that HP is 0.
  return static_cast<int32_t>(static_cast<int64_t>(hp) * 100 / maxHp);
}

}  // namespace tessel
