#pragma once

#include <cstdint>
#include <string>

namespace tessel::gamekit {

class TGameFolder;

// A small game to fight in: on top of the minimal game, two heroes with battle sheets, a
// strike animation, monsters, troops, a backdrop and a battle-test party, so that the
// battle-test words ("BattleTest HideTitle Window 1 0 0 0") start a battle of troop 1, which
// the strong party wins and the weak one loses.
namespace battle {

enum TMonster : int32_t {
  mnSlime = 1,  // weak, gives experience, gold and sometimes a potion
  mnBrute,      // beats a weak party, falls to a strong one
  kMonsters = mnBrute,
};

enum TTroop : int32_t {
  trBrute = 1,  // one brute: the battle test's troop
  trSlimes,     // two slimes
  kTroops = trSlimes,
};

enum TItem : int32_t { itPotion = 1, kItems = itPotion };

enum THero : int32_t { hrFighter = 1, hrMage };

// How the party fares: strong wins against every troop, weak (one low-level hero) loses
// against the brute.
enum class TParty { Strong, Weak };

// Experience, gold and drop of a slime.
inline constexpr int32_t kSlimeExp = 6;
inline constexpr int32_t kSlimeGold = 8;

}  // namespace battle

// Adds the battle game to `game`, which MakeMinimalGame has filled; the party (the start
// party and the battle-test party) as `party` says. Writes the pictures it names.
void MakeBattleGame(TGameFolder& game, battle::TParty party = battle::TParty::Strong);
// Makes `party` the start and battle-test party of the battle game.
void SetBattleParty(battle::TParty party);

// Writes a whole battle game into `folder`: MakeMinimalGame, then MakeBattleGame.
void WriteBattleGame(const std::string& folder, battle::TParty party = battle::TParty::Strong);

}  // namespace tessel::gamekit
