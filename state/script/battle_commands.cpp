// Commands that only make sense in battle: forced escape, a hero's strike repeat, the
// enemies' HP, SP, conditions and appearance, the backdrop, battle animations, the battle
// branch and ending the battle. An enemy is named by its 0-based troop index; an index
// with no enemy makes the command do nothing.

#include <algorithm>

#include "database/battle_animation.h"
#include "database/database.h"
#include "database/map_event.h"
#include "state/battle/enemy.h"
#include "state/battle/hero.h"
#include "state/party_info.h"
#include "state/scene_link.h"
#include "state/script/command_table.h"
#include "state/script/scripter.h"
#include "state/system.h"

namespace tessel {

namespace {

// Every value here is a key under which RegisterBattleCommands files a handler. All the handlers
// are local to this file except the one for ecBattleElse, which is the shared CommandElse.
enum TBattleCode : int32_t {
  ecForceEscape = 1006,
  ecRepeatCommand = 1007,
  ecEnemyHp = 13110,
  ecEnemySp = 13120,
  ecEnemyCondition = 13130,
  ecEnemyAppearance = 13150,
  ecBackdrop = 13210,
  ecBattleAnimation = 13260,
  ecBattleBranch = 13310,
  ecBattleElse = 23310,
  ecEndBattle = 13410,
};

// Who 1006 sends away.
enum TEscapeWho : int32_t { ewParty = 0, ewEnemies = 1, ewOneEnemy = 2 };
// Formations that block a forced escape.
constexpr int32_t kFormationSurround = 3;
// Each formation shields one side only: the pincer can hold back the party, the surround can hold
// back enemies.
constexpr int32_t kFormationPincer = 4;
// A forced escape always succeeds.
constexpr int32_t kCertainEscape = 100;

// Amount modes of the enemy HP and SP commands.
enum TAmountMode : int32_t { amConstant = 0, amVariable = 1, amPercentOfHp = 2 };
// 0 adds (recovers, gains), 1 takes away.
enum TChangeWay : int32_t { cwAdd = 0, cwRemove = 1 };

// Battle branch kinds.
enum TBattleBranchKind : int32_t {
  bbSwitch = 0,
  bbVariable = 1,
  bbHeroActs = 2,
  bbEnemyActs = 3,
  bbTargeted = 4,
  bbHeroCommand = 5,
};
// Target kinds of the last action that name one enemy.
constexpr int32_t kTargetKindEnemy = 3;
// The branch on the last target accepts either kind, so both have to be tested together.
constexpr int32_t kTargetKindEnemyAgain = 4;

// 13260 reads its party flag only from a line that carries the later fields as well.
constexpr int32_t kAnimationPartyFlagMinParams = 5;
// An animation wait lasts two battle frames per animation frame.
constexpr int32_t kFramesPerAnimationFrame = 2;

constexpr int32_t kPercent = 100;

// Gives nullptr outside a battle too, when no enemy list exists, so callers need only one null
// test.
TKivgMonsterItem* EnemyAt(int32_t index) {
  return GameEnemies != nullptr ? GameEnemies->ItemAt(index) : nullptr;
}

TKivgPlayerItem* Hero(int32_t id) {
  return GameHeroes != nullptr ? GameHeroes->Find(id) : nullptr;
}

// Param 0 picks who flees, param 1 is the troop index for a single enemy, and a nonzero param 2
// lets the formation block the party or the whole troop. Nothing happens unless the scene has
// escape enabled.
void CommandForceEscape(const TKivgCommand& c) {
  TKivgSceneLink& scenes = Scenes();
  if (!scenes.EscapeEnabled()) return;
  const bool blockable = c.Param(2) != 0;
  const int32_t formation = scenes.Formation();
  switch (c.Param(0)) {
    case ewParty: {
      // Tested before anything is changed, so a blocked escape leaves the escape chance and the
      // enemies' permission to act as they were.
      if (formation == kFormationPincer && blockable) return;
      scenes.SetEscapeChance(kCertainEscape);
      scenes.ClearEnemiesMayAct();
      if (GamePartyInfo == nullptr) return;
      for (int32_t i = 0; i < GamePartyInfo->MemberCount; ++i) {
        TKivgPlayerItem* hero = GamePartyInfo->MemberAt(i);
        // Disabled members get no escape action; the rest of the party still does.
        if (hero != nullptr && !hero->IsDisabled()) scenes.EscapeAction(*hero);
      }
      return;
    }
    case ewEnemies: {
      if (formation == kFormationSurround && blockable) return;
      scenes.SetEscapeChance(kCertainEscape);
      if (GameEnemies == nullptr) return;
      for (int32_t i = 0; i < GameEnemies->Count(); ++i) {
        TKivgMonsterItem* enemy = GameEnemies->ItemAt(i);
        if (enemy->IsAlive()) scenes.EscapeAction(*enemy);
      }
      return;
    }
    case ewOneEnemy: {
      if (formation == kFormationSurround) return;
      scenes.SetEscapeChance(kCertainEscape);
      TKivgMonsterItem* enemy = EnemyAt(c.Param(1));
      if (enemy != nullptr && enemy->IsAlive()) scenes.EscapeAction(*enemy);
      return;
    }
    default:
      return;
  }
}

void CommandRepeatCommand(const TKivgCommand& c) {
  // Hero ids start at 1: a zero or negative id names nobody.
  if (c.Param(0) <= 0) return;
  // The command and count are stored as given, without a range check; an id that finds no hero
  // changes nothing.
  if (TKivgPlayerItem* hero = Hero(c.Param(0))) {
    hero->RepeatCommand = c.Param(1);
    hero->RepeatCount = c.Param(2);
  }
}

// Works in two steps: param 2 says how param 3 becomes an amount, then param 1 says whether that
// amount heals or hurts. An unknown amount mode leaves 0, while an unknown way returns before the
// defeat test.
void CommandEnemyHp(const TKivgCommand& c) {
  TKivgMonsterItem* enemy = EnemyAt(c.Param(0));
  if (enemy == nullptr) return;
  // Kept from before the change so that the defeat test below can tell a fresh defeat from an
  // enemy that was already at 0 HP.
  const int32_t before = enemy->Hp;
  int32_t amount = 0;
  switch (c.Param(2)) {
    case amConstant:
      amount = c.Param(3);
      break;
    case amVariable:
      amount = VariableValue(c.Param(3));
      break;
    case amPercentOfHp: {
      // Wide: a large percent of a large HP must not overflow; clamped back to the range.
      const int64_t part = int64_t{c.Param(3)} * enemy->Hp / kPercent;
      // The percentage is of current HP, not the maximum, and division drops the fraction: 50
      // percent of 7 HP is 350 / 100 = 3. The lower bound keeps the change at 1 or more, so 10
      // percent of 5 HP, which divides to 0, still counts as 1.
      amount = static_cast<int32_t>(std::clamp<int64_t>(part, 1, INT32_MAX));
      break;
    }
    default:
      break;
  }
  switch (c.Param(1)) {
    case cwAdd:
      enemy->Heal(amount);
      break;
    case cwRemove:
      enemy->DamageClamped(amount, c.Param(4) != 0);
      break;
    default:
      return;
  }
  // Sound and fade run only when this command brought HP from at least 1 down to 0; a second hit
  // on a fallen enemy does not repeat them.
  if (before >= 1 && enemy->Hp == 0) {
    if (GameSystem != nullptr) GameSystem->PlaySound(GameSystem->GetEnemyDefeatSound());
    enemy->StartDeathFade();
  }
}

// Same parameter order as the HP command, but without a percent mode: any mode other than constant
// or variable gives an amount of 0.
void CommandEnemySp(const TKivgCommand& c) {
  TKivgMonsterItem* enemy = EnemyAt(c.Param(0));
  if (enemy == nullptr) return;
  int32_t amount = 0;
  if (c.Param(2) == amConstant)
    amount = c.Param(3);
  else if (c.Param(2) == amVariable)
    amount = VariableValue(c.Param(3));
  if (c.Param(1) == cwAdd)
    enemy->GainSp(amount);
  else if (c.Param(1) == cwRemove)
    enemy->LoseSp(amount);
}

void CommandEnemyCondition(const TKivgCommand& c) {
  TKivgMonsterItem* enemy = EnemyAt(c.Param(0));
  if (enemy == nullptr) return;
  if (c.Param(1) == cwAdd)
    enemy->AddCondition(c.Param(2));
  else if (c.Param(1) == cwRemove)
    enemy->RemoveCondition(c.Param(2));
}

void CommandEnemyAppearance(const TKivgCommand& c) {
  if (TKivgMonsterItem* enemy = EnemyAt(c.Param(0))) enemy->Present = 1;
}

void CommandBackdrop(const TKivgCommand& c) {
  Scenes().ChangeBackdrop(c.Line.Text);
}

void CommandBattleAnimation(const TKivgCommand& c) {
  const int32_t animationId = c.Param(0);
  int32_t target = c.Param(1);
  // The count is tested first, so a line with only four parameters plays on the enemies even if
  // its fourth is nonzero.
  const bool onParty = c.Line.ParamCount() >= kAnimationPartyFlagMinParams && c.Param(3) != 0;
  if (onParty) {
    // A negative target skips the lookup and reaches the hero list unchanged.
    if (target >= 0) {
      // A hero id; the animation plays on that hero's party slot.
      int32_t slot = -1;
      if (GamePartyInfo != nullptr) {
        for (int32_t i = 0; i < GamePartyInfo->MemberCount; ++i)
          if (GamePartyInfo->MemberIdAt(i) == target) slot = i;
      }
      // A hero outside the party ends the command here, so the wait below is not set either.
      if (slot < 0) return;
      target = slot;
    }
    if (GameHeroes != nullptr) GameHeroes->ShowBattleAnimation(animationId, 0, target);
  } else if (GameEnemies != nullptr) {
    GameEnemies->ShowBattleAnimation(animationId, 0, target);
  }
  // The wait depends only on param 2 and the animation's length: 15 animation frames give 30
  // battle frames. TKivgBattleScripter::Update takes one off per call and runs no further line
  // until the count reaches 0.
  if (c.Param(2) != 0 && DbAnimation != nullptr) {
    const int64_t frames =
        int64_t{kFramesPerAnimationFrame} * DbAnimation->Get(animationId).FrameCount();
    c.Scripter.FramesToWait = static_cast<int32_t>(std::min<int64_t>(frames, INT32_MAX));
  }
}

// An unknown kind, or a hero or enemy that cannot be found, makes the condition false, which
// CommandBattleBranch hands to TakeBranch.
bool BattleCondition(const TKivgCommand& c) {
  switch (c.Param(0)) {
    case bbSwitch: {
      const bool on = GameSystem != nullptr && GameSystem->GetSwitch(c.Param(1)) != 0;
      // Param 2 of 0 asks for the switch to be on, any other value for off. Without a GameSystem
      // the switch reads as off, so the second form then holds.
      return c.Param(2) == 0 ? on : !on;
    }
    case bbVariable: {
      // Param 2 decides whether param 3 is the number itself or the id of a variable holding it.
      const int32_t operand = c.Param(2) == 0 ? c.Param(3) : VariableValue(c.Param(3));
      return CompareByOp(VariableValue(c.Param(1)), c.Param(4), operand, false);
    }
    case bbHeroActs: {
      const TKivgPlayerItem* hero = Hero(c.Param(1));
      return hero != nullptr && hero->ActsNormally();
    }
    case bbEnemyActs: {
      const TKivgMonsterItem* enemy = EnemyAt(c.Param(1));
      return enemy != nullptr && enemy->ActsNormally();
    }
    case bbTargeted: {
      const TKivgSceneLink& scenes = Scenes();
      const int32_t kind = scenes.LastTargetKind();
      // The index alone is not enough: it is compared with a troop index only when the kind says
      // the target was an enemy.
      return (kind == kTargetKindEnemy || kind == kTargetKindEnemyAgain) &&
             scenes.LastTargetIndex() == c.Param(1);
    }
    case bbHeroCommand: {
      // The hero must also be the one who commanded last; otherwise a LastCommand left from an
      // earlier choice could match.
      if (Scenes().LastCommandHeroId() != c.Param(1)) return false;
      const TKivgPlayerItem* hero = Hero(c.Param(1));
      return hero != nullptr && hero->LastCommand == c.Param(2);
    }
    default:
      return false;
  }
}

void CommandBattleBranch(const TKivgCommand& c) {
  TakeBranch(c, BattleCondition(c));
}

void CommandEndBattle(const TKivgCommand&) {
  Scenes().AbortBattle();
}

}  // namespace

// A new battle command needs both a code in TBattleCode and a line here, since the table is the
// only route to these handlers.
void RegisterBattleCommands(TKivgCommandTable& table) {
  table.Register(ecForceEscape, CommandForceEscape);
  table.Register(ecRepeatCommand, CommandRepeatCommand);
  table.Register(ecEnemyHp, CommandEnemyHp);
  table.Register(ecEnemySp, CommandEnemySp);
  table.Register(ecEnemyCondition, CommandEnemyCondition);
  table.Register(ecEnemyAppearance, CommandEnemyAppearance);
  table.Register(ecBackdrop, CommandBackdrop);
  table.Register(ecBattleAnimation, CommandBattleAnimation);
  table.Register(ecBattleBranch, CommandBattleBranch);
  table.Register(ecBattleElse, CommandElse);
  table.Register(ecEndBattle, CommandEndBattle);
}

}  // namespace tessel
