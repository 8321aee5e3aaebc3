/*
 * Drives the player's choices in battle, from the party menu through the gauges to one hero's
 * action with its target. Opening functions lay out windows and set the battle state, while the
 * Choose functions block in WaitForChoice, which keeps running battle frames until a key settles
 * the matter. They return true once the choice is confirmed and false when it is refused, so a
 * caller can reopen its list and ask again. Results are written into the active hero's Action, so
 * ActiveHero must be set before a Choose function runs. Window positions depend on BattleLayout,
 * which is why nearly every step branches on it.
 */
#include <algorithm>

#include "database/battle_settings.h"
#include "database/database.h"
#include "database/item.h"
#include "database/skill.h"
#include "database/vocabulary.h"
#include "media/display/draw.h"
#include "media/input/multi_input.h"
#include "scenes/battle/battle_scene.h"
#include "scenes/battle/battle_windows.h"
#include "scenes/battle/command_input.h"
#include "scenes/battle/command_window2.h"
#include "scenes/menu/menu_common.h"
#include "scenes/windows/item_window.h"
#include "scenes/windows/skill_window.h"
#include "state/battle/hero.h"
#include "state/party_info.h"
#include "state/script/battle_scripter.h"
#include "state/system.h"

namespace tessel {

namespace {

// The party command and the hero's commands: 76 wide, at the bottom left; lower and
// shorter in the small window layout.
constexpr int32_t kCommandWidth = 76;
constexpr int32_t kCommandHeight = 80;
constexpr int32_t kSmallCommandHeight = 68;
constexpr int32_t kCommandY = 160;
constexpr int32_t kSmallCommandY = 172;
// Twelve pixels down, matching the twelve pixels lost in height: 160 + 80 and 172 + 68 both end at
// 240, so the small window keeps the same bottom edge.
constexpr int32_t kSmallShift = kSmallCommandY - kCommandY;
constexpr int32_t kSmallLineTop = 2;
constexpr int32_t kSmallLineHeight = 15;
constexpr int32_t kPartyTextX = 8;
// Fight, Auto and Escape.
constexpr int32_t kPartyCommands = 3;
// Where the status window stands beside the party command.
constexpr int32_t kStatusBesideX = 76;
// Where the hero's commands open: beside the status window, over the faces, or over the
// enemy list.
constexpr int32_t kCommandBesideX = 244;
constexpr int32_t kCommandFacesX = 0;
constexpr int32_t kCommandFacesY = 80;
constexpr int32_t kCommandListX = 28;
constexpr int32_t kPreviewListX = 16;
// The slides between the party command and the gauges: nine frames of 8 pixels.
constexpr int32_t kSlideFrames = 9;
constexpr int32_t kSlideStep = 8;
constexpr int32_t kPartySlideStart = -4;
constexpr int32_t kStatusSlideStart = 72;
constexpr int32_t kCommandSlideStart = 316;
constexpr int32_t kCommandHomeX = 320;
// Formations from which a hero's escape command works: up to surround (not a pincer).
constexpr int32_t kLastEscapeFormation = fmSurround;

// One modal choice: battle frames until decision (true) or cancel (false) is newly
// pressed. The battle goes on meanwhile; its end unwinds the loop.
bool WaitForChoice(TKivBattleScene& scene) {
  MainDraw->ResetTiming();
  for (;;) {
    MainInput->Update();
    scene.UpdateFrame();
    if (NewlyPressed(kInputDecision)) return true;
    if (NewlyPressed(kInputCancel)) return false;
    scene.WaitFrame();
  }
}

// The hero being commanded: the choices run only from its command window.
TKivgPlayerItem& Commanded(TKivBattleScene& scene) {
  return *scene.ActiveHero;
}

}  // namespace

// Runs the turn-start events before any window is arranged, then rebuilds the layout. The narrow
// layout shows the monster and status windows and neither opens nor fills the party window here,
// yet that window still gets its three items and becomes active.
void TKivBattleScene::BeginPartyCommand() {
  EventCheckPending = 1;
  RunBattleEvents(nullptr, bmTurnStart);

  const int32_t layout = BattleLayout();
  MessageBox->Close();
  CommandWindow->SetCursorVisible(false);
  StatusWindow->OpenForLayout();
  if (layout == kLayoutNarrow) {
    MonsterWindow->OpenForLayout();
    MonsterWindow->SetCursorVisible(false);
  } else if (layout == kLayoutWide) {
    StatusWindow->X = kStatusBesideX;
  }

  TKivWindow& party = *PartyCommandWindow;
  if (layout != kLayoutNarrow) {
    if (SmallBattleWindows()) {
      party.Open(0, kSmallCommandY, kCommandWidth, kSmallCommandHeight, false);
      // Set after opening and before drawing, because the text rows are computed from these two
      // values: 2, 17 and 32 in the small layout.
      party.LineTop = kSmallLineTop;
      party.LineHeight = kSmallLineHeight;
    } else {
      party.Open(0, kCommandY, kCommandWidth, kCommandHeight, false);
    }
    const TKivVocabulary& words = *DbVocabulary;
    party.DrawText(kPartyTextX, party.LineTop, words.FightCommand, TKivWindow::kNormalColor, true);
    party.DrawText(kPartyTextX, party.LineTop + party.LineHeight, words.AutoCommand,
                   TKivWindow::kNormalColor, true);
    party.DrawText(kPartyTextX, party.LineTop + 2 * party.LineHeight, words.EscapeCommand,
                   CanPartyEscape() ? TKivWindow::kNormalColor : TKivWindow::kDisabledColor, true);
  }
  party.ItemCount = kPartyCommands;
  party.SetActive(true);
  SetState(bsPartyCommand);
}

// Restores each present hero's own AutoBattle setting instead of clearing the flag, so a hero who
// fights automatically by default still does so after manual battle is chosen.
void TKivBattleScene::SetManualBattle() {
  PartyAutoBattle = 0;
  for (int32_t slot = 0; slot < GamePartyInfo->MemberCount; ++slot)
    if (TKivgPlayerItem* hero = HeroAtSlot(slot)) hero->AutoThisBattle = hero->AutoBattle;
}

// Overrides the heroes' own settings for this battle by writing AutoThisBattle and leaving
// AutoBattle alone, which is what lets SetManualBattle undo it.
void TKivBattleScene::SetAutoBattle() {
  PartyAutoBattle = 1;
  for (int32_t slot = 0; slot < GamePartyInfo->MemberCount; ++slot)
    if (TKivgPlayerItem* hero = HeroAtSlot(slot)) hero->AutoThisBattle = 1;
}

// Moves the three windows left together. Over i = 1 to 9 the party window goes from -12 to -76,
// fully off screen at its width of 76; the status window goes from 64 to 0, and the command window
// from 308 to 244, its place beside the status window. The narrow layout has no slide.
void TKivBattleScene::SlideToGauges() {
  if (BattleLayout() == kLayoutNarrow) return;
  MainDraw->ResetTiming();
  for (int32_t i = 1; i <= kSlideFrames; ++i) {
    PartyCommandWindow->X = kPartySlideStart - kSlideStep * i;
    StatusWindow->X = kStatusSlideStart - kSlideStep * i;
    CommandWindow->X = kCommandSlideStart - kSlideStep * i;
    UpdateFrame();
    WaitFrame();
  }
  // Drops input gathered during the slide, so a key pressed while the windows moved does not act
  // on the next state.
  MainInput->Flush();
}

// The way back, counting n down so the last frame lands exactly on the resting places: party 0,
// status 76, command 320. The first frame, n = 8, has them at -64, 12 and 256.
void TKivBattleScene::SlideToPartyCommand() {
  if (BattleLayout() == kLayoutNarrow) return;
  MainDraw->ResetTiming();
  for (int32_t n = kSlideFrames - 1; n >= 0; --n) {
    PartyCommandWindow->X = -kSlideStep * n;
    StatusWindow->X = kStatusBesideX - kSlideStep * n;
    CommandWindow->X = kCommandHomeX - kSlideStep * n;
    UpdateFrame();
    WaitFrame();
  }
  MainInput->Flush();
}

void TKivBattleScene::EnterGaugeState() {
  PartyCommandWindow->SetActive(false);
  StatusWindow->SetCursorVisible(false);
  // A negative first entry means that no hero is waiting. The status cursor then keeps its row,
  // and slot 0 merely supplies the hero whose commands the wide layout shows.
  int32_t slot = ReadyQueue[0];
  if (slot >= 0) {
    StatusWindow->SetIndex(slot);
  } else {
    slot = 0;
  }
  const int32_t heroId = HeroIdAtSlot(slot);
  if (BattleLayout() == kLayoutWide && heroId > 0) {
    OpenCommandWindow(heroId, kCommandBesideX, kCommandY);
    CommandWindow->SetCursorVisible(false);
  }
  SetState(bsGauges);
}

// Reopens the window for one hero without activating it, so it can serve as a mere display;
// BeginHeroCommand activates it itself. The hero and the item count are set before Refresh, which
// needs them to be current. Callers pass the normal y, and the small layout's shift is added here:
// 160 becomes 172, and 80 becomes 92.
void TKivBattleScene::OpenCommandWindow(int32_t heroId, int32_t x, int32_t y) {
  TKivCommandWindow2& window = *CommandWindow;
  window.Close();
  window.HeroId = heroId;
  if (SmallBattleWindows()) {
    window.Open(x, y + kSmallShift, kCommandWidth, kSmallCommandHeight, false);
  } else {
    window.Open(x, y, kCommandWidth, kCommandHeight, false);
  }
  // One row more than CommandCount reports: a result of 3 gives 4 items.
  window.ItemCount = TKivCommandWindow2::CommandCount(heroId) + 1;
  window.Refresh();
}

void TKivBattleScene::PreviewCommandWindow() {
  // A negative index, meaning no row is selected, falls back to the first slot.
  const int32_t slot = std::max(StatusWindow->Index, 0);
  const int32_t heroId = HeroIdAtSlot(slot);
  if (heroId <= 0) return;
  const int32_t layout = BattleLayout();
  const int32_t x = layout == kLayoutFaces  ? kCommandFacesX
                    : layout == kLayoutWide ? kCommandBesideX
                                            : kPreviewListX;
  OpenCommandWindow(heroId, x, layout == kLayoutFaces ? kCommandFacesY : kCommandY);
}

void TKivBattleScene::BeginHeroCommand(int32_t slot) {
  const int32_t heroId = HeroIdAtSlot(slot);
  // A slot the party no longer has (the queue written by a battle event): no window would
  // ever take the command, so the battle stays in the gauges.
  if (heroId <= 0) return;
  // A command window that is already active is left as it is, so calling this again does not
  // rebuild it; only the state is set.
  if (!CommandWindow->Active) {
    const int32_t layout = BattleLayout();
    PartyCommandWindow->SetActive(false);
    StatusWindow->SetActive(false);
    int32_t x = kCommandBesideX;
    if (layout == kLayoutNarrow) {
      StatusWindow->SetCursorVisible(true);
      StatusWindow->SetIndex(slot);
      x = kCommandListX;
    }
    OpenCommandWindow(heroId, layout == kLayoutFaces ? kCommandFacesX : x,
                      layout == kLayoutFaces ? kCommandFacesY : kCommandY);
    CommandWindow->SetActive(true);
  }
  SetState(bsHeroCommand);
}

// Needs both the escape switch and a formation in the range fmNormal to fmSurround, so the test
// relies on the order of the formation constants.
bool TKivBattleScene::CanEscapeByCommand() const {
  return EscapeEnabled != 0 && Formation >= fmNormal && Formation <= kLastEscapeFormation;
}

// On confirmation it stores the enemy in the action and leaves the status window open; on cancel
// it closes that window too and leaves the action's target unchanged.
bool TKivBattleScene::ChooseEnemyTarget() {
  const int32_t layout = BattleLayout();
  MonsterWindow->OpenForLayout();
  if (layout == kLayoutWide) {
    StatusWindow->OpenForLayout();
    StatusWindow->X = 0;
    // The reopened window starts at the first row; the commands beside it stay the
    // commanded hero's.
    StatusWindow->SetIndex(ActiveHeroIndex);
    // Takes its hero from the status window's index, so it has to follow the SetIndex call.
    PreviewCommandWindow();
  }
  // While this is set, the battle's drawing shows the target arrow and the selected enemy's
  // conditions, so both ways out of the wait must clear it.
  EnemyTargeting = 1;
  MonsterWindow->SetCursorVisible(true);
  MonsterWindow->SetActive(true);
  if (!WaitForChoice(*this)) {
    PlayCancelSound();
    StatusWindow->Close();
    MonsterWindow->SetCursorVisible(false);
    EnemyTargeting = 0;
    MainInput->Flush();
    MonsterWindow->Close();
    return false;
  }
  EnemyTargeting = 0;
  PlayDecisionSound();
  TKivgUnitActItem& action = *Commanded(*this).Action;
  action.Target = atOneEnemy;
  // Read before the monster window is closed, while its selection still stands.
  action.TargetIndex = MonsterWindow->SelectedEnemy();
  MainInput->Flush();
  MonsterWindow->Close();
  return true;
}

// Works like ChooseEnemyTarget for the party: the chosen row of the target window becomes
// TargetIndex, and a cancel leaves the action's target as it was.
bool TKivBattleScene::ChooseHeroTarget() {
  const int32_t layout = BattleLayout();
  TargetWindow->OpenForLayout();
  if (layout != kLayoutNarrow) TargetWindow->X = 0;
  if (layout == kLayoutWide) PreviewCommandWindow();
  TargetWindow->SetActive(true);
  if (!WaitForChoice(*this)) {
    PlayCancelSound();
    MainInput->Flush();
    TargetWindow->Close();
    return false;
  }
  PlayDecisionSound();
  TKivgUnitActItem& action = *Commanded(*this).Action;
  action.Target = atOneHero;
  action.TargetIndex = TargetWindow->Index;
  MainInput->Flush();
  TargetWindow->Close();
  return true;
}

bool TKivBattleScene::ChooseSkillTarget(int32_t skillId) {
  const TKivSkillItem& skill = DbSkill->Get(skillId);
  TKivgUnitActItem& action = *Commanded(*this).Action;
  // These types take no target, so they return before the skill window is touched; ChooseSkill
  // closes it after success. The range test depends on the order of the skill type constants.
  if (skill.Type >= stTeleport && skill.Type <= stSwitch) {
    action.Target = atNone;
    return true;
  }
  const int32_t layout = BattleLayout();
  // Outside the narrow layout the list makes room before a target is picked. In the narrow layout
  // it stays open during the pick and is closed at the end.
  if (layout != kLayoutNarrow) BattleSkillWindow->Close();
  bool chosen = true;
  switch (skill.Scope) {
    case ssOneEnemy:
      chosen = ChooseEnemyTarget();
      break;
    case ssAllEnemies:
      action.Target = atAllEnemies;
      break;
    case ssUser:
      action.Target = atOneHero;
      action.TargetIndex = ActiveHeroIndex;
      break;
    case ssOneAlly:
      chosen = ChooseHeroTarget();
      break;
    case ssAllAllies:
      action.Target = atAllHeroes;
      break;
    default:
      // An unknown scope counts as a refusal, which sends the player back to the list.
      chosen = false;
      break;
  }
  if (layout == kLayoutNarrow) BattleSkillWindow->Close();
  return chosen;
}

bool TKivBattleScene::ChooseSkill(int32_t commandId) {
  TKivgPlayerItem& hero = Commanded(*this);
  TKivgUnitActItem& action = *hero.Action;
  TKivSkillWindow& window = *BattleSkillWindow;
  MessageBox->Close();
  StatusWindow->Close();
  MonsterWindow->Close();
  window.OpenSkills(hero.Id, commandId);
  // The hero's previous skill, if there is one, is selected again with its scroll position, both
  // kept in the hero's own action.
  if (action.ActionId > 0) {
    window.SetTopRow(action.SkillTopRow);
    window.SelectSkill(action.ActionId);
  }
  while (WaitForChoice(*this)) {
    // Stored before the usability check, so even a refused skill is where the cursor returns when
    // the list is next opened.
    action.SkillTopRow = window.TopRow;
    action.ActionId = window.SelectedSkill();
    if (!hero.CanUseSkill(action.ActionId)) {
      PlayBuzzerSound();
      continue;
    }
    PlayDecisionSound();
    window.SetActive(false);
    if (ChooseSkillTarget(action.ActionId)) {
      MainInput->Flush();
      window.Close();
      return true;
    }
    // Picking a target may have opened the command window as a preview and has closed the skill
    // list, so the first is removed and the second is opened anew before the loop waits again.
    CommandWindow->Close();
    window.OpenSkills(hero.Id, commandId);
    window.SetActive(true);
  }
  PlayCancelSound();
  MainInput->Flush();
  window.Close();
  return false;
}

bool TKivBattleScene::ChooseItemTarget(int32_t itemId) {
  const TKivItemItem& item = DbItem->Get(itemId);
  const int32_t layout = BattleLayout();
  if (layout != kLayoutNarrow) BattleItemWindow->Close();
  bool chosen = true;
  if (item.Type == itMedicine) {
    // Medicine with a nonzero scope goes to the whole party without asking; with scope 0 the
    // player picks one hero.
    if (item.Scope != 0) {
      Commanded(*this).Action->Target = atAllHeroes;
    } else {
      chosen = ChooseHeroTarget();
    }
  } else if ((item.Type >= itWeapon && item.Type <= itArmorLast) || item.Type == itSpecial) {
    // Equipment and special items act through their skill, so that skill's type and scope decide
    // the target.
    chosen = ChooseSkillTarget(item.SkillId);
  }
  if (layout == kLayoutNarrow) BattleItemWindow->Close();
  return chosen;
}

bool TKivBattleScene::ChooseItem() {
  TKivgPlayerItem& hero = Commanded(*this);
  TKivgUnitActItem& action = *hero.Action;
  TKivItemWindow& window = *BattleItemWindow;
  const int32_t layout = BattleLayout();
  MessageBox->Close();
  // Builds the hero's item list before the window opens on it.
  hero.BuildBattleItems();
  if (layout != kLayoutFaces) StatusWindow->Close();
  MonsterWindow->Close();
  window.OpenItems(hero.Id);
  // The position is kept in the scene, not in the hero's action as for skills, so the next hero's
  // list opens where the last one was left.
  if (LastItemIndex > 0) {
    window.SetTopRow(LastItemTopRow);
    window.SetIndex(LastItemIndex);
  }
  while (WaitForChoice(*this)) {
    LastItemTopRow = window.TopRow;
    LastItemIndex = window.Index;
    action.ActionItemId = window.SelectedItem();
    if (!hero.CanUseItem(action.ActionItemId) || !window.IsValidIndex(action.ActionItemId)) {
      PlayBuzzerSound();
      continue;
    }
    PlayDecisionSound();
    window.SetActive(false);
    if (ChooseItemTarget(action.ActionItemId)) {
      MainInput->Flush();
      window.Close();
      return true;
    }
    // As with skills, a refused target leaves the list closed and perhaps a command preview open,
    // so both are put back before asking again.
    CommandWindow->Close();
    window.OpenItems(hero.Id);
    window.SetActive(true);
  }
  PlayCancelSound();
  window.Close();
  MainInput->Flush();
  return false;
}

}  // namespace tessel
