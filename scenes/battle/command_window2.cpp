/*
 * Lets the player pick a battle command for the active hero and turns it into that hero's action.
 * Update acts only while the scene is in its command state: it fills in the hero's Action, asks
 * the scene for a target, skill or item where the command needs one, and then passes the outcome
 * to FinishHeroCommand. That step either queues the action and goes back to the gauges or, when
 * the choice was not completed, starts the same hero's command again. The ready queue holds party
 * slots, so the hero is found in it by id.
 */
#include "scenes/battle/command_window2.h"

#include <algorithm>

#include "database/battle_settings.h"
#include "database/database.h"
#include "database/vocabulary.h"
#include "media/input/multi_input.h"
#include "scenes/battle/battle_scene.h"
#include "scenes/battle/battle_windows.h"
#include "scenes/battle/command_input.h"
#include "scenes/menu/menu_common.h"
#include "state/battle/hero.h"
#include "state/battle/hero_battle_view.h"
#include "state/party_info.h"

namespace tessel {

namespace {

// Types of the battle command records.
enum TCommandType : int32_t {
  ctAttack = 0,
  ctSkill = 1,
  ctSkillSubset = 2,
  ctDefend = 3,
  ctItem = 4,
  ctEscape = 5,
};

// The last command a hero keeps after an automatic action.
constexpr int32_t kAutomaticCommand = -1;
// A row change leaves fewer than this many members standing in front: refused.
constexpr int32_t kFrontMembersNeeded = 2;

// Zero or less marks an empty position; when such a row is decided on, Update takes it as the row
// change.
bool HoldsCommand(int32_t command) {
  return command > 0;
}

// A member stands in front when its row equals its facing.
bool StandsInFront(const TKivgPlayerItem& hero) {
  return hero.Row == hero.Facing;
}

// The active hero may not step back: it stands in front with fewer than two in front.
bool RowChangeRefused(const TKivgPlayerItem& hero) {
  // The count includes the hero itself. With one member in front, that member is refused while one
  // standing behind may still step forward; with two in front, either may step back.
  int32_t inFront = 0;
  for (int32_t slot = 0; slot < GamePartyInfo->MemberCount; ++slot) {
    const TKivgPlayerItem* member = GamePartyInfo->MemberAt(slot);
    if (member && StandsInFront(*member)) ++inFront;
  }
  return inFront < kFrontMembersNeeded && StandsInFront(hero);
}

// Hands the commanded hero's decided action to the scene, or keeps asking.
void FinishHeroCommand(TKivBattleScene& scene, TKivgPlayerItem& hero, bool decided,
                       int32_t command) {
  auto& queue = scene.ReadyQueue;
  const int32_t entries = static_cast<int32_t>(queue.size());
  int32_t slot = -1;
  // The first -1 ends the used part of the queue, so entries after it are not searched.
  for (int32_t i = 0; i < entries && queue[i] != -1; ++i) {
    if (HeroIdAtSlot(queue[i]) == hero.Id) {
      slot = queue[i];
      break;
    }
  }
  if (slot < 0) {
    // The party changed meanwhile: entries that no longer name a member leave the queue.
    const auto kept = std::remove_if(queue.begin(), queue.end(),
                                     [](int32_t entry) { return HeroAtSlot(entry) == nullptr; });
    // Removal moves the kept entries to the front in their old order; the freed tail must be -1
    // again because the search above stops there.
    std::fill(kept, queue.end(), -1);
    if (queue[0] >= 0) scene.ActiveHero = HeroAtSlot(queue[0]);
    scene.EnterGaugeState();
    return;
  }
  if (!decided) {
    // Reached after a refused row change or an abandoned target, skill or item choice: the hero
    // keeps its place in the queue and is asked again.
    scene.BeginHeroCommand(slot);
    return;
  }
  scene.LastTargetKind = hero.Action->Target;
  scene.LastTargetIndex = hero.Action->TargetIndex;
  scene.LastCommandHeroId = hero.Id;
  hero.LastCommand = command;
  scene.QueueHeroAction(slot);
  scene.EnterGaugeState();
}

}  // namespace

int32_t TKivCommandWindow2::CommandCount(int32_t heroId) {
  const TKivgPlayerItem* hero = GameHeroes ? GameHeroes->Find(heroId) : nullptr;
  if (!hero) return 0;
  // Counting stops at the first gap: positions holding 1, 3, 0, 4 give 2, and the 4 is not
  // reached.
  int32_t count = 0;
  while (count < kMaxCommands && HoldsCommand(hero->BattleCommand(count))) ++count;
  return count;
}

void TKivCommandWindow2::DrawItem(int32_t x, int32_t y, int32_t index) {
  // The row change has no command record, so ItemCount must be one more than the number of
  // commands shown.
  if (index == ItemCount - 1) {
    DrawText(x, y, DbVocabulary->RowCommand, kNormalColor, false);
    return;
  }
  const TKivgPlayerItem* hero = GameHeroes ? GameHeroes->Find(HeroId) : nullptr;
  if (!hero) return;
  const int32_t command = hero->BattleCommand(index);
  if (!HoldsCommand(command)) return;
  const TKivBattleCMDItem& record = DbBattle->Commands.Get(command);
  // Without a battle scene the escape keeps the normal colour.
  const bool refused =
      record.CommandType == ctEscape && BattleScene && !BattleScene->CanEscapeByCommand();
  DrawText(x, y, record.Name, refused ? kDisabledColor : kNormalColor, false);
}

void TKivCommandWindow2::Update() {
  TKivWindow::Update();
  TKivBattleScene* scene = BattleScene;
  if (!scene || !IsOpen() || scene->BattleState != bsHeroCommand) return;
  TKivgPlayerItem* hero = scene->ActiveHero;
  // Tested before the Active check, so a hero that can no longer act ends the command state even
  // while this window is inactive.
  if (!hero || !hero->CanAct()) {
    SetCursorVisible(false);
    scene->SetState(bsGauges);
    return;
  }
  if (!Active) return;

  const int32_t layout = BattleLayout();
  TKivgUnitActItem& action = *hero->Action;
  bool decided = false;
  int32_t command = kAutomaticCommand;
  // These heroes skip the keys: the action is left to be decided later and is queued in this same
  // frame, with the command still at -1.
  if (hero->AutoThisBattle != 0 || hero->IsBerserk() || hero->IsConfused()) {
    if (layout != kLayoutWide) Close();
    action.Kind = akDecideLater;
    decided = true;
  } else if (NewlyPressed(kInputDecision)) {
    command = hero->BattleCommand(Index);
    // Sound, and the window leaves the screen except beside the status.
    auto choose = [&] {
      PlayDecisionSound();
      if (layout != kLayoutWide) Close();
    };
    if (!HoldsCommand(command)) {
      if (RowChangeRefused(*hero)) {
        PlayBuzzerSound();
      } else {
        choose();
        action.Kind = akBasic;
        action.Basic = baChangeRow;
        SetCursorVisible(false);
        decided = true;
      }
    } else {
      switch (DbBattle->Commands.Get(command).CommandType) {
        case ctAttack:
          choose();
          SetActive(false);
          action.Kind = akBasic;
          action.Basic = baAttack;
          // False means no target was settled, which makes FinishHeroCommand ask the hero again.
          decided = scene->ChooseEnemyTarget();
          break;
        case ctSkill:
        case ctSkillSubset:
          choose();
          SetActive(false);
          action.Kind = akSkill;
          action.Basic = baNothing;
          // In the wide layout choose leaves this window open, so it is closed here before the
          // skill choice.
          Close();
          decided = scene->ChooseSkill(command);
          break;
        case ctDefend:
          choose();
          SetActive(false);
          action.Kind = akBasic;
          action.Basic = baDefend;
          SetCursorVisible(false);
          decided = true;
          break;
        case ctItem:
          choose();
          SetActive(false);
          action.Kind = akItem;
          Close();
          // Basic is written only once an item was chosen; otherwise decided stays false and the
          // command starts over.
          if (scene->ChooseItem()) {
            action.Basic = baAttack;
            decided = true;
          }
          break;
        case ctEscape:
          if (!scene->CanEscapeByCommand()) {
            PlayBuzzerSound();
            // Returning here skips the window rebuild and FinishHeroCommand, so the command list
            // simply stays up. A refused row change instead falls through and restarts the
            // command.
            return;
          }
          choose();
          action.Kind = akBasic;
          action.Basic = baEscape;
          hero->Pose = hpRest;
          SetCursorVisible(false);
          decided = true;
          break;
        default:
          // A command of no known type does nothing; nothing of an earlier action is kept.
          action.Kind = akBasic;
          action.Basic = baNothing;
          action.Target = atNone;
          decided = true;
          break;
      }
    }
    if (layout == kLayoutWide) scene->StatusWindow->Close();
    scene->StatusWindow->OpenForLayout();
    if (layout != kLayoutNarrow) {
      scene->StatusWindow->X = 0;
    } else {
      // Only the narrow layout shows the enemy list beside the status box, so it is reopened here,
      // without its cursor.
      scene->MonsterWindow->OpenForLayout();
      scene->MonsterWindow->SetCursorVisible(false);
    }
  } else if (NewlyPressed(kInputCancel) && layout != kLayoutNarrow) {
    PlayCancelSound();
    if (layout == kLayoutFaces) {
      Close();
    } else {
      SetCursorVisible(false);
    }
    // Nothing is queued on cancel; the hero's queue entry is left as it was.
    scene->SetState(bsGauges);
    return;
  } else {
    // No key was pressed; going on would restart the command every frame.
    return;
  }

  FinishHeroCommand(*scene, *hero, decided, command);
}

}  // namespace tessel
