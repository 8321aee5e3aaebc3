#include "state/script/battle_scripter.h"

#include <algorithm>
#include <string>

#include "database/database.h"
#include "database/troop.h"
#include "media/input/multi_input.h"
#include "state/battle/enemy.h"
#include "state/battle/hero.h"
#include "state/party_info.h"
#include "state/scene_link.h"
#include "state/system.h"

namespace tessel {

TKivgBattleScripter* GameBattleScripter = nullptr;

namespace {

// The closing step at which a closing window may take the pool's next line.
constexpr int32_t kPoolCloseStep = 1;

// The conditions that concern a battler's action (mode 1) and the state of the battle
// (mode 2).
constexpr uint16_t kActionConditions = btTurn | btEnemyTurn | btHeroTurn | btHeroCommand;
constexpr uint16_t kStateConditions =
    btSwitchA | btSwitchB | btVariable | btExhaustion | btEnemyHp | btHeroHp;

bool InRange(int32_t value, int32_t low, int32_t high) {
  return low <= value && value <= high;
}

bool HpWithin(const TKivgUnitItem& unit, int32_t low, int32_t high) {
  return InRange(HpPercent(unit.Hp, unit.GetMaxHp()), low, high);
}

// The battler named by the trigger, which must be the actor when one is given.
bool NamedActorTurn(const TKivgUnitItem* named, const TKivgUnitItem* actor, int32_t every,
                    int32_t first) {
  if (named == nullptr || (actor != nullptr && actor != named)) return false;
  return named->IsTurn(every, first);
}

TKivgMonsterItem* EnemyAt(int32_t index) {
  return GameEnemies != nullptr ? GameEnemies->ItemAt(index) : nullptr;
}

TKivgPlayerItem* Hero(int32_t id) {
  return GameHeroes != nullptr ? GameHeroes->Find(id) : nullptr;
}

bool ModeAccepts(uint16_t flags, int32_t mode) {
  switch (mode) {
    case bmBeforeAction:
      return (flags & kActionConditions) != 0;
    case bmAfterAction:
      return (flags & kStateConditions) != 0;
    default:
      return true;
  }
}

}  // namespace

bool BattleTriggerHolds(const TKivBattleEventTrigger& t, const TKivgUnitItem* actor) {
  const uint16_t flags = t.Flags;
  auto set = [flags](uint16_t bit) { return (flags & bit) != 0; };
  const TKivgSystem* system = GameSystem;
  const TKivgPartyInfo* party = GamePartyInfo;

  if (set(btSwitchA) && (system == nullptr || system->GetSwitch(t.SwitchA) == 0)) return false;
  if (set(btSwitchB) && (system == nullptr || system->GetSwitch(t.SwitchB) == 0)) return false;
  if (set(btVariable) && (system == nullptr || system->GetVariable(t.VariableId) < t.VariableValue))
    return false;
  if (set(btTurn) && (party == nullptr || !party->TurnMatches(t.TurnA, t.TurnB))) return false;
  if (set(btExhaustion) &&
      (party == nullptr || !InRange(party->Exhaustion(), t.ExhaustionMin, t.ExhaustionMax)))
    return false;
  if (set(btEnemyHp)) {
    const TKivgMonsterItem* enemy = EnemyAt(t.EnemyIndex);
    if (actor == nullptr || enemy == nullptr || !HpWithin(*enemy, t.EnemyHpMin, t.EnemyHpMax))
      return false;
  }
  if (set(btHeroHp)) {
    const TKivgPlayerItem* hero = Hero(t.HeroIdHp);
    if (actor == nullptr || hero == nullptr || party == nullptr || !party->IsMember(t.HeroIdHp) ||
        !HpWithin(*hero, t.HeroHpMin, t.HeroHpMax))
      return false;
  }
  if (set(btEnemyTurn) &&
      !NamedActorTurn(EnemyAt(t.EnemyIndexTurn), actor, t.EnemyTurnA, t.EnemyTurnB))
    return false;
  if (set(btHeroTurn) && !NamedActorTurn(Hero(t.HeroIdTurn), actor, t.HeroTurnA, t.HeroTurnB))
    return false;
  if (set(btHeroCommand)) {
    const TKivgPlayerItem* hero = Hero(t.HeroIdCommand);
    if (actor == nullptr || hero == nullptr || actor != hero || hero->LastCommand != t.CommandId)
      return false;
  }
  return true;
}

TKivgBattleScripter::TKivgBattleScripter() {
  if (GameBattleScripter == nullptr) GameBattleScripter = this;
}

TKivgBattleScripter::~TKivgBattleScripter() {
  if (GameBattleScripter == this) GameBattleScripter = nullptr;
}

void TKivgBattleScripter::Clear() {
  TKivgBaseScripter::Clear();
  ClearPageFlags();
}

void TKivgBattleScripter::ClearPageFlags() {
  PageDone.fill(0);
}

bool TKivgBattleScripter::IsPageDone(int32_t pageId) const {
  return pageId >= 1 && pageId <= kPageFlagCount && PageDone[pageId - 1] != 0;
}

void TKivgBattleScripter::EndScript() {
  TKivgBaseScripter::EndScript();
  if (MainInput != nullptr) MainInput->Flush();
}

bool TKivgBattleScripter::PageTriggered(int32_t troopId, int32_t mode, TKivgUnitItem* actor) {
  if (DbMonGroup == nullptr) return false;
  const TKivMonGroupItem* troop = DbMonGroup->Find(troopId);
  if (troop == nullptr) return false;
  // A page past the done flags could never be marked done: the scene, which asks again
  // after every page, would run it for ever. Such pages never run.
  const int32_t last = std::min(troop->EventPages.Count(), kPageFlagCount);
  for (int32_t id = 1; id <= last; ++id) {
    const TKivBattleEventPageItem* page = troop->EventPages.Find(id);
    if (page == nullptr || PageDone[id - 1] != 0) continue;
    const TKivBattleEventTrigger& trigger = page->Trigger;
    if (trigger.Flags == 0 || !ModeAccepts(trigger.Flags, mode)) continue;
    if (!BattleTriggerHolds(trigger, actor)) continue;
    Frames.Push(page->Script, 0, false);
    PageDone[id - 1] = 1;
    Scenes().SetEventCheckPending();
    return true;
  }
  return false;
}

void TKivgBattleScripter::Update() {
  TKivgSceneLink& scenes = Scenes();
  for (int32_t budget = kScriptLineBudget; budget > 0; --budget) {
    if (!IsRunning()) {
      scenes.ClearEventCheckPending();
      return;
    }
    if (FramesToWait > 0) {
      --FramesToWait;
      return;
    }
    if (scenes.PoolCount() > 0) {
      ShowPool();
      return;
    }
    if (WaitingForMessage != 0) {
      if (scenes.MessageWindowCreated()) return;
      WaitingForMessage = 0;
    }
    if (KeyTiming != 0) ++KeyTimingCounter;
    // With every enemy gone the battle is over; the page's lines wait for nothing.
    if (GameEnemies == nullptr || GameEnemies->AliveCount() == 0) return;
    // A line that waits (a message, a key, an animation) keeps the page pending so it
    // resumes next frame; only a page that has ended lets the scene go on.
    if (!ExecuteCommand()) {
      if (!IsRunning()) scenes.ClearEventCheckPending();
      return;
    }
  }
}

void TKivgBattleScripter::ShowPool() {
  TKivgSceneLink& scenes = Scenes();
  if (scenes.MessageWindowCreated() && scenes.MessageCloseStep() != kPoolCloseStep) return;
  if (GameSystem != nullptr) GameSystem->MessageFromScript = 0;
  scenes.BeginBattleMessage();
  // The battle's box holds one line; empty lines between boxes are dropped.
  while (scenes.PoolCount() > 0) {
    const std::string line = scenes.TakePoolLine();
    if (line.empty()) continue;
    scenes.MessageAddLine(line);
    break;
  }
  if (scenes.MessageLineCount() == 0)
    scenes.MessageStartClose();
  else
    WaitingForMessage = 1;
}

}  // namespace tessel
