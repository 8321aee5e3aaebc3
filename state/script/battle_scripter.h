#pragma once

#include <array>
#include <cstdint>

#include "state/script/scripter.h"

namespace tessel {

class TKivBattleEventTrigger;
class TKivgUnitItem;

// When the battle scene looks for a troop page to run.
enum TKivgBattleEventMode : int32_t {
  bmBeforeAction = 1,  // a battler is about to act
  bmAfterAction = 2,   // a battler has acted
  bmTurnStart = 3,     // a turn begins
};

// The interpreter of the troop's battle event pages. The battle scene asks it for a page
// whose trigger holds and runs that page frame by frame; each page runs once until the
// scene clears the flags. Never saved.
class TKivgBattleScripter : public TKivgBaseScripter {
 public:
  // Page ids that keep a done flag; pages above it never run (see PageTriggered).
  static constexpr int32_t kPageFlagCount = 100;

  // Becomes GameBattleScripter when there is none.
  TKivgBattleScripter();
  ~TKivgBattleScripter() override;

  // The base Clear, then ClearPageFlags.
  void Clear() override;
  // Every page may run again.
  void ClearPageFlags();
  // The base EndScript, then the input poller is flushed so a key that closed the page's
  // last message does not also choose the next battle command.
  void EndScript() override;
  // Pushes the first page of troop `troopId` (not yet done, with a trigger) whose trigger
  // fits `mode` and holds for `actor` (nullptr: none); marks it done. True when a page was
  // pushed; at most one page per call.
  bool PageTriggered(int32_t troopId, int32_t mode, TKivgUnitItem* actor);
  // One battle frame of the running page.
  void Update();

  // Done flag of page `pageId`; false outside 1 .. kPageFlagCount.
  bool IsPageDone(int32_t pageId) const;

  std::array<uint8_t, kPageFlagCount> PageDone{};

 private:
  // Moves the message pool's next line into the battle's one-line box.
  void ShowPool();
};

// Whether every condition `trigger` sets holds for `actor` (nullptr: none).
bool BattleTriggerHolds(const TKivBattleEventTrigger& trigger, const TKivgUnitItem* actor);

// The battle interpreter; created with the save data.
extern TKivgBattleScripter* GameBattleScripter;

}  // namespace tessel
